#include "db/Backup.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QVariant>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace Backup {
namespace {

const char* const kSuffix = ".sql.zst";
const char* const kCompleted = "-- Dump completed";
const qint64 kChunk = 1 << 20;
const qint64 kMaxPending = 8 << 20;  // bytes handed to a child process and not yet taken by it

QString sqlError(const QSqlQuery& q)
{
    const QSqlError e = q.lastError();
    return e.databaseText().isEmpty() ? e.text() : e.databaseText();
}

QString quoted(const QString& name) { return "`" + QString(name).replace("`", "``") + "`"; }

// A value of a client option file: double quotes keep blanks and "#"; a backslash escapes a
// backslash, a double quote and the control characters.
QString optionValue(const QString& v)
{
    QString out = v;
    out.replace("\\", "\\\\").replace("\"", "\\\"").replace("\n", "\\n").replace("\r", "\\r").replace("\t", "\\t");
    return "\"" + out + "\"";
}

// The server's address and credentials in an option file only its owner can read, inside a
// private folder that goes with the object. The client programs take it as their first argument.
class ClientOptions {
public:
    explicit ClientOptions(const ConnectionParams& p)
    {
        if (!dir_.isValid())
            return;
        QFile f(dir_.filePath("client.cnf"));
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return;
        QString text = "[client]\nuser=" + optionValue(p.user) + "\npassword=" + optionValue(p.password) + "\n";
        if (!p.socket.isEmpty())
            text += "host=localhost\nsocket=" + optionValue(p.socket) + "\n";
        else
            text += "host=" + optionValue(p.host) + "\nport=" + QString::number(p.port) + "\n";
        ok_ = f.write(text.toUtf8()) > 0 && f.flush();
        path_ = f.fileName();
    }
    bool ok() const { return ok_; }
    QString argument() const { return "--defaults-extra-file=" + path_; }

private:
    QTemporaryDir dir_;
    QString path_;
    bool ok_ = false;
};

// The last line a child process wrote on its error channel, or what Qt knows of its failure.
QString childError(QProcess& p, const QString& program)
{
    const QStringList lines = QString::fromUtf8(p.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        const QString l = it->trimmed();
        if (!l.isEmpty() && !l.startsWith("--"))
            return l;
    }
    if (p.error() == QProcess::FailedToStart)
        return program + " could not be started (is it installed?)";
    if (p.exitStatus() == QProcess::CrashExit)
        return program + " stopped unexpectedly";
    return program + " ended with status " + QString::number(p.exitCode());
}

bool finishedWell(QProcess& p) { return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0; }

// Hands data to a child's standard input, waiting while it lags behind. False when it is gone.
bool feed(QProcess& to, const QByteArray& data)
{
    if (data.isEmpty())
        return true;
    if (to.state() != QProcess::Running || to.write(data) != data.size())
        return false;
    while (to.bytesToWrite() > kMaxPending) {
        if (!to.waitForBytesWritten(1000) && to.state() != QProcess::Running)
            return false;
    }
    return true;
}

bool drain(QProcess& to)
{
    while (to.bytesToWrite() > 0) {
        if (!to.waitForBytesWritten(1000) && to.state() != QProcess::Running)
            return false;
    }
    to.closeWriteChannel();
    return true;
}

void stop(QProcess& p)
{
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished(5000);
    }
}

class Throttle {
public:
    Throttle() { t_.start(); }
    bool due()
    {
        if (t_.elapsed() < next_)
            return false;
        next_ = t_.elapsed() + 1000;
        return true;
    }

private:
    QElapsedTimer t_;
    qint64 next_ = 1000;
};

