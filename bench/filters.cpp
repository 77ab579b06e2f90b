// Local filters on an already loaded demo database (read only): the first and later filters on one
// column of 100,000 rows read whole, and each keystroke of "MARIA" typed into the damage entry
// screen's search box (100,000 products read by window, refreshed and filtered at each keystroke).
//
//   bench_filters [--database NAME] [--rounds N] [--filter | --search] [--raw]
//
// --filter and --search run one part only; --raw first times the driver alone reading the
// products' keys and descriptions (the column a search re-reads at each keystroke).
//
// Reads the server from VENTORA_DB_HOST/PORT/USER/PASSWORD; the database must hold the demo data
// (bench_screens --keep loads it).
#include "BenchSupport.h"
#include "db/Dataset.h"
#include "trips/TfrmLancarAvaria.h"

#include <QLineEdit>
#include <algorithm>

namespace {

double msSince(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

QString joined(const QList<double>& times)
{
    QStringList each;
    for (double ms : times)
        each << QString::number(ms, 'f', 1);
    return each.join(' ');
}

void localFilter()
{
    Dataset ds(nullptr, Db::connection());
    ds.setSql("select * from cadcliente order by codcli limit 100000");
    QElapsedTimer open;
    open.start();
    if (!ds.open()) {
        std::printf("local_filter: FAILED (%s)\n", qPrintable(ds.lastError()));
        return;
    }
    const double openMs = msSince(open);
    QList<double> times;
    for (const char* text : {"MARIA", "MARIA S", "SILVA", "%A_I%"}) {
        QElapsedTimer t;
        t.start();
        ds.setFilter(Dataset::likeFilter(ds, "cliente", text));
        times << msSince(t);
    }
    std::printf("local_filter: open %.1f ms; filters [%s] ms, %d shown (goal: first < 50 ms)%s\n", openMs,
                qPrintable(joined(times)), ds.recordCount(), times[0] < 50 ? "" : " MISSED");
    std::fflush(stdout);
}

void damageSearch()
{
    QElapsedTimer open;
    open.start();
    auto* screen = new TfrmLancarAvaria;
    screen->show();
    QCoreApplication::processEvents();
    const double openMs = msSince(open);
    auto* box = screen->findChild<QLineEdit*>("edtBusca");
    box->setFocus();
    QList<double> times;
    for (const QChar c : QStringLiteral("MARIA")) {
        QElapsedTimer t;
        t.start();
        box->insert(QString(c));
        for (int i = 0; i < 2; ++i)
            QCoreApplication::processEvents();
        times << msSince(t);
    }
    QList<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    std::printf("damage_search: open %.1f ms; median %.1f ms, worst %.1f ms [%s] (goal: < 100 ms)%s\n", openMs,
                sorted[sorted.size() / 2], sorted.last(), qPrintable(joined(times)),
                sorted[sorted.size() / 2] < 100 ? "" : " MISSED");
    std::fflush(stdout);
    delete screen;
}

// The damage screen's keystroke taken apart: the list re-read, then filtered.
void damageBreakdown()
{
    Dataset ds(nullptr, Db::connection());
    ds.setSql(QStringList{"select codprod,descricao,qtestoque from cadprod", "order by descricao"});
    ds.open();
    QList<double> refresh, filter;
    QString typed;
    for (const QChar c : QStringLiteral("MARIA")) {
        typed += c;
        QElapsedTimer t;
        t.start();
        ds.refresh();
        refresh << msSince(t);
        t.restart();
        ds.setFilter(Dataset::likeFilter(ds, "descricao", typed));
        filter << msSince(t);
    }
    std::printf("damage_breakdown: refresh [%s] ms, filter [%s] ms, %d shown\n", qPrintable(joined(refresh)),
                qPrintable(joined(filter)), ds.recordCount());
    std::fflush(stdout);
}

void rawColumn()
{
    for (bool prepared : {true, false}) {
        QElapsedTimer t;
        t.start();
        QSqlQuery q(Db::connection());
        q.setForwardOnly(true);
        if (prepared) {
            q.prepare("select codprod, descricao from cadprod");
            q.exec();
        } else {
            q.exec("select codprod, descricao from cadprod");
        }
        const double execMs = msSince(t);
        int n = 0;
        while (q.next()) {
            q.value(0);
            q.value(1);
            ++n;
        }
        std::printf("raw_column %s: exec %.1f ms, all %.1f ms, %d rows\n", prepared ? "prepared" : "text", execMs, msSince(t), n);
    }
    QElapsedTimer t;
    t.start();
    QSqlQuery q(Db::connection());
    q.setForwardOnly(true);
    q.prepare("select codprod from cadprod order by descricao");
    q.exec();
    int n = 0;
    while (q.next()) {
        q.value(0);
        ++n;
    }
    std::printf("raw_keys: %.1f ms, %d rows\n", msSince(t), n);
}

}  // namespace

int main(int argc, char** argv)
{
    bench::Application app(argc, argv);
    const QStringList args = app.arguments();
    const int databaseAt = int(args.indexOf("--database"));
    const QString database = databaseAt > 0 ? args.value(databaseAt + 1) : QStringLiteral("big");
    const int roundsAt = int(args.indexOf("--rounds"));
    const int rounds = roundsAt > 0 ? qMax(1, args.value(roundsAt + 1).toInt()) : 1;
    if (!bench::openDatabase(database))
        return 1;
    bench::signInAsAdmin();
    const bool onlyFilter = args.contains("--filter"), onlySearch = args.contains("--search");
    if (args.contains("--raw"))
        rawColumn();
    for (int r = 0; r < rounds; ++r) {
        if (!onlySearch)
            localFilter();
        if (!onlyFilter) {
            damageBreakdown();
            damageSearch();
        }
    }
    return 0;
}
