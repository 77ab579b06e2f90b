#pragma once

// What every benchmark shares: the server it measures against and how it prints its figures.

#include "db/Database.h"
#include "db/DemoData.h"
#include "db/Schema.h"
#include "db/Session.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <algorithm>
#include <cstdio>

namespace bench {

// The server from VENTORA_DB_HOST/PORT/USER/PASSWORD, on the benchmark's own database.
inline ConnectionParams server(const QString& database)
{
    ConnectionParams p;
    p.host = qEnvironmentVariable("VENTORA_DB_HOST", "127.0.0.1");
    p.port = qEnvironmentVariable("VENTORA_DB_PORT", "3306").toInt();
    p.user = qEnvironmentVariable("VENTORA_DB_USER", "root");
    p.password = qEnvironmentVariable("VENTORA_DB_PASSWORD");
    p.database = database;
    return p;
}

// One line a figure: "name: value unit (goal: ...)".
inline void figure(const QString& name, double value, const char* unit, const char* goal)
{
    std::printf("%s: %.2f %s (goal: %s)\n", qPrintable(name), value, unit, goal);
    std::fflush(stdout);
}

// Ratios as "1.12x".
inline void ratio(const QString& name, double value, const char* goal)
{
    std::printf("%s: %.2fx (goal: %s)\n", qPrintable(name), value, goal);
    std::fflush(stdout);
}

// Opens the program's connection on a database that is already there; says why on stderr when
// it cannot.
inline bool openDatabase(const QString& database)
{
    Db::configure(server(database));
    QString error;
    if (Db::open(&error))
        return true;
    std::fprintf(stderr, "bench: %s\n", qPrintable(error));
    return false;
}

// The demo administrator's session, as the screens read it.
inline void signInAsAdmin()
{
    Session::CodFilialAtual = "1";
    Session::CodUsuarioLogado = "1";
    Session::LoginUsuarioLogado = "ADMIN";
    QSqlQuery q(Db::connection());
    Session::PerfilUsuarioLogado = q.exec("select perfil from cadusuario where codusur = 1") && q.next() ? q.value(0).toString() : QString();
}

// Drops and creates the benchmark's database and points the shared connection at it.
inline bool recreateDatabase(const QString& database)
{
    ConnectionParams admin = server(database);
    admin.database.clear();
    QString error;
    if (!Db::openNamed("bench-admin", admin, &error)) {
        std::fprintf(stderr, "bench: cannot connect: %s\n", qPrintable(error));
        return false;
    }
    QSqlQuery q(QSqlDatabase::database("bench-admin", false));
    q.exec("drop database if exists " + database);
    if (!q.exec("create database " + database + " character set utf8mb4 collate utf8mb4_unicode_ci")) {
        std::fprintf(stderr, "bench: cannot create %s\n", qPrintable(database));
        return false;
    }
    Db::configure(server(database));
    if (!Db::open(&error)) {
        std::fprintf(stderr, "bench: %s\n", qPrintable(error));
        return false;
    }
    return true;
}

// recreateDatabase, then the schema and the rows the program needs to start.
inline bool recreateWithSchema(const QString& database)
{
    if (!recreateDatabase(database))
        return false;
    QSqlDatabase db = Db::connection();
    Schema::SeedOptions seed;
    seed.adminPassword = "bench";
    seed.picturesFolder = "/tmp/";
    QString error;
    if (!Schema::apply(db, &error) || !Schema::seed(db, seed, &error)) {
        std::fprintf(stderr, "bench: %s\n", qPrintable(error));
        return false;
    }
    return true;
}

// Milliseconds the command-line client takes to run `sql` on `database` and read every row without
// buffering them (--quick), best of `runs`.
inline double mariadbQuick(const QString& database, const QString& sql, int runs = 3)
{
    const ConnectionParams p = server(database);
    double best = 1e18;
    for (int i = 0; i < runs; ++i) {
        QProcess pr;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("MYSQL_PWD", p.password);
        pr.setProcessEnvironment(env);
        pr.setStandardOutputFile("/dev/null");
        QElapsedTimer t;
        t.start();
        pr.start("mariadb", {"--quick", "-h", p.host, "-P", QString::number(p.port), "-u", p.user, database, "-e", sql});
        pr.waitForFinished(-1);
        best = std::min(best, t.nsecsElapsed() / 1e6);
        if (best > 1000)  // a statement of seconds is timed once: more runs would not change the picture
            break;
    }
    return best;
}

// This process's resident memory in kB (0 where the system does not say).
inline long residentKb()
{
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// The demo data at `scale` in `database`, the shared connection pointed at it: with `reuse`, a
// complete load from an earlier run is kept; otherwise the database is made anew and loaded
// (saying how far it got on stderr).
inline bool demoDatabase(const QString& database, int scale, bool reuse)
{
    QString error;
    if (reuse) {
        Db::configure(server(database));
        if (Db::open(&error)) {
            QSqlDatabase db = Db::connection();
            QSqlQuery q(db);
            if (DemoData::present(db, &error).value_or(false) && q.exec("select count(*) from cadcliente") && q.next()
                && q.value(0).toLongLong() == 100LL * scale)
                return true;
        }
    }
    if (!recreateWithSchema(database))
        return false;
    QSqlDatabase db = Db::connection();
    QElapsedTimer clock;
    clock.start();
    DemoData::setProgress([&clock](const QString& step) {
        std::fprintf(stderr, "bench: demo %s (%.0f s)\n", qPrintable(step), clock.elapsed() / 1000.0);
    });
    const DemoData::Outcome outcome = DemoData::fillOnce(db, scale, &error);
    DemoData::setProgress({});
    if (outcome != DemoData::Outcome::Written) {
        std::fprintf(stderr, "bench: demo: %s\n", qPrintable(error));
        return false;
    }
    std::fprintf(stderr, "bench: demo at scale %d loaded in %.0f s\n", scale, clock.elapsed() / 1000.0);
    return true;
}

// Nobody answers during a benchmark: every message is printed and takes its default answer.
class PrintedMessages : public Messages::Service {
public:
    Messages::Button show(const Messages::Box& box) override
    {
        std::fprintf(stderr, "bench: message: %s\n", qPrintable(box.text));
        return box.defaultButton;
    }
    std::optional<QString> input(const Messages::Input&) override { return std::nullopt; }
};

// What every benchmark's main starts with: an application, offscreen unless a platform is set,
// whose messages and database failures are printed.
inline int& offscreenUnlessSet(int& argc)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return argc;
}

class Application : public QApplication {
public:
    Application(int& argc, char** argv)
        : QApplication(offscreenUnlessSet(argc), argv)
    {
        Messages::install(std::make_unique<PrintedMessages>());
        Messages::installDatabaseErrorBox();
    }
};

}  // namespace bench
