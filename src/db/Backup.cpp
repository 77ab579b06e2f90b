#include "db/Backup.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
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
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace Backup {
namespace {

const char* const kSuffix = ".sql.zst";
// Names of what a backup or restore holds while it runs (and a killed one leaves behind).
const char* const kOptionsDir = "ventora-client-";
const char* const kStagingPrefix = "ventora_restore_";
const char* const kReplacedPrefix = "ventora_replaced_";
const char* const kCompleted = "-- Dump completed";
const qint64 kMaxPending = 8 << 20;  // bytes handed to a child process and not yet taken by it
const int kPipeSize = 1 << 20;       // what a pipe to or from a child process holds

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

// Takes an exclusive lock on an open file, held until it is closed or the process ends: what holds
// no lock any more was left by a run that is gone.
bool lockFile(int fd) { return fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0; }

// Whether the file exists and nobody holds a lock on it (a killed run's).
bool abandoned(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool free = lockFile(fd);
    ::close(fd);
    return free;
}

// The server's address and credentials in an option file only its owner can read, inside a
// private folder that goes with the object (and is locked while it lives). The client programs
// take it as their first argument.
class ClientOptions {
public:
    explicit ClientOptions(const ConnectionParams& p) : dir_(QDir::tempPath() + "/" + kOptionsDir + "XXXXXX")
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
        lock_ = ::open(QFile::encodeName(path_).constData(), O_RDONLY | O_CLOEXEC);
        ok_ = ok_ && lockFile(lock_);
    }
    ~ClientOptions()
    {
        if (lock_ >= 0)
            ::close(lock_);
    }
    ClientOptions(const ClientOptions&) = delete;
    ClientOptions& operator=(const ClientOptions&) = delete;
    bool ok() const { return ok_; }
    QString argument() const { return "--defaults-extra-file=" + path_; }

private:
    QTemporaryDir dir_;
    QString path_;
    int lock_ = -1;
    bool ok_ = false;
};

// The package that brings a client program.
QString packageOf(const QString& program) { return program == "zstd" ? "zstd" : "mariadb-client"; }

// Whether a child program started; when it could not, the error names it and its package (a
// missing program must never read as a damaged backup).
bool started(QProcess& p, const QString& program, QString* error)
{
    if (p.waitForStarted() || p.error() != QProcess::FailedToStart)
        return true;
    *error = program + " could not be started: it is missing (install the package " + packageOf(program) + ")";
    return false;
}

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
        return program + " could not be started: it is missing (install the package " + packageOf(program) + ")";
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

// A separate connection to the server without a database, for the catalogue and the moves; each
// user passes its own name (opening one closes the connection of that name: the backup a restore
// takes first must leave the restore's connection and its locks alone).
bool adminConnection(const ConnectionParams& server, QSqlDatabase* db, QString* error,
                     const QString& name = QStringLiteral("ventora-backup"))
{
    ConnectionParams p = server;
    p.database.clear();
    QString e;
    if (!Db::openNamed(name, p, &e)) {
        *error = "cannot connect to the server: " + e;
        return false;
    }
    *db = QSqlDatabase::database(name, false);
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

// A named lock of the server, held by this connection until it closes.
bool holdLock(QSqlDatabase& db, const QString& name, QString* error)
{
    QSqlQuery q(db);
    q.prepare("select get_lock(?, 0)");
    q.addBindValue(name);
    if (!q.exec() || !q.next()) {
        *error = sqlError(q);
        return false;
    }
    if (q.value(0).toInt() != 1) {
        *error = "the server's lock " + name + " is taken";
        return false;
    }
    return true;
}

// A table with triggers cannot move to another database: its triggers are taken off first (their
// statements kept, to be made again where the table lands).
bool takeTriggers(QSqlDatabase& db, const QString& schema, QStringList* creates, QString* error)
{
    QSqlQuery q(db);
    if (!q.exec("select trigger_name from information_schema.triggers where trigger_schema = '"
                + QString(schema).replace("'", "''") + "'")) {
        *error = sqlError(q);
        return false;
    }
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    for (const QString& name : names) {
        QSqlQuery create(db);
        if (!create.exec("show create trigger " + quoted(schema) + "." + quoted(name)) || !create.next()) {
            *error = sqlError(create);
            return false;
        }
        *creates << create.value(2).toString();  // the statement as it was written
        if (!exec(db, "drop trigger " + quoted(schema) + "." + quoted(name), error))
            return false;
    }
    return true;
}

// The folder, created when missing, opened to its owner only.
bool privateFolder(const QString& folder, QString* error)
{
    QDir dir(folder);
    if (dir.mkpath(".") && QFile::setPermissions(dir.absolutePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return true;
    *error = "cannot create the folder " + folder;
    return false;
}

// Makes the triggers again on the tables of that database.
bool putTriggers(QSqlDatabase& db, const QString& schema, const QStringList& creates, QString* error)
{
    if (creates.isEmpty())
        return true;
    if (!exec(db, "use " + quoted(schema), error))
        return false;
    for (const QString& c : creates)
        if (!exec(db, c, error))
            return false;
    return true;
}

// Cuts a stream into lines (each with its newline); the last one may lack it.
class LineSplitter {
public:
    template <class F>
    void take(const QByteArray& chunk, F&& line)
    {
        buf_.append(chunk);
        qsizetype start = 0;
        for (;;) {
            const qsizetype nl = buf_.indexOf('\n', scanned_);
            if (nl < 0)
                break;
            line(QByteArrayView(buf_).sliced(start, nl + 1 - start));
            start = scanned_ = nl + 1;
        }
        if (start > 0)
            buf_.remove(0, start);
        scanned_ = buf_.size();
    }
    template <class F>
    void finish(F&& line)
    {
        if (!buf_.isEmpty())
            line(QByteArrayView(buf_));
        buf_.clear();
        scanned_ = 0;
    }

private:
    QByteArray buf_;
    qsizetype scanned_ = 0;
};

// The lines of a dump that start a section: a table's (its structure, rows and triggers) or one
// after the tables (views, routines, events and the closing settings).
const QByteArray kTableSection = "-- Table structure for table `";
const QByteArray kLaterSections[] = {"-- Temporary table structure for view", "-- Final view structure for view",
                                     "-- Dumping routines", "-- Dumping events", "/*!40103 SET TIME_ZONE=@OLD_TIME_ZONE */"};
const QByteArray kViews[] = {"-- Temporary table structure for view", "-- Final view structure for view"};

bool startsLaterSection(QByteArrayView line)
{
    for (const QByteArray& m : kLaterSections)
        if (line.startsWith(m))
            return true;
    return false;
}

// The table a section line names, as the dump spells it ("`cadcliente`").
QByteArray sectionTable(QByteArrayView line)
{
    return line.sliced(kTableSection.size() - 1).trimmed().toByteArray();
}

// What the verification pass learnt of a dump: its decompressed size, each table's section size
// in the order of the file, and whether it holds views (which need every table before them).
struct Layout {
    qint64 size = 0;
    QList<QPair<QByteArray, qint64>> tables;
    bool views = false;
};

// Reads the whole decompressed backup once: the compressed frames must be intact and the dump
// must end with the line mariadb-dump writes last, or a cut-off file would restore half a database.
bool verify(const QString& file, Layout* layout, QString* error)
{
    QProcess z;
    z.start("zstd", {"-dcq", "--", file});
    if (!started(z, "zstd", error))
        return false;
    LineSplitter lines;
    bool inTable = false, completed = false;
    const auto line = [&](QByteArrayView l) {
        layout->size += l.size();
        if (l.startsWith(kTableSection)) {
            layout->tables.append({sectionTable(l), 0});
            inTable = true;
        } else if (startsLaterSection(l)) {
            inTable = false;
            for (const QByteArray& v : kViews)
                layout->views = layout->views || l.startsWith(v);
        }
        if (inTable)
            layout->tables.last().second += l.size();
        if (!l.trimmed().isEmpty())
            completed = l.startsWith(kCompleted);
    };
    while (z.waitForReadyRead(-1) || z.bytesAvailable() > 0)
        lines.take(z.readAllStandardOutput(), line);
    z.waitForFinished(-1);
    lines.take(z.readAllStandardOutput(), line);
    lines.finish(line);
    if (!finishedWell(z)) {
        *error = file + " is not a readable backup: " + childError(z, "zstd");
        return false;
    }
    if (!completed) {
        *error = file + " is incomplete (it does not end where a backup ends)";
        return false;
    }
    return true;
}

// Passes on the part of a dump that one connection loads: the opening settings always, the tables
// it was given, and (for the connection that takes the rest) the tables nobody was given and what
// follows the tables. Each table is created without its secondary keys, which one ALTER TABLE adds
// after its rows: InnoDB then builds each key by sorting once instead of growing it row by row.
class DumpFilter {
public:
    DumpFilter(QSet<QByteArray> mine, QSet<QByteArray> others, bool rest)
        : mine_(std::move(mine)), others_(std::move(others)), rest_(rest)
    {
    }

    // The text for this connection's client out of the next piece of the dump.
    QByteArray take(const QByteArray& chunk)
    {
        QByteArray out;
        lines_.take(chunk, [&](QByteArrayView l) { line(l, out); });
        return out;
    }
    QByteArray finish()
    {
        QByteArray out;
        lines_.finish([&](QByteArrayView l) { line(l, out); });
        flushCreate(out);
        flushKeys(out);
        return out;
    }
    qint64 passed() const { return passed_; }

private:
    void line(QByteArrayView l, QByteArray& out)
    {
        const bool table = l.startsWith(kTableSection);
        if (table || startsLaterSection(l)) {
            flushCreate(out);
            flushKeys(out);
            passing_ = table ? mine_.contains(sectionTable(l)) || (rest_ && !others_.contains(sectionTable(l))) : rest_;
        }
        if (!passing_)
            return;
        passed_ += l.size();
        if (create_.isEmpty() && !l.startsWith("CREATE TABLE `")) {
            out.append(l);
            return;
        }
        create_.append(l.toByteArray());
        if (l.startsWith(")"))
            createTable(out);
    }

    // A CREATE TABLE statement, one definition a line: the secondary keys are held back when the
    // table has a primary key (without one InnoDB would cluster the rows on a unique key).
    void createTable(QByteArray& out)
    {
        QList<QByteArray> kept, keys;
        bool primary = false;
        for (qsizetype i = 1; i + 1 < create_.size(); ++i) {
            QByteArray def = create_[i].trimmed();
            if (i + 2 < create_.size() && def.endsWith(','))  // every definition but the last
                def.chop(1);
            primary = primary || def.startsWith("PRIMARY KEY ");
            (def.startsWith("KEY `") || def.startsWith("UNIQUE KEY `") ? keys : kept).append("  " + def);
        }
        if (!primary || keys.isEmpty()) {
            for (const QByteArray& l : create_)
                out.append(l);
        } else {
            const QByteArray& head = create_.first();
            const qsizetype open = head.lastIndexOf(" (");
            out.append(head);
            for (qsizetype i = 0; i < kept.size(); ++i)
                out.append(kept[i] + (i + 1 < kept.size() ? ",\n" : "\n"));
            out.append(create_.last());
            keys_ += "ALTER TABLE " + head.mid(13, open - 13) + " ";
            for (qsizetype i = 0; i < keys.size(); ++i)
                keys_ += (i ? ", ADD " : "ADD ") + keys[i].trimmed();
            keys_ += ";\n";
        }
        create_.clear();
    }

    // A CREATE TABLE that never closed goes on as it stands, for the server to refuse.
    void flushCreate(QByteArray& out)
    {
        for (const QByteArray& l : create_)
            out.append(l);
        create_.clear();
    }

    void flushKeys(QByteArray& out)
    {
        out.append(keys_);
        keys_.clear();
    }

    QSet<QByteArray> mine_, others_;
    bool rest_;
    bool passing_ = true;
    LineSplitter lines_;
    QList<QByteArray> create_;
    QByteArray keys_;
    qint64 passed_ = 0;
};

// One connection's load: the dump decompressed, filtered and handed to a mariadb client.
bool loadPart(const QString& file, const QString& options, const QString& staging, DumpFilter filter,
              std::atomic<qint64>* done, const std::atomic<bool>* cancel, QString* error)
{
    QProcess unzstd, client;
    // Pipes that hold a whole INSERT statement, so the client reads the next one at once instead of
    // waiting on this process a slice at a time.
    client.setChildProcessModifier([] { ::fcntl(0, F_SETPIPE_SZ, kPipeSize); });
    unzstd.setChildProcessModifier([] { ::fcntl(1, F_SETPIPE_SZ, kPipeSize); });
    client.start("mariadb", {options, "--default-character-set=utf8mb4", "--max-allowed-packet=1G", "--batch",
                             "--", staging});
    unzstd.start("zstd", {"-dcq", "--", file});
    if (!started(unzstd, "zstd", error) || !started(client, "mariadb", error)) {
        stop(unzstd);
        stop(client);
        return false;
    }
    bool fed = true;
    qint64 counted = 0;
    while (fed && !*cancel) {
        const bool more = unzstd.waitForReadyRead(500);
        const QByteArray chunk = unzstd.readAllStandardOutput();
        if (!chunk.isEmpty())
            fed = feed(client, filter.take(chunk));
        *done += filter.passed() - counted;
        counted = filter.passed();
        if (!more && chunk.isEmpty() && unzstd.state() == QProcess::NotRunning)
            break;
    }
    if (*cancel) {
        stop(unzstd);
        stop(client);
        *error = "cancelled";
        return false;
    }
    if (fed) {
        fed = feed(client, filter.take(unzstd.readAllStandardOutput()));
        fed = fed && feed(client, filter.finish());
    }
    if (fed)
        drain(client);
    else
        stop(unzstd);
    unzstd.waitForFinished(-1);
    client.waitForFinished(-1);
    if (!finishedWell(client)) {
        *error = "the server refused the backup: " + childError(client, "mariadb");
        return false;
    }
    if (!fed || !finishedWell(unzstd)) {
        *error = "reading " + file + " failed: " + childError(unzstd, "zstd");
        return false;
    }
    return true;
}

}  // namespace

QString fileName(const QString& database, const QDateTime& when, Kind kind)
{
    const char* mark = kind == Kind::Daily ? "-daily" : kind == Kind::BeforeRestore ? "-before-restore" : "";
    return database + "-" + when.toString("yyyyMMdd-HHmmss") + mark + kSuffix;
}

bool parseFileName(const QString& name, QString* database, QDateTime* when, Kind* kind)
{
    static const QRegularExpression re("^(.+)-(\\d{8}-\\d{6})(-daily|-before-restore)?\\.sql\\.zst$");
    const auto m = re.match(name);
    if (!m.hasMatch())
        return false;
    const QDateTime t = QDateTime::fromString(m.captured(2), "yyyyMMdd-HHmmss");
    if (!t.isValid())
        return false;
    *database = m.captured(1);
    *when = t;
    if (kind)
        *kind = m.captured(3).isEmpty() ? Kind::Manual : m.captured(3) == "-daily" ? Kind::Daily : Kind::BeforeRestore;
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
    if (!adminConnection(server, &db, error, QStringLiteral("ventora-backup-dump")))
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
    if (!tmp.open() || !lockFile(tmp.handle())) {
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
    if (!started(zstd, "zstd", error) || !started(dump, "mariadb-dump", error)) {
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
    if (!started(z, "zstd", error))
        return {};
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
             const QString& safetyFolder, const ProgressFn& progress, RestoreResult* result, QString* error)
{
    *result = {};
    if (!QFileInfo(file).isReadable() || QFileInfo(file).isDir()) {
        *error = "cannot read " + file;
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
    Layout layout;
    if (!verify(file, &layout, error))
        return false;
    // The scratch databases are locked by name while this runs: removeLeftovers drops only unlocked ones.
    const QString staging = randomName(kStagingPrefix);
    const QString old = randomName(kReplacedPrefix);
    struct ReleaseLocks {
        QSqlDatabase db;
        QStringList names;
        ~ReleaseLocks()
        {
            for (const QString& n : names) {
                QSqlQuery q(db);
                q.prepare("do release_lock(?)");
                q.addBindValue(n);
                q.exec();
            }
        }
    } releaseLocks{db, {staging, old}};
    if (!holdLock(db, staging, error) || !holdLock(db, old, error))
        return false;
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
    // Two connections load at once: the biggest tables are shared out so that each gets about
    // half of the rows to load and keys to build. Views need every table before them, so a dump
    // with views loads on one connection.
    QList<QSet<QByteArray>> parts(layout.views || layout.tables.size() < 2 ? 1 : 2);
    QList<qint64> load(parts.size(), 0);
    auto bySize = layout.tables;
    std::stable_sort(bySize.begin(), bySize.end(), [](const auto& x, const auto& y) { return x.second > y.second; });
    for (const auto& t : bySize) {
        const qsizetype least = std::min_element(load.begin(), load.end()) - load.begin();
        parts[least].insert(t.first);
        load[least] += t.second;
    }
    std::atomic<qint64> done{0};
    std::atomic<bool> cancel{false};
    QList<QString> errors(parts.size());
    std::vector<std::thread> loaders;
    std::atomic<int> running{int(parts.size())};
    std::atomic<int> failed{-1};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        QSet<QByteArray> others;
        for (qsizetype j = 0; j < parts.size(); ++j)
            if (j != i)
                others.unite(parts[j]);
        DumpFilter filter(parts[i], others, i == 0);
        loaders.emplace_back([&, i, filter = std::move(filter)]() mutable {
            if (!loadPart(file, options.argument(), staging, std::move(filter), &done, &cancel, &errors[i])) {
                int none = -1;
                failed.compare_exchange_strong(none, int(i));
                cancel = true;
            }
            --running;
        });
    }
    Progress state;
    state.total = layout.size;
    Throttle throttle;
    while (running > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        state.done = state.bytes = done;
        if (progress && throttle.due())
            progress(state);
    }
    for (auto& t : loaders)
        t.join();
    if (failed >= 0) {
        *error = errors[failed];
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
        // Restoring the wrong file must not lose what the database held: a copy of it comes first.
        result->safetyCopy = QDir(safetyFolder).filePath(fileName(database, QDateTime::currentDateTime(), Kind::BeforeRestore));
        QString why;
        if (!privateFolder(safetyFolder, &why)
            || !backup(server, database, result->safetyCopy, {}, nullptr, &why)) {
            *error = "the copy of " + database + " taken before replacing it failed, nothing was replaced: " + why;
            result->safetyCopy.clear();
            return false;
        }
    }
    QStringList moves;
    for (const auto& t : current)
        moves << quoted(database) + "." + quoted(t.first) + " to " + quoted(old) + "." + quoted(t.first);
    for (const auto& t : loaded)
        moves << quoted(staging) + "." + quoted(t.first) + " to " + quoted(database) + "." + quoted(t.first);
    if (!current.isEmpty() && !exec(db, "create database " + quoted(old), error))
        return false;
    exec(db, "set session lock_wait_timeout = 60", error);
    QStringList restoredTriggers, currentTriggers;
    if (!takeTriggers(db, staging, &restoredTriggers, error) || !takeTriggers(db, database, &currentTriggers, error)) {
        QString ignored;
        putTriggers(db, database, currentTriggers, &ignored);
        *error = "taking the triggers off for the move failed: " + *error;
        return false;
    }
    bool moved = exec(db, "rename table " + moves.join(", "), error);
    if (!current.isEmpty())
        QSqlQuery(db).exec("drop database if exists " + quoted(old));
    if (!moved) {
        *error = "moving the restored tables into " + database + " failed: " + *error;
        QString ignored;
        putTriggers(db, database, currentTriggers, &ignored);
        return false;
    }
    if (!putTriggers(db, database, restoredTriggers, error)) {
        *error = "the restored tables are in " + database + " but their triggers could not be made again ("
                 + *error + "): run ventora-db upgrade";
        return false;
    }
    return moved;
}

QStringList expired(const QStringList& names, const QString& database, const QDate& today)
{
    QList<QPair<QDateTime, QString>> mine;
    for (const QString& n : names) {
        QString db;
        QDateTime when;
        Kind kind;
        if (parseFileName(n, &db, &when, &kind) && db == database && kind == Kind::Daily)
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
        Kind kind;
        if (parseFileName(n, &db, &when, &kind) && db == database && kind == Kind::Daily && when.date() == day)
            return true;
    }
    return false;
}

bool toFolder(const ConnectionParams& server, const QString& database, const QString& folder, bool daily,
              const QDateTime& now, const ProgressFn& progress, FolderResult* result, QString* error)
{
    *result = {};
    QDir dir(folder);
    if (!privateFolder(folder, error))
        return false;
    if (daily && takenOn(dir.entryList(QDir::Files), database, now.date())) {
        result->skipped = true;
        return true;
    }
    result->file = dir.filePath(fileName(database, now, daily ? Kind::Daily : Kind::Manual));
    if (!backup(server, database, result->file, progress, &result->size, error))
        return false;
    if (!daily)
        return true;
    for (const QString& old : expired(dir.entryList(QDir::Files), database, now.date())) {
        if (!dir.remove(old)) {
            *error = "cannot delete the old backup " + dir.filePath(old);
            return false;
        }
        result->deleted << old;
    }
    return true;
}

QStringList removeLeftovers(const ConnectionParams& server, const QString& folder, QString* error)
{
    QStringList removed;
    // Unfinished backups: ".NAME.sql.zst.XXXXXX" beside where they would have been named.
    static const QRegularExpression unfinished("^\\..+\\.sql\\.zst\\.[A-Za-z0-9]{6}$");
    const QDir dir(folder);
    for (const QString& n : dir.entryList(QDir::Files | QDir::Hidden)) {
        if (unfinished.match(n).hasMatch() && abandoned(dir.filePath(n)) && QFile::remove(dir.filePath(n)))
            removed << "unfinished backup " + dir.filePath(n);
    }
    // Option files with a password, in this user's temporary folder.
    const QDir temp(QDir::tempPath());
    for (const QFileInfo& d : temp.entryInfoList({QString(kOptionsDir) + "*"}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (d.ownerId() != ::getuid())
            continue;
        const QString options = d.absoluteFilePath() + "/client.cnf";
        if ((!QFileInfo::exists(options) || abandoned(options)) && QDir(d.absoluteFilePath()).removeRecursively())
            removed << "password file " + options;
    }
    // Scratch databases of the server that no running restore holds.
    QSqlDatabase db;
    if (!adminConnection(server, &db, error, QStringLiteral("ventora-backup-leftovers")))
        return removed;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("select schema_name from information_schema.schemata where schema_name like '%1%' or schema_name like '%2%'")
                    .arg(QString(kStagingPrefix).replace("_", "\\_"), QString(kReplacedPrefix).replace("_", "\\_")))) {
        *error = sqlError(q);
        return removed;
    }
    QStringList scratch;
    while (q.next())
        scratch << q.value(0).toString();
    for (const QString& name : scratch) {
        QSqlQuery free(db);
        free.prepare("select is_free_lock(?)");
        free.addBindValue(name);
        if (!free.exec() || !free.next()) {
            *error = sqlError(free);
            return removed;
        }
        if (free.value(0).toInt() != 1)
            continue;
        if (!exec(db, "drop database if exists " + quoted(name), error))
            return removed;
        removed << "scratch database " + name;
    }
    return removed;
}

QString lowSpaceWarning(const QString& folder, qint64 bytesAvailable)
{
    const QDir dir(folder);
    qint64 newest = -1;
    QDateTime newestTime;
    for (const QFileInfo& f : dir.entryInfoList(QDir::Files)) {
        QString db;
        QDateTime when;
        if (parseFileName(f.fileName(), &db, &when) && (newest < 0 || when > newestTime)) {
            newest = f.size();
            newestTime = when;
        }
    }
    if (newest < 0)
        return {};
    const qint64 needed = qMax<qint64>(2 * newest, qint64(200) << 20);
    if (bytesAvailable >= needed)
        return {};
    const auto mb = [](qint64 bytes) { return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(bytes / 1048576.0, 'f', 0) + " MB"; };
    return QStringLiteral("Pouco espaço livre para as cópias de segurança: %1 livres em %2, e a última cópia tem %3."
                          " Libere espaço nesse disco (ou copie as cópias antigas para outro disco e apague-as),"
                          " senão a cópia diária deixará de ser feita.")
        .arg(mb(bytesAvailable), QDir::toNativeSeparators(dir.absolutePath()), mb(newest));
}

}  // namespace Backup
