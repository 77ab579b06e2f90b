#include "db/Database.h"

#include <QSqlQuery>
#include <vector>

namespace Db {
namespace {

ConnectionParams g_params;
std::vector<std::function<void(QSqlDatabase&)>> g_afterConnect;

void setTarget(QSqlDatabase& db, const ConnectionParams& p)
{
    db.setHostName(p.host);
    db.setPort(p.port);
    db.setDatabaseName(p.database);
    db.setUserName(p.user);
    db.setPassword(p.password);
    // Qt's own reconnect would silently re-run statements; we reconnect ourselves.
    QString options = "MYSQL_OPT_RECONNECT=0";
    if (!p.socket.isEmpty())
        options += ";UNIX_SOCKET=" + p.socket;
    db.setConnectOptions(options);
    // DECIMAL and SUM() arrive as exact text, never through a double.
    db.setNumericalPrecisionPolicy(QSql::HighPrecision);
}

QSqlDatabase ensureShared()
{
    if (QSqlDatabase::contains(kConnectionName))
        return QSqlDatabase::database(kConnectionName, false);
    QSqlDatabase db = QSqlDatabase::addDatabase("QMYSQL", kConnectionName);
    setTarget(db, g_params);
    return db;
}

}  // namespace

QSqlDatabase connection() { return ensureShared(); }

void configure(const ConnectionParams& params)
{
    g_params = params;
    QSqlDatabase db = ensureShared();
    if (db.isOpen())
        db.close();
    setTarget(db, params);
}

ConnectionParams currentParams() { return g_params; }

void applySession(QSqlDatabase& db)
{
    // One statement, one round trip: it is paid on every connect, start-up included.
    QSqlQuery q(db);
    q.exec(QStringLiteral("SET NAMES utf8mb4 COLLATE utf8mb4_unicode_ci, SESSION sql_mode='%1'").arg(kSqlMode));
}

bool open(QString* error)
{
    QSqlDatabase db = ensureShared();
    if (db.isOpen())
        db.close();
    // open()'s result decides: lastError() may hold a stale error after a later success.
    if (!db.open()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    applySession(db);
    for (auto& step : g_afterConnect)
        step(db);
    return true;
}

bool isOpen() { return QSqlDatabase::contains(kConnectionName) && QSqlDatabase::database(kConnectionName, false).isOpen(); }

void close()
{
    if (QSqlDatabase::contains(kConnectionName))
        QSqlDatabase::database(kConnectionName, false).close();
}

void addAfterConnectStep(std::function<void(QSqlDatabase&)> step) { g_afterConnect.push_back(std::move(step)); }
void clearAfterConnectSteps() { g_afterConnect.clear(); }

bool openNamed(const QString& name, const ConnectionParams& params, QString* error)
{
    QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                                   : QSqlDatabase::addDatabase("QMYSQL", name);
    if (db.isOpen())
        db.close();
    setTarget(db, params);
    if (!db.open()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    applySession(db);
    return true;
}

bool isConnectionLost(const QSqlError& e)
{
    const QString code = e.nativeErrorCode();
    return code == "2006" || code == "2013";
}

bool reconnect() { return open(nullptr); }

bool exec(QSqlDatabase& db, const QString& sql, QString* error)
{
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    if (error)
        *error = q.lastError().databaseText().isEmpty() ? q.lastError().text() : q.lastError().databaseText();
    if (db.connectionName() == kConnectionName && isConnectionLost(q.lastError()))
        reconnect();
    return false;
}

bool exec(const QString& sql, QString* error)
{
    QSqlDatabase db = ensureShared();
    if (!db.isOpen() && !open(error))
        return false;
    return exec(db, sql, error);
}

}  // namespace Db

namespace Db {
namespace {
std::function<void(const QString&)> g_errorReporter;
}

void setErrorReporter(std::function<void(const QString&)> reporter) { g_errorReporter = std::move(reporter); }

void reportError(const QString& message)
{
    if (g_errorReporter)
        g_errorReporter(message);
    else
        qWarning("database error: %s", qPrintable(message));
}

}  // namespace Db
