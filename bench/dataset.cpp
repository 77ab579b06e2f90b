// Dataset against the bare driver and the command-line client on 100,000 rows x 150 columns.
// Reads the server from VENTORA_DB_HOST/PORT/USER/PASSWORD; builds its own database and drops it.
#include "BenchSupport.h"
#include "db/Dataset.h"
#include "db/Database.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <cstdio>
#include <functional>
#include <malloc.h>

namespace {

const QString kDb = "ventora_bench_dataset";
// makeData inserts in batches of 1000, kRows / 1000 of them, so the row count is taken in whole
// thousands: 100000 gives 100 batches.
const int kRows = 100000;
// Counts id and nome, so the table has c2 to c149.
const int kColumns = 150;

// The second field of /proc/self/statm is the count of resident pages, counted here at 4 kB each.
long rssKb()
{
    QFile f("/proc/self/statm");
    f.open(QIODevice::ReadOnly);
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.value(1).toLong() * 4;
}

// Makes the table "wide": id, nome, c2 to c11 as varchar(40) and c12 to c149 as text. Only id,
// nome and c2 to c11 get values; the text columns stay null. This gives rows of 150 columns that
// are mostly empty.
bool makeData()
{
    if (!bench::recreateDatabase(kDb))
        return false;
    QSqlQuery q(Db::connection());
    QStringList cols = {"id int not null auto_increment primary key", "nome varchar(60)"};
    for (int c = 2; c < kColumns; ++c)
        cols << QString("c%1 %2").arg(c).arg(c < 12 ? "varchar(40)" : "text");
    if (!q.exec("create table wide (" + cols.join(", ") + ") row_format=dynamic")) {
        std::fprintf(stderr, "bench: %s\n", qPrintable(q.lastError().text()));
        return false;
    }
    const char* syllables[] = {"AB", "CA", "DO", "LU", "MA", "RI", "SE", "TO", "VI", "ZE"};
    // A linear congruential generator with a fixed seed, so every run builds the same names and
    // values. The shift drops the low 16 bits.
    quint32 seed = 7;
    auto rnd = [&seed]() { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (int batch = 0; batch < kRows / 1000; ++batch) {
        QStringList rows;
        for (int i = 0; i < 1000; ++i) {
            QString name;
            for (int s = 0; s < 4; ++s)
                name += syllables[rnd() % 10];
            // "null" for id lets auto_increment number the rows in insert order.
            QStringList v = {"null", "'" + name + "'"};
            for (int c = 2; c < 12; ++c)
                v << QString("'valor %1-%2'").arg(c).arg(rnd() % 100000);
            rows << "(" + v.join(",") + ")";
        }
        QStringList names = {"id", "nome"};
        for (int c = 2; c < 12; ++c)
            names << QString("c%1").arg(c);
        // One statement of 1000 rows per batch.
        if (!q.exec("insert into wide (" + names.join(",") + ") values " + rows.join(","))) {
            std::fprintf(stderr, "bench: %s\n", qPrintable(q.lastError().text()));
            return false;
        }
    }
    return true;
}

// The full select (index 1) is also the one used for the memory figures, the local filter and the
// grid.
const QStringList kQueries = {"select * from wide where nome like '%AB%' order by nome", "select * from wide"};

// Returns the smallest wall time in milliseconds over n calls of f.
double bestOf(int n, const std::function<void()>& f)
{
    double best = 1e18;
    for (int i = 0; i < n; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        best = qMin(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

double bareDriver(const QString& sql, int* rows)
{
    return bestOf(3, [&] {
        QSqlQuery q(Db::connection());
        // A scrollable query, so the driver holds the whole result in the client before the rows
        // are counted with next().
        q.setForwardOnly(false);
        q.prepare(sql);
        q.exec();
        int n = 0;
        while (q.next())
            ++n;
        *rows = n;
    });
}

// Times opening a Dataset on the statement and reports its record count, best of three.
double datasetOpen(const QString& sql, int* rows)
{
    return bestOf(3, [&] {
        Dataset ds;
        ds.setSql(sql);
        ds.open();
        *rows = ds.recordCount();
    });
}

// Runs the command-line client on each try in a new process. The password goes in MYSQL_PWD rather
// than on the command line, and the output goes to /dev/null, so only the client's reading of the
// rows is timed.
double cliQuick(const QString& sql)
{
    const ConnectionParams p = bench::server(kDb);
    return bestOf(3, [&] {
        QProcess pr;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("MYSQL_PWD", p.password);
        pr.setProcessEnvironment(env);
        pr.setStandardOutputFile("/dev/null");
        pr.start("mariadb", {"--quick", "-h", p.host, "-P", QString::number(p.port), "-u", p.user, kDb, "-e", sql});
        pr.waitForFinished(-1);
    });
}

// Run in a child process so that freed memory of one measurement does not hide the next.
int memoryChild(const QString& mode)
{
    Db::configure(bench::server(kDb));
    Db::open();
    // Gives freed heap back to the system so that the baseline RSS covers only what is still in
    // use.
    malloc_trim(0);
    const long before = rssKb();
    // Both objects are made in both modes, so the two children differ only in what is loaded.
    QSqlQuery bare(Db::connection());
    Dataset ds;
    if (mode == "bare") {
        bare.setForwardOnly(false);
        bare.prepare(kQueries[1]);
        bare.exec();
        // Moves to the first row; the driver holds the result from exec on.
        bare.next();
    } else {
        ds.setSql(kQueries[1]);
        ds.open();
    }
    // The only output of the child: the growth in kB, which memoryOf parses.
    std::printf("%ld\n", rssKb() - before);
    return 0;
}

// Runs this same executable with "--memory mode" and reads the single number it prints. Output
// that does not parse gives 0.
long memoryOf(const QString& mode)
{
    QProcess pr;
    pr.start(QCoreApplication::applicationFilePath(), {"--memory", mode});
    pr.waitForFinished(-1);
    return pr.readAllStandardOutput().trimmed().toLong();
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The child mode is checked before makeData, so a child measures the parent's database and
    // does not rebuild it.
    if (argc == 3 && QString(argv[1]) == "--memory")
        return memoryChild(argv[2]);

    if (!makeData())
        return 1;
    // Points the program's connection at the filled database, as the child also does through
    // Db::configure and Db::open.
    if (!bench::openDatabase(kDb))
        return 1;
    const char* names[] = {"like_order_by", "full_select"};
    for (int i = 0; i < kQueries.size(); ++i) {
        int bareRows = 0, dsRows = 0;
        const double bare = bareDriver(kQueries[i], &bareRows);
        const double ds = datasetOpen(kQueries[i], &dsRows);
        const double cli = cliQuick(kQueries[i]);
        std::printf("%s_rows: %d (dataset %d)\n", names[i], bareRows, dsRows);
        bench::figure(qPrintable(QString("%1_bare_driver").arg(names[i])), bare, "ms", "reference");
        bench::figure(qPrintable(QString("%1_dataset_open").arg(names[i])), ds, "ms", "reference");
        bench::figure(qPrintable(QString("%1_mariadb_quick").arg(names[i])), cli, "ms", "reference");
        // For example, a Dataset open of 130 ms against 100 ms for the bare driver gives 1.30x,
        // the limit.
        bench::ratio(qPrintable(QString("%1_dataset_vs_bare_driver").arg(names[i])), ds / bare, "<= 1.30x");
        bench::ratio(qPrintable(QString("%1_dataset_vs_mariadb_quick").arg(names[i])), ds / cli, "<= 1.30x");
    }

    const long bareKb = memoryOf("bare");
    const long dsKb = memoryOf("dataset");
    bench::figure("memory_bare_prepared_query", bareKb / 1024.0, "MB", "reference");
    bench::figure("memory_dataset_open", dsKb / 1024.0, "MB", "reference");
    // qMax keeps the division defined when the bare child reports 0 kB.
    bench::ratio("memory_dataset_vs_bare", double(dsKb) / qMax(1L, bareKb), "<= 1.50x");

    Dataset ds;
    ds.setSql(kQueries[1]);
    ds.open();
    QElapsedTimer cold;
    cold.start();
    // The first filter on the opened rows is timed alone, as the cold case.
    ds.setFilter(Dataset::likeFilter(ds, "nome", "ab"));
    bench::figure("local_filter_100k_first", cold.nsecsElapsed() / 1e6, "ms", "< 50 ms");
    const QStringList typed = {"abc", "ab", "a", "ma", "mad"};
    int t = 0;
    // t steps through `typed`, so the five runs apply "abc", "ab", "a", "ma" and "mad" in turn,
    // each one different from the filter before it.
    const double filter = bestOf(5, [&] { ds.setFilter(Dataset::likeFilter(ds, "nome", typed[t++ % typed.size()])); });
    bench::figure("local_filter_100k_next", filter, "ms", "< 50 ms");
    ds.clearFilter();
    DataGrid grid;
    QList<GridColumn> columns;
    // The grid shows the first 13 fields: id, nome and c2 to c12.
    for (int c = 0; c < 13; ++c)
        columns << GridColumn(ds.fieldName(c), ds.fieldName(c));
    grid.setColumns(columns);
    grid.setDataset(&ds);
    grid.resize(1200, 700);
    grid.show();
    QApplication::processEvents();
    double jump = 1e18;
    for (int i = 0; i < 3; ++i) {
        // Goes back to the first row and paints before each timing, so each of the three jumps
        // really crosses the whole result.
        ds.first();
        QApplication::processEvents();
        // repaint() paints now rather than waiting for the next event loop pass, so the timed span
        // includes the painting.
        grid.viewport()->repaint();
        QElapsedTimer t;
        t.start();
        ds.last();
        QApplication::processEvents();
        grid.viewport()->repaint();
        jump = qMin(jump, t.nsecsElapsed() / 1e6);
    }
    bench::figure("grid_jump_to_last_row_and_repaint", jump, "ms", "< 50 ms");

    // The same connection drops the database made by makeData.
    QSqlQuery(Db::connection()).exec("drop database " + kDb);
    return 0;
}
