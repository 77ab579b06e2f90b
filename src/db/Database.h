#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <functional>

class QObject;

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
// are neither grouped nor aggregated). MySQL 8 and MariaDB both accept it. The mode the session
// really has is read back after setting it: quoting follows it (see sqlText).
inline constexpr const char* kSqlMode = "STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION";

// What the user reads when the server cannot be reached or the connection dropped.
inline constexpr const char* kNoConnectionMessage =
    "Sem conexão com o banco de dados. Verifique o servidor e tente novamente.";
// Another copy of the program kept writing the same rows through every attempt.
inline constexpr const char* kConflictMessage =
    "Outro usuário estava gravando os mesmos dados ao mesmo tempo e nada foi gravado. Tente novamente.";

QSqlDatabase connection();

// Sets the shared connection's target; closes it first when it is open.
void configure(const ConnectionParams& params);
ConnectionParams currentParams();

// Opens the shared connection with the configured target; on success applies the session and runs
// the after-connect steps. Returns false and fills *error on failure.
bool open(QString* error = nullptr);
// Why the last open() of the shared connection failed.
QSqlError lastOpenError();
// The failure to report when the shared connection could not be opened: the connection message
// (the driver's text as detail) when the server is out of reach, the server's refusal otherwise.
void reportOpenFailure();
bool isOpen();
void close();

// Steps run after every successful connect, reconnects included (e.g. schema touch-ups).
void addAfterConnectStep(std::function<void(QSqlDatabase&)> step);
void clearAfterConnectSteps();

// Opens a separate, named connection (for tools and tests) with the same session settings.
bool openNamed(const QString& name, const ConnectionParams& params, QString* error = nullptr);

// Sets the session's character set and sql_mode, then reads the mode back and makes the quoting
// follow it. False (with *error) when the mode cannot be set or read: text could then not be
// quoted safely, so the connection is not used.
bool applySession(QSqlDatabase& db, QString* error = nullptr);
// Reads the session's sql_mode and makes the quoting follow it; false when it cannot be read.
bool adoptSessionMode(QSqlDatabase& db, QString* error = nullptr);

// Runs one statement on the shared connection. A lost connection is reopened once and reported as
// a failure of this statement, never re-run. Returns false with *error set.
bool exec(const QString& sql, QString* error = nullptr);
bool exec(QSqlDatabase& db, const QString& sql, QString* error = nullptr);

// The server cannot be reached or the connection dropped (client errors 2002, 2003, 2006, 2013,
// MySQL 8's 4031 for an idle client, MariaDB's 1927 for a killed connection).
bool isConnectionLost(const QSqlError& e);
// A deadlock, or on a Galera cluster a certification conflict with another node (1213): the whole
// transaction was rolled back and may be run again. A deadlock over a table's auto-increment lock
// (an INSERT ... SELECT waiting while other desks insert) reaches the client as 1467, "Failed to
// read auto-increment value": it is run again the same way.
bool isRetryable(const QSqlError& e);

// The server's or driver's own text of an error.
QString errorText(const QSqlError& e);
// The text the user reads for an error: the Portuguese connection message when the server is out
// of reach, the conflict message for a deadlock that outlasted its retries, the server's refusals
// said in Portuguese (a message our own triggers raise as it stands). Never the server's English.
QString userMessage(const QSqlError& e);
// What goes with userMessage() as the detail: the server's own text when the message is not it.
QString userDetail(const QSqlError& e);

// The run-time's error box: where the database's failures reach the user. The user interface
// installs the reporter; without one the message goes to the log. The detail carries the driver's
// own text when the message is ours.
using ErrorReporter = std::function<void(const QString& message, const QString& detail)>;
void setErrorReporter(ErrorReporter reporter);
ErrorReporter errorReporter();
void reportError(const QString& message, const QString& detail = {});
// Reports the error (connection loss as kNoConnectionMessage with the driver's text as detail)
// and, when the shared connection was lost, reopens it.
void reportError(const QSqlError& e, const QSqlDatabase& db);
// How many failures were reported so far: a caller compares it before and after a step.
quint64 reportedErrors();

// Reopens the shared connection after it was lost; the caller reports the failed command.
bool reconnect();

// Called on every object registered for a connection just before that connection is closed or
// replaced, while its client handle is still valid: whatever reads through the connection's
// statements must stop doing so (see Dataset).
void watchConnection(QObject* owner, const QString& connectionName, std::function<void()> beforeClose);
void unwatchConnection(QObject* owner);

}  // namespace Db
