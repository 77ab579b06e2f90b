// Where a screen's opening goes: opens one screen a few times on an already loaded database and
// prints the median time until it is painted, beside the sum of its datasets' openings, then each
// dataset opening of the last run (statement, rows, milliseconds), slowest first.
//
//   bench_opening --database NAME [--runs N] [--all] SCREEN...
//
// SCREEN is a command of the command list ("OpVendas") or "settlement" (the settlement of the last
// trip that came back). The database is only read; it is never created, loaded or dropped here.
#include "BenchSupport.h"
#include "app/Commands.h"
#include "db/Database.h"
#include "db/Dataset.h"
#include "db/DatasetObserver.h"
#include "settlement/SettlementTrip.h"
#include "settlement/TfrmPrestaContasDireto.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

struct Seen {
    QPointer<Dataset> dataset;
    QString name, sql;
    QVariantHash params;
    int rows;
    qint64 ms;
};
QList<Seen> seen;

// The same statement run by the driver alone, every value of every row read once (best of 3).
double driverMs(const Seen& s)
{
    double best = 1e18;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        QSqlQuery q(Db::connection());
        q.setForwardOnly(true);
        q.prepare(s.sql);
        for (auto it = s.params.begin(); it != s.params.end(); ++it)
            q.bindValue(it.key().startsWith(':') ? it.key() : ":" + it.key(), it.value());
        if (!q.exec())
            return -1;
        while (q.next())
            for (int c = 0, n = q.record().count(); c < n; ++c)
                q.value(c);
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

SettlementTrip tripBack()
{
    SettlementTrip t;
    QSqlQuery q(Db::connection());
    q.exec("select l.codlote, l.CodFunc, l.codrota, l.lote, r.Descricao, l.placa, l.dtsaida, l.dtchegada from cadlote l"
           " left join cadrotavenda r on r.CodRotaVenda = l.codrota where l.codlote ="
           " (select max(codlote) from cadlote where dtchegada < current_date)");
    if (q.next()) {
        t.codlote = q.value(0).toInt();
        t.codfunc = q.value(1).toInt();
        t.codrota = q.value(2).toInt();
        t.lote = q.value(3).toString();
        t.rota = q.value(4).toString();
        t.placa = q.value(5).toString();
        t.dtsaida = q.value(6).toDate();
        t.dtchegada = q.value(7).toDate();
    }
    return t;
}

}  // namespace

int main(int argc, char** argv)
{
    bench::Application app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString database;
    int runs = 5;
    bool all = false;
    QStringList screens;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == "--database")
            database = args.value(++i);
        else if (args[i] == "--runs")
            runs = std::max(1, args.value(++i).toInt());
        else if (args[i] == "--all")
            all = true;
        else
            screens << args[i];
    }
    if (database.isEmpty() || screens.isEmpty()) {
        std::fprintf(stderr, "usage: bench_opening --database NAME [--runs N] [--all] SCREEN...\n");
        return 1;
    }
    if (!bench::openDatabase(database))
        return 1;
    bench::signInAsAdmin();
    DatasetObserver::set([](const Dataset& ds, const QString& sql, const QVariantHash& params, qint64 ms) {
        seen.append({QPointer<Dataset>(const_cast<Dataset*>(&ds)), ds.objectName(), sql, params, -1, ms});
    });

    const SettlementTrip trip = tripBack();
    for (const QString& name : screens) {
        std::function<QDialog*()> make;
        if (name == "settlement")
            make = [&] { return new TfrmPrestaContasDireto(trip); };
        else if (const Command* c = Commands::find(name); c && c->open)
            make = [c] { return c->open(nullptr); };
        else {
            std::fprintf(stderr, "bench: no screen %s\n", qPrintable(name));
            continue;
        }
        QList<double> times;
        QStringList inEach;
        for (int r = 0; r < runs; ++r) {
            seen.clear();
            QElapsedTimer t;
            t.start();
            QDialog* screen = make();
            screen->show();
            for (int i = 0; i < 2; ++i)
                QCoreApplication::processEvents();
            times << t.nsecsElapsed() / 1e6;
            for (Seen& s : seen)
                s.rows = s.dataset && s.dataset->isActive() ? s.dataset->recordCount() : -1;
            qint64 inDatasets = 0;
            for (const Seen& s : seen)
                inDatasets += s.ms;
            inEach << QString::number(inDatasets);
            screen->hide();
            delete screen;
            QCoreApplication::processEvents();
        }
        QList<double> sorted = times;
        std::sort(sorted.begin(), sorted.end());
        QStringList each;
        for (double ms : times)
            each << QString::number(ms, 'f', 1);
        std::printf("open %s: median %.1f ms [%s]; in dataset openings [%s] ms; %lld openings a run\n",
                    qPrintable(name), sorted[sorted.size() / 2], qPrintable(each.join(' ')), qPrintable(inEach.join(' ')),
                    qlonglong(seen.size()));
        std::sort(seen.begin(), seen.end(), [](const Seen& a, const Seen& b) { return a.ms > b.ms; });
        for (const Seen& s : seen) {
            if (!all && s.ms < 2)
                break;
            std::printf("  %5lld ms (driver alone %.1f ms) %7d rows %s: %s\n", s.ms, driverMs(s), s.rows, qPrintable(s.name),
                        qPrintable(s.sql.simplified().left(all ? 400 : 200)));
        }
        std::fflush(stdout);
    }
    DatasetObserver::set({});
    return 0;
}
