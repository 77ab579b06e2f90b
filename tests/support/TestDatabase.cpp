/*
 * Builds throwaway databases on the test server. One admin connection, opened on first use and
 * reused, creates and drops each database; TestDatabase then points the shared Db connection at
 * its own database and applies the schema and seed as asked. DatabaseSuite keeps one such database
 * for a whole gtest suite.
 */
#include "support/TestDatabase.h"

#include "db/Schema.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

ConnectionParams testServerParams()
{
    ConnectionParams p;
    // Unset variables fall back to a local server on port 3306 as root.
    p.host = qEnvironmentVariable("VENTORA_TEST_DB_HOST", "127.0.0.1");
    p.port = qEnvironmentVariable("VENTORA_TEST_DB_PORT", "3306").toInt();
    p.user = qEnvironmentVariable("VENTORA_TEST_DB_USER", "root");
    p.password = qEnvironmentVariable("VENTORA_TEST_DB_PASSWORD");
    // An empty database name connects to the server itself, not to one database.
    p.database.clear();
    return p;
}

namespace {

// With the process id, makes names unique in the process and across parallel runs: pid 4120 gives
// vt_4120_1, then vt_4120_2.
int g_counter = 0;

QSqlDatabase admin()
{
    static bool opened = false;
    if (!opened) {
        QString error;
        // qFatal ends the whole run, since no test can work without the server.
        if (!Db::openNamed("test-admin", testServerParams(), &error))
            qFatal("cannot reach the test database server (run the tests through ./test): %s", qPrintable(error));
        opened = true;
    }
    // Passing false returns the connection already opened without opening it again.
    return QSqlDatabase::database("test-admin", false);
}

}  // namespace

TestDatabase::TestDatabase(bool withSchema, bool seed)
{
    name_ = QStringLiteral("vt_%1_%2").arg(QCoreApplication::applicationPid()).arg(++g_counter);
    QSqlDatabase a = admin();
    QSqlQuery q(a);
    if (!q.exec("create database `" + name_ + "` character set utf8mb4 collate utf8mb4_unicode_ci"))
        qFatal("create database: %s", qPrintable(q.lastError().text()));
    ConnectionParams p = params();
    // Clears after-connect steps left by earlier tests before the shared connection is
    // reconfigured.
    Db::clearAfterConnectSteps();
    Db::configure(p);
    QString error;
    if (!Db::open(&error))
        qFatal("open test database: %s", qPrintable(error));
    QSqlDatabase d = Db::connection();
    if (withSchema && !Schema::apply(d, &error))
        qFatal("schema: %s", qPrintable(error));
    if (seed) {
        Schema::SeedOptions o;
        o.adminPassword = "segredo";
        o.picturesFolder = "/tmp/";
        if (!Schema::seed(d, o, &error))
            qFatal("seed: %s", qPrintable(error));
    }
}

TestDatabase::~TestDatabase()
{
    Db::close();
    QSqlQuery q(admin());
    // The drop's result is not checked.
    q.exec("drop database if exists `" + name_ + "`");
}

ConnectionParams TestDatabase::params() const
{
    ConnectionParams p = testServerParams();
    p.database = name_;
    return p;
}

QSqlDatabase TestDatabase::db() const { return Db::connection(); }

void TestDatabase::exec(const QString& sql) const
{
    QSqlQuery q(Db::connection());
    EXPECT_TRUE(q.exec(sql)) << qPrintable(q.lastError().text()) << "\n" << qPrintable(sql);
}

QVariant TestDatabase::scalar(const QString& sql) const
{
    QSqlQuery q(Db::connection());
    EXPECT_TRUE(q.exec(sql)) << qPrintable(q.lastError().text()) << "\n" << qPrintable(sql);
    // A statement that returns no row gives a null QVariant.
    return q.next() ? q.value(0) : QVariant();
}

TestDatabase* DatabaseSuite::db_ = nullptr;

void DatabaseSuite::SetUpTestSuite()
{
    // Schema and seed both applied; the suite's tests share this one database.
    db_ = new TestDatabase(true, true);
    // The clerk the suites work as (user 7): rights are read from his row at each check, so he
    // exists, active, on the administrators' profile. In no branch, so no users list shows him.
    db_->exec("insert into cadusuario (codusur, login, perfil, status) values (7, 'OPERADOR', 1, 'S')");
}

void DatabaseSuite::TearDownTestSuite()
{
    delete db_;
    db_ = nullptr;
}

TestDatabase& DatabaseSuite::database() { return *db_; }
