// Backup and restore of a large database: the time of `ventora-db backup` (a consistent,
// compressed dump) and of `restore` into a new database, the file's size and the rows per second.
// Reads the server from VENTORA_DB_HOST/PORT/USER/PASSWORD. Builds ventora_bench_backup with
// `demo --scale N` (--scale, default 10000: 1,000,000 customers) and drops it, or measures an
// existing database given with --database NAME and leaves it alone.
#include "BenchSupport.h"
#include "db/Backup.h"
#include "db/DemoData.h"
#include "db/Schema.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Sums count(*) over every base table of `database`, so views are left out. It reads through the
// "bench-admin" connection, which has no default database, so each table is named with its schema.
// For two tables of 10 and 5 rows it returns 15. A table whose count fails adds nothing, and a
// database without tables gives 0.
qint64 rowsOf(const QString& database)
{
    QSqlQuery q(QSqlDatabase::database("bench-admin", false));
    q.prepare("select table_name from information_schema.tables where table_schema = ? and table_type = 'BASE TABLE'");
    q.addBindValue(database);
    q.exec();
    qint64 rows = 0;
    while (q.next()) {
        // A second query for each table, because q is still being stepped through; running the
        // count on q would throw away the rest of the table list.
        QSqlQuery c(QSqlDatabase::database("bench-admin", false));
        if (c.exec("select count(*) from `" + database + "`.`" + q.value(0).toString() + "`") && c.next())
            rows += c.value(0).toLongLong();
    }
    return rows;
}

// The machine's load average (1, 5 and 15 minutes): the figures depend on what else runs.
QString loadAverage()
{
    QFile f("/proc/loadavg");
    if (!f.open(QIODevice::ReadOnly))
        return "unknown";
    // Keeps the first three fields of the line: "0.52 0.48 0.40 1/123 4567" gives "0.52 0.48
    // 0.40".
    return QString::fromLatin1(f.readLine()).section(' ', 0, 2);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.addOption({"scale", "demo scale of the database built", "N", "10000"});
    p.addOption({"database", "measure this existing database instead", "name"});
    p.process(app);

    QString database = p.value("database");
    // An empty --database means the run builds its own database and drops it at the end; a named
    // one is only read and restored from.
    const bool own = database.isEmpty();
    QString error;
    if (own) {
        database = "ventora_bench_backup";
        // recreateDatabase opens both the shared connection on the new database and "bench-admin",
        // which rowsOf and the drops below rely on.
        if (!bench::recreateDatabase(database))
            return 1;
        QSqlDatabase db = Db::connection();
        Schema::SeedOptions seed;
        seed.adminPassword = "bench";
        seed.picturesFolder = "/tmp/";
        if (!Schema::apply(db, &error) || !Schema::seed(db, seed, &error) || !DemoData::fill(db, p.value("scale").toInt(), &error)) {
            std::fprintf(stderr, "bench: %s\n", qPrintable(error));
            return 1;
        }
    } else if (!Db::openNamed("bench-admin", bench::server({}), &error)) {
        std::fprintf(stderr, "bench: cannot connect: %s\n", qPrintable(error));
        return 1;
    }
    // No database in these parameters: backup and restore are given the database names separately.
    const ConnectionParams server = bench::server({});
    const qint64 rows = rowsOf(database);
    // The temporary directory and the dump inside it are removed when `dir` goes out of scope at
    // return.
    QTemporaryDir dir;
    const QString file = dir.filePath("bench.sql.zst");
    const QString copy = "ventora_bench_restored";
    // Drops a restored copy left by an earlier run before restoring into that name.
    QSqlQuery(QSqlDatabase::database("bench-admin", false)).exec("drop database if exists " + copy);

    const QString loadBefore = loadAverage();
    QElapsedTimer t;
    t.start();
    qint64 size = 0;
    // `size` receives the dump's size in bytes, printed in MB below (for example, 52428800 bytes
    // gives 50.00 MB).
    if (!Backup::backup(server, database, file, {}, &size, &error)) {
        std::fprintf(stderr, "bench: backup: %s\n", qPrintable(error));
        return 1;
    }
    const double backupSeconds = t.nsecsElapsed() / 1e9;
    t.restart();
    Backup::RestoreResult result;
    const bool restored = Backup::restore(server, file, copy, false, QFileInfo(file).absolutePath(), {}, &result, &error);
    const double restoreSeconds = t.nsecsElapsed() / 1e9;
    if (!restored)
        std::fprintf(stderr, "bench: restore: %s\n", qPrintable(error));
    // Counts the copy only after a successful restore; the other case already makes the exit code
    // 1 through `restored`.
    const qint64 restoredRows = restored ? rowsOf(copy) : 0;

    std::printf("load average before: %s, after: %s\n", qPrintable(loadBefore), qPrintable(loadAverage()));
    std::printf("rows in %s: %lld\n", qPrintable(database), static_cast<long long>(rows));
    bench::figure("backup", backupSeconds, "s", "a few minutes for 1,000,000 customers");
    bench::figure("backup file", size / 1048576.0, "MB", "-");
    bench::figure("restore", restoreSeconds, "s", "a few minutes for 1,000,000 customers");
    // For example, 1,000,000 rows restored in 125 s gives 8000.00 rows/s.
    bench::figure("restore rows per second", restoredRows / restoreSeconds, "rows/s", "-");
    std::printf("rows restored: %lld (goal: %lld)\n", static_cast<long long>(restoredRows), static_cast<long long>(rows));

    QSqlQuery q(QSqlDatabase::database("bench-admin", false));
    q.exec("drop database if exists " + copy);
    if (own)
        q.exec("drop database if exists " + database);
    // Exits 0 only when the restore worked and the copy holds as many rows, summed over all base
    // tables, as the source.
    return restored && restoredRows == rows ? 0 : 1;
}
