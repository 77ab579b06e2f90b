#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <functional>

// Where a connection goes. Host "localhost" means the local socket to the client library, so the
// program writes 127.0.0.1 when it means TCP.
struct ConnectionParams {
    QString host = "localhost";
    int port = 3306;
    QString database = "dozodo";
    QString user = "root";
    QString password;
    QString socket;  // a Unix socket path; when set, host and port are not used
};

// The one shared connection every screen uses, and the session settings every connect applies.
namespace Db {

inline constexpr const char* kConnectionName = "ventora";

// The session's sql_mode: strict, without ONLY_FULL_GROUP_BY (grouped reports select columns that
// are neither grouped nor aggregated) and without NO_BACKSLASH_ESCAPES (sqlText escapes backslashes).
// MySQL 8 and MariaDB both accept it.
inline constexpr const char* kSqlMode = "STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION";

QSqlDatabase connection();

// Sets the shared connection's target; closes it first when it is open.
void configure(const ConnectionParams& params);
ConnectionParams currentParams();

// Opens the shared connection with the configured target; on success applies the session and runs
// the after-connect steps. Returns false and fills *error on failure.
bool open(QString* error = nullptr);
bool isOpen();
void close();

// Steps run after every successful connect, reconnects included (e.g. schema touch-ups).
void addAfterConnectStep(std::function<void(QSqlDatabase&)> step);
void clearAfterConnectSteps();

// Opens a separate, named connection (for tools and tests) with the same session settings.
bool openNamed(const QString& name, const ConnectionParams& params, QString* error = nullptr);

void applySession(QSqlDatabase& db);

// Runs one statement on the shared connection. A lost connection (errors 2006/2013) is reopened
// once and reported as a failure of this statement, never re-run. Returns false with *error set.
bool exec(const QString& sql, QString* error = nullptr);
bool exec(QSqlDatabase& db, const QString& sql, QString* error = nullptr);

bool isConnectionLost(const QSqlError& e);

// The run-time's error box: where the database's own message reaches the user. The user
// interface installs the reporter; without one the message goes to the log.
void setErrorReporter(std::function<void(const QString&)> reporter);
void reportError(const QString& message);
// Reopens the shared connection after it was lost; the caller reports the failed command.
bool reconnect();

}  // namespace Db