bool fsyncPath(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

QString randomName(const QString& prefix)
{
    return prefix + QStringLiteral("%1").arg(QRandomGenerator::global()->generate(), 8, 16, QChar('0'));
}

// A separate connection to the server without a database, for the catalogue and the moves.
bool adminConnection(const ConnectionParams& server, QSqlDatabase* db, QString* error)
{
    ConnectionParams p = server;
    p.database.clear();
    QString e;
    if (!Db::openNamed("ventora-backup", p, &e)) {
        *error = "cannot connect to the server: " + e;
        return false;
    }
    *db = QSqlDatabase::database("ventora-backup", false);
    return true;
}

bool databaseExists(QSqlDatabase& db, const QString& name, bool* exists, QString* error)
{
    QSqlQuery q(db);
    q.prepare("select 1 from information_schema.schemata where schema_name = ?");
    q.addBindValue(name);
    if (!q.exec()) {
        *error = sqlError(q);
        return false;
    }
    *exists = q.next();
    return true;
}

// Base tables of a database with the server's estimate of their rows.
bool tablesOf(QSqlDatabase& db, const QString& name, QList<QPair<QString, qint64>>* out, QString* error)
{
    QSqlQuery q(db);
    q.prepare("select table_name, coalesce(table_rows, 0) from information_schema.tables"
              " where table_schema = ? and table_type = 'BASE TABLE' order by table_name");
    q.addBindValue(name);
    if (!q.exec()) {
        *error = sqlError(q);
        return false;
    }
    while (q.next())
        out->append({q.value(0).toString(), q.value(1).toLongLong()});
    return true;
}

bool exec(QSqlDatabase& db, const QString& sql, QString* error)
{
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    *error = sqlError(q);
    return false;
}

// Reads the whole decompressed backup once: the compressed frames must be intact and the dump
// must end with the line mariadb-dump writes last, or a cut-off file would restore half a database.
bool verify(const QString& file, QString* error)
{
    QProcess z;
    z.start("zstd", {"-dcq", "--", file});
    QByteArray tail;
    while (z.waitForReadyRead(-1) || z.bytesAvailable() > 0) {
        tail += z.readAllStandardOutput();
        if (tail.size() > 4096)
            tail = tail.right(512);
    }
    z.waitForFinished(-1);
    tail += z.readAllStandardOutput();
    if (!finishedWell(z)) {
        *error = file + " is not a readable backup: " + childError(z, "zstd");
        return false;
    }
    if (!tail.right(512).contains(kCompleted)) {
        *error = file + " is incomplete (it does not end where a backup ends)";
        return false;
    }
    return true;
}

}  // namespace

QString fileName(const QString& database, const QDateTime& when)
{
    return database + "-" + when.toString("yyyyMMdd-HHmmss") + kSuffix;
}

bool parseFileName(const QString& name, QString* database, QDateTime* when)
{
    static const QRegularExpression re("^(.+)-(\\d{8}-\\d{6})\\.sql\\.zst$");
    const auto m = re.match(name);
    if (!m.hasMatch())
        return false;
    const QDateTime t = QDateTime::fromString(m.captured(2), "yyyyMMdd-HHmmss");
    if (!t.isValid())
        return false;
    *database = m.captured(1);
    *when = t;
    return true;
}

