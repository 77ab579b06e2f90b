/*
 * Keeps one shared, named MySQL connection for the program and opens extra named connections with
 * the same session settings. Every open first closes the previous connection, letting registered
 * watchers stop reading while the handle is still valid. It then sets the session's character set
 * and sql_mode, reads the mode back so text quoting follows it, and runs the after-connect steps.
 * The exec helpers reopen the shared connection once after a lost connection, without re-running
 * the statement. Server errors become Portuguese user text and go to an installable reporter,
 * which counts every report.
 */
#include "db/Database.h"

#include "db/SqlHelpers.h"

#include <QObject>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <vector>

namespace Db {
namespace {

// The shared connection's target; ensureShared uses it when it first creates the connection, so
// configure() must run before the first use or the ConnectionParams defaults apply.
ConnectionParams g_params;
// Reset at the start of every open(), so it is invalid after a success or before any attempt.
QSqlError g_openError;
std::vector<std::function<void(QSqlDatabase&)>> g_afterConnect;

// owner is only the key unwatchConnection removes by; connection is matched against the name of
// the connection being closed.
struct Watcher {
    QObject* owner;
    QString connection;
    std::function<void()> beforeClose;
};
std::vector<Watcher> g_watchers;

// Callers hand it a closed or newly added connection, because Qt applies these settings at the
// next open.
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

// The false argument looks the connection up without opening it; opening is left to open() or
// exec().
QSqlDatabase ensureShared()
{
    if (QSqlDatabase::contains(kConnectionName))
        return QSqlDatabase::database(kConnectionName, false);
    QSqlDatabase db = QSqlDatabase::addDatabase("QMYSQL", kConnectionName);
    setTarget(db, g_params);
    return db;
}

// Everything still reading through the connection lets go of it while its handle is valid: once
// closed, the client library's statements no longer know their connection.
void closeConnection(QSqlDatabase& db)
{
    // A connection that is already closed notifies no watcher.
    if (!db.isOpen())
        return;
    const QString name = db.connectionName();
    // A copy: a callback may register or unregister watchers.
    const std::vector<Watcher> watchers = g_watchers;
    for (const Watcher& w : watchers)
        if (w.connection == name)
            w.beforeClose();
    db.close();
}

}  // namespace

QSqlDatabase connection() { return ensureShared(); }

// The params are stored before ensureShared, so a connection created here already gets them. The
// connection is left closed; the next open() or exec() uses the new target.
void configure(const ConnectionParams& params)
{
    g_params = params;
    QSqlDatabase db = ensureShared();
    closeConnection(db);
    setTarget(db, params);
}

ConnectionParams currentParams() { return g_params; }

bool adoptSessionMode(QSqlDatabase& db, QString* error)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("select @@session.sql_mode")) || !q.next()) {
        if (error)
            *error = errorText(q.lastError());
        return false;
    }
    // Example: a mode of "strict_trans_tables,no_backslash_escapes" becomes two upper-case
    // entries, NO_BACKSLASH_ESCAPES is found, and backslashes stop being quoted.
    const QStringList modes = q.value(0).toString().toUpper().split(',');
    setSessionQuotesBackslashes(!modes.contains(QStringLiteral("NO_BACKSLASH_ESCAPES")));
    return true;
}

bool applySession(QSqlDatabase& db, QString* error)
{
    QSqlQuery q(db);
    // One statement sets both the character set and kSqlMode; the mode actually in force is then
    // read back, not assumed.
    if (!q.exec(QStringLiteral("SET NAMES utf8mb4 COLLATE utf8mb4_unicode_ci, SESSION sql_mode='%1'").arg(kSqlMode))) {
        if (error)
            *error = errorText(q.lastError());
        return false;
    }
    return adoptSessionMode(db, error);
}

bool open(QString* error)
{
    QSqlDatabase db = ensureShared();
    closeConnection(db);
    g_openError = QSqlError();
    // open()'s result decides: lastError() may hold a stale error after a later success.
    if (!db.open()) {
        g_openError = db.lastError();
        if (error)
            *error = db.lastError().text();
        return false;
    }
    QString sessionError;
    if (!applySession(db, &sessionError)) {
        // The native code "session" marks this failure, so reportOpenFailure shows the session
        // message and not a server refusal.
        g_openError = QSqlError(QString(), sessionError, QSqlError::ConnectionError, QStringLiteral("session"));
        if (error)
            *error = sessionError;
        // A connection whose quoting could not be set up is closed, not left open.
        db.close();
        return false;
    }
    // Steps run in registration order and only after the session is set; their outcomes are not
    // checked.
    for (auto& step : g_afterConnect)
        step(db);
    return true;
}