bool backup(const ConnectionParams& server, const QString& database, const QString& file,
            const ProgressFn& progress, qint64* bytesWritten, QString* error)
{
    const QFileInfo target(file);
    if (target.exists()) {
        *error = file + " already exists";
        return false;
    }
    if (!target.absoluteDir().exists()) {
        *error = "folder " + target.absolutePath() + " does not exist";
        return false;
    }
    QSqlDatabase db;
    if (!adminConnection(server, &db, error))
        return false;
    bool exists = false;
    QList<QPair<QString, qint64>> tables;
    if (!databaseExists(db, database, &exists, error) || (exists && !tablesOf(db, database, &tables, error)))
        return false;
    if (!exists) {
        *error = "database " + database + " not found";
        return false;
    }
    qint64 estimate = 0;
    for (const auto& t : tables)
        estimate += t.second;

    // Hidden until complete; QTemporaryFile creates it readable and writable by its owner only.
    QTemporaryFile tmp(target.absolutePath() + "/." + target.fileName() + ".XXXXXX");
    if (!tmp.open()) {
        *error = "cannot write in " + target.absolutePath() + ": " + tmp.errorString();
        return false;
    }
    ClientOptions options(server);
    if (!options.ok()) {
        *error = "cannot write a private option file in " + QDir::tempPath();
        return false;
    }

    QProcess zstd;
    zstd.setStandardOutputFile(tmp.fileName(), QIODevice::Truncate);
    zstd.start("zstd", {"-q", "-3", "-T2", "-c"});
    QProcess dump;
    dump.start("mariadb-dump", {options.argument(), "--single-transaction", "--routines", "--triggers",
                                "--hex-blob", "--default-character-set=utf8mb4", "--no-tablespaces",
                                "--quick", "--no-autocommit", "--max-allowed-packet=1G", "--", database});
    if (!zstd.waitForStarted() || !dump.waitForStarted()) {
        *error = !dump.waitForStarted() ? childError(dump, "mariadb-dump") : childError(zstd, "zstd");
        stop(dump);
        stop(zstd);
        return false;
    }

    // The dump passes through here on its way to the compressor. Its table headings
    // ("-- Dumping data for table `x`") and its rows tell how far it has come: each INSERT starts
    // a row and each "),(" starts another (a text holding "),(" only makes the count run ahead).
    static const QByteArray marker = "\n-- Dumping data for table `";
    static const QByteArray insert = "INSERT INTO ";
    static const QByteArray nextRow = "),(";
    Progress state;
    state.total = estimate;
    QByteArray carry;
    Throttle throttle;
    bool fed = true;
    for (;;) {
        const bool more = dump.waitForReadyRead(500);
        const QByteArray chunk = dump.readAllStandardOutput();
        if (!chunk.isEmpty()) {
            state.bytes += chunk.size();
            const QByteArray window = carry + chunk;
            // Only matches that end in the new chunk count: the others were counted before.
            const auto newMatches = [&](const QByteArray& pattern) {
                return QByteArrayView(window).sliced(qMax<qsizetype>(0, carry.size() - pattern.size() + 1)).count(pattern);
            };
            state.done += newMatches(insert) + newMatches(nextRow);
            const qsizetype at = window.lastIndexOf(marker);
            if (at >= 0) {
                const qsizetype end = window.indexOf('`', at + marker.size());
                if (end > 0)
                    state.table = QString::fromUtf8(window.mid(at + marker.size(), end - at - marker.size()));
            }
            carry = window.right(marker.size() + 128);
            if (!(fed = feed(zstd, chunk)))
                break;
        }
        if (progress && throttle.due())
            progress(state);
        if (!more && chunk.isEmpty() && dump.state() == QProcess::NotRunning)
            break;
    }
    if (!fed) {
        stop(dump);
        zstd.waitForFinished(-1);
        *error = "writing " + file + " failed: " + childError(zstd, "zstd");
        return false;
    }
    dump.waitForFinished(-1);
    if (!finishedWell(dump)) {
        stop(zstd);
        *error = "the server refused the backup: " + childError(dump, "mariadb-dump");
        return false;
    }
    drain(zstd);
    zstd.waitForFinished(-1);
    if (!finishedWell(zstd)) {
        *error = "writing " + file + " failed: " + childError(zstd, "zstd");
        return false;
    }
    if (::fsync(tmp.handle()) != 0) {
        *error = "writing " + file + " failed: " + QString::fromLocal8Bit(strerror(errno));
        return false;
    }
    const qint64 size = QFileInfo(tmp.fileName()).size();
    tmp.setAutoRemove(false);
    tmp.close();
    // link+unlink instead of rename: never replaces a file that appeared meanwhile.
    if (::link(QFile::encodeName(tmp.fileName()).constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
        *error = "cannot name the backup " + file + ": " + QString::fromLocal8Bit(strerror(errno));
        QFile::remove(tmp.fileName());
        return false;
    }
    QFile::remove(tmp.fileName());
    fsyncPath(target.absolutePath());
    if (bytesWritten)
        *bytesWritten = size;
    return true;
}

QString sourceDatabase(const QString& file, QString* error)
{
    if (!QFileInfo(file).isReadable()) {
        *error = "cannot read " + file;
        return {};
    }
    QProcess z;
    z.start("zstd", {"-dcq", "--", file});
    QByteArray head;
    while (head.size() < 4096 && z.waitForReadyRead(10000))
        head += z.readAllStandardOutput();
    stop(z);
    static const QRegularExpression re("^-- Host: .*Database: (.+)$", QRegularExpression::MultilineOption);
    const auto m = re.match(QString::fromUtf8(head));
    if (!m.hasMatch()) {
        *error = file + " is not a backup of this program (no database named in its first lines)";
        return {};
    }
    return m.captured(1).trimmed();
}

namespace {

bool holdsDataOn(QSqlDatabase& db, const QString& database, bool* holds, QString* error)
{
    *holds = false;
    QList<QPair<QString, qint64>> tables;
    if (!tablesOf(db, database, &tables, error))
        return false;
    for (const auto& t : tables) {
        QSqlQuery q(db);
        if (!q.exec("select 1 from " + quoted(database) + "." + quoted(t.first) + " limit 1")) {
            *error = sqlError(q);
            return false;
        }
        if (q.next()) {
            *holds = true;
            return true;
        }
    }
    return true;
}

}  // namespace

bool holdsData(const ConnectionParams& server, const QString& database, bool* holds, QString* error)
{
    QSqlDatabase db;
    return adminConnection(server, &db, error) && holdsDataOn(db, database, holds, error);
}

bool restore(const ConnectionParams& server, const QString& file, const QString& database, bool replace,
             const ProgressFn& progress, RestoreResult* result, QString* error)
{
    *result = {};
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = "cannot read " + file + ": " + in.errorString();
        return false;
    }
    QSqlDatabase db;
    bool holds = false;
    if (!adminConnection(server, &db, error) || !holdsDataOn(db, database, &holds, error))
        return false;
    if (holds && !replace) {
        *error = "database " + database + " holds data; restore does not overwrite it (--replace replaces it)";
        return false;
    }
    if (!verify(file, error))
        return false;
    const QString staging = randomName("ventora_restore_");
    if (!exec(db, "create database " + quoted(staging) + " character set utf8mb4 collate utf8mb4_unicode_ci", error))
        return false;
    struct DropStaging {
        QSqlDatabase db;
        QString name;
        ~DropStaging() { QSqlQuery(db).exec("drop database if exists " + quoted(name)); }
    } dropStaging{db, staging};

    ClientOptions options(server);
    if (!options.ok()) {
        *error = "cannot write a private option file in " + QDir::tempPath();
        return false;
    }
    QProcess unzstd, client;
    unzstd.setStandardOutputProcess(&client);
    client.start("mariadb", {options.argument(), "--default-character-set=utf8mb4", "--max-allowed-packet=1G",
                             "--batch", "--", staging});
    unzstd.start("zstd", {"-dcq"});
    if (!client.waitForStarted() || !unzstd.waitForStarted()) {
        *error = !client.waitForStarted() ? childError(client, "mariadb") : childError(unzstd, "zstd");
        stop(unzstd);
        stop(client);
        return false;
    }
    Progress state;
    state.total = in.size();
    Throttle throttle;
    bool fed = true;
    while (fed && !in.atEnd()) {
        const QByteArray chunk = in.read(kChunk);
        if (chunk.isEmpty() && in.error() != QFile::NoError)
            break;
        state.done += chunk.size();
        state.bytes = state.done;
        fed = feed(unzstd, chunk);
        if (progress && throttle.due())
            progress(state);
    }
    if (fed)
        drain(unzstd);
    unzstd.waitForFinished(-1);
    client.waitForFinished(-1);
    if (!finishedWell(client)) {
        *error = "the server refused the backup: " + childError(client, "mariadb");
        return false;
    }
    if (!fed || in.error() != QFile::NoError || !finishedWell(unzstd)) {
        *error = "reading " + file + " failed: " + (in.error() != QFile::NoError ? in.errorString() : childError(unzstd, "zstd"));
        return false;
    }

    // The loaded tables take the place of the database's own in one statement.
    QList<QPair<QString, qint64>> loaded, current;
    bool exists = false;
    if (!tablesOf(db, staging, &loaded, error) || !databaseExists(db, database, &exists, error))
        return false;
    if (loaded.isEmpty()) {
        *error = file + " holds no tables";
        return false;
    }
    if (!exists && !exec(db, "create database " + quoted(database) + " character set utf8mb4 collate utf8mb4_unicode_ci", error))
        return false;
    if (exists && !tablesOf(db, database, &current, error))
        return false;
    if (!holdsDataOn(db, database, &holds, error))
        return false;
    if (holds && !replace) {
        *error = "database " + database + " received data while the backup was loaded; nothing was replaced";
        return false;
    }
    if (holds) {
        for (const auto& t : current) {
            QSqlQuery q(db);
            if (!q.exec("select count(*) from " + quoted(database) + "." + quoted(t.first)) || !q.next()) {
                *error = sqlError(q);
                return false;
            }
            result->replacedRows += q.value(0).toLongLong();
        }
        result->replaced = true;
        result->replacedTables = current.size();
    }
    const QString old = randomName("ventora_replaced_");
    QStringList moves;
    for (const auto& t : current)
        moves << quoted(database) + "." + quoted(t.first) + " to " + quoted(old) + "." + quoted(t.first);
    for (const auto& t : loaded)
        moves << quoted(staging) + "." + quoted(t.first) + " to " + quoted(database) + "." + quoted(t.first);
    if (!current.isEmpty() && !exec(db, "create database " + quoted(old), error))
        return false;
    exec(db, "set session lock_wait_timeout = 60", error);
    const bool moved = exec(db, "rename table " + moves.join(", "), error);
    if (!current.isEmpty())
        QSqlQuery(db).exec("drop database if exists " + quoted(old));
    if (!moved)
        *error = "moving the restored tables into " + database + " failed: " + *error;
    return moved;
}