QSqlError lastOpenError() { return g_openError; }

void reportOpenFailure()
{
    const QSqlError e = g_openError;
    // An invalid error, when no failure was recorded, is reported as a lost connection too.
    if (!e.isValid() || isConnectionLost(e))
        reportError(QString::fromUtf8(kNoConnectionMessage), errorText(e));
    else
        reportError(e.nativeErrorCode() == QLatin1String("session")
                        ? QStringLiteral("A sessão do banco de dados não pôde ser ajustada; o programa não trabalha com ela.")
                        : userMessage(e),
                    errorText(e));
}

bool isOpen() { return QSqlDatabase::contains(kConnectionName) && QSqlDatabase::database(kConnectionName, false).isOpen(); }

void close()
{
    if (QSqlDatabase::contains(kConnectionName)) {
        QSqlDatabase db = QSqlDatabase::database(kConnectionName, false);
        closeConnection(db);
    }
}

void addAfterConnectStep(std::function<void(QSqlDatabase&)> step) { g_afterConnect.push_back(std::move(step)); }
void clearAfterConnectSteps() { g_afterConnect.clear(); }

bool openNamed(const QString& name, const ConnectionParams& params, QString* error)
{
    // An existing connection of that name is reused and closed first, so its watchers are
    // notified.
    QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                                   : QSqlDatabase::addDatabase("QMYSQL", name);
    closeConnection(db);
    setTarget(db, params);
    if (!db.open()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    // applySession fills *error itself.
    if (!applySession(db, error)) {
        db.close();
        return false;
    }
    return true;
}

bool isConnectionLost(const QSqlError& e)
{
    static const QStringList codes{"2002", "2003", "2006", "2013", "4031", "1927"};
    return codes.contains(e.nativeErrorCode())
           || (e.type() == QSqlError::ConnectionError && e.nativeErrorCode().isEmpty());
}

bool isRetryable(const QSqlError& e)
{
    return e.nativeErrorCode() == QLatin1String("1213") || e.nativeErrorCode() == QLatin1String("1467");
}

// The server's own text is preferred; the driver's text is used only when the server sent none.
QString errorText(const QSqlError& e) { return e.databaseText().isEmpty() ? e.text() : e.databaseText(); }

namespace {

// The server's refusals said in Portuguese (the server's own text goes along as the detail). A
// message our own triggers raise (SQLSTATE 45000) is already the user's text.
QString portugueseMessage(const QSqlError& e)
{
    static const QRegularExpression column(QStringLiteral("column '([^']+)'"), QRegularExpression::CaseInsensitiveOption);
    // Example: "Out of range value for column 'price' at row 1" with code 1264 gives "O valor
    // informado no campo price está fora do limite…".
    const QString name = column.match(errorText(e)).captured(1);
    const QString field = name.isEmpty() ? QString() : QStringLiteral(" no campo %1").arg(name);
    const int code = e.nativeErrorCode().toInt();
    // The server could not read a table's triggers (they were being loaded when a statement was
    // interrupted): it stays so until the table is flushed.
    if (errorText(e).contains(QLatin1String("has an error in its body")))
        return QStringLiteral("O servidor do banco de dados não consegue ler os gatilhos de uma tabela e nada foi "
                              "gravado. Peça ao administrador que execute FLUSH TABLES no servidor.");
    switch (code) {
    // 1644 is the code a SIGNAL raises, so the trigger's own text is shown as it stands.
    case 1644:
        return errorText(e);
    case 1264:
        return QStringLiteral("O valor informado%1 está fora do limite que pode ser gravado.").arg(field);
    case 1406:
        return QStringLiteral("O texto informado%1 é mais longo do que pode ser gravado.").arg(field);
    case 1048:
        return name.isEmpty() ? QStringLiteral("Um campo obrigatório ficou em branco e nada foi gravado.")
                              : QStringLiteral("O campo %1 é obrigatório e nada foi gravado.").arg(name);
    case 1062:
        return QStringLiteral("Já existe um registro com este valor e nada foi gravado.");
    case 1451:
        return QStringLiteral("Este registro é usado em outros cadastros e não pode ser excluído nem alterado.");
    case 1452:
        return QStringLiteral("O registro informado não existe mais no banco de dados e nada foi gravado.");
    case 1205:
        return QString::fromUtf8(kConflictMessage);
    case 1045:
        return QStringLiteral("O servidor recusou o usuário ou a senha do banco de dados. Verifique a configuração da conexão.");
    case 1049:
        return QStringLiteral("O banco de dados configurado não existe no servidor. Verifique a configuração da conexão.");
    case 1044:
    case 1142:
    case 1143:
    case 1227:
        return QStringLiteral("O usuário do banco de dados não tem permissão para esta operação.");
    case 1054:
    case 1146:
        return QStringLiteral("O banco de dados não tem a estrutura que esta versão do programa espera. "
                              "Atualize-o (ventora-db upgrade).");
    default:
        return QStringLiteral("O banco de dados recusou a operação.");
    }
}

}  // namespace

QString userMessage(const QSqlError& e)
{
    // Connection loss is tested first, then retryable conflicts, and only then are the server's
    // codes mapped.
    if (isConnectionLost(e))
        return QString::fromUtf8(kNoConnectionMessage);
    if (isRetryable(e))
        return QString::fromUtf8(kConflictMessage);
    return portugueseMessage(e);
}

QString userDetail(const QSqlError& e)
{
    const QString text = errorText(e);
    // Empty when the message is the server's text itself (a trigger's message), so the detail
    // never repeats it.
    return userMessage(e) == text ? QString() : text;
}

// A full open(): watchers are notified, the session is applied again and the after-connect steps
// run.
bool reconnect() { return open(nullptr); }

bool exec(QSqlDatabase& db, const QString& sql, QString* error)
{
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    if (error)
        *error = userMessage(q.lastError());
    // Only the shared connection is reopened. finish() releases the statement before the reopen
    // closes the connection. The statement is not re-run and false is returned whether or not the
    // reopen works.
    if (db.connectionName() == kConnectionName && isConnectionLost(q.lastError())) {
        q.finish();
        reconnect();
    }
    return false;
}

bool exec(const QString& sql, QString* error)
{
    QSqlDatabase db = ensureShared();
    // The shared connection is opened on first use; when that fails, the error comes from the
    // recorded open failure.
    if (!db.isOpen() && !open()) {
        if (error)
            *error = userMessage(g_openError);
        return false;
    }
    return exec(db, sql, error);
}

void watchConnection(QObject* owner, const QString& connectionName, std::function<void()> beforeClose)
{
    // Nothing stops duplicates: one owner may register several callbacks, on several connections.
    g_watchers.push_back({owner, connectionName, std::move(beforeClose)});
}

void unwatchConnection(QObject* owner)
{
    // Removes every entry of that owner, whatever the connection.
    std::erase_if(g_watchers, [owner](const Watcher& w) { return w.owner == owner; });
}

}  // namespace Db

namespace Db {
namespace {
ErrorReporter g_errorReporter;
quint64 g_reported = 0;
}

void setErrorReporter(ErrorReporter reporter) { g_errorReporter = std::move(reporter); }
ErrorReporter errorReporter() { return g_errorReporter; }
quint64 reportedErrors() { return g_reported; }

void reportError(const QString& message, const QString& detail)
{
    // Counted even when only logged, so a caller comparing reportedErrors() sees every failure.
    ++g_reported;
    if (g_errorReporter)
        g_errorReporter(message, detail);
    else
        qWarning("database error: %s%s", qPrintable(message), qPrintable(detail.isEmpty() ? QString() : " (" + detail + ")"));
}

void reportError(const QSqlError& e, const QSqlDatabase& db)
{
    const bool lost = isConnectionLost(e);
    reportError(userMessage(e), userDetail(e));
    // The user sees the report before the reopen, and only a lost shared connection is reopened.
    if (lost && db.connectionName() == kConnectionName)
        reconnect();
}

}  // namespace Db