QStringList expired(const QStringList& names, const QString& database, const QDate& today)
{
    QList<QPair<QDateTime, QString>> mine;
    for (const QString& n : names) {
        QString db;
        QDateTime when;
        if (parseFileName(n, &db, &when) && db == database)
            mine.append({when, n});
    }
    std::sort(mine.begin(), mine.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QSet<QString> keep;
    for (int i = 0; i < mine.size() && i < 7; ++i)
        keep.insert(mine[i].second);
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    for (int week = 1; week <= 4; ++week) {
        const QDate from = monday.addDays(-7 * week), to = from.addDays(7);
        for (const auto& b : mine) {  // newest first
            if (b.first.date() >= from && b.first.date() < to) {
                keep.insert(b.second);
                break;
            }
        }
    }
    QStringList out;
    for (const auto& b : mine)
        if (!keep.contains(b.second))
            out << b.second;
    return out;
}

bool takenOn(const QStringList& names, const QString& database, const QDate& day)
{
    for (const QString& n : names) {
        QString db;
        QDateTime when;
        if (parseFileName(n, &db, &when) && db == database && when.date() == day)
            return true;
    }
    return false;
}

bool toFolder(const ConnectionParams& server, const QString& database, const QString& folder, bool daily,
              const QDateTime& now, const ProgressFn& progress, FolderResult* result, QString* error)
{
    *result = {};
    QDir dir(folder);
    if (!dir.mkpath(".") || !QFile::setPermissions(dir.absolutePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
        *error = "cannot create the folder " + folder;
        return false;
    }
    if (daily && takenOn(dir.entryList(QDir::Files), database, now.date())) {
        result->skipped = true;
        return true;
    }
    result->file = dir.filePath(fileName(database, now));
    if (!backup(server, database, result->file, progress, &result->size, error))
        return false;
    for (const QString& old : expired(dir.entryList(QDir::Files), database, now.date())) {
        if (!dir.remove(old)) {
            *error = "cannot delete the old backup " + dir.filePath(old);
            return false;
        }
        result->deleted << old;
    }
    return true;
}

}  // namespace Backup
