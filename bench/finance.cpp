// The receivables, defaulters and sales screens on 1,000,000 receivables (about one in ten
// open, spread over most of the 100,000 customers) and 1,250 trips over three years of 400 sales
// pads each (500,000 pads, ten sellers a trip) with 5,000,000 pad lines: how long each screen
// takes to open and show its list, beside `mariadb --quick` running the same statements. The
// sales screens' default period (the last 120 days) holds about 55,000 pads of 137 trips. Reads
// the server from VENTORA_DB_HOST/PORT/USER/PASSWORD; builds its own database and drops it (with
// --keep it keeps it, and a later run with --keep reuses it).
#include "BenchSupport.h"
#include "db/Database.h"
#include "db/Dataset.h"
#include "db/Schema.h"
#include "finance/TfrmBaixaContasReceber.h"
#include "finance/TfrmClientesInadiplentes.h"
#include "finance/TfrmRelRotas.h"
#include "finance/TfrmVendaRepresentante.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

const QString kDb = "ventora_bench_finance";
const int kCustomers = 100000;
const int kReceivables = 1000000;
const int kTrips = 1250;
const int kPadsPerTrip = 400;
const int kPads = kTrips * kPadsPerTrip;
const int kLinesPerPad = 10;
const int kDays = 1095;

bool exec(QSqlQuery& q, const QString& sql)
{
    if (q.exec(sql))
        return true;
    std::fprintf(stderr, "bench: %s\n%s\n", qPrintable(q.lastError().text()), qPrintable(sql.left(200)));
    return false;
}

double msSince(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

// The big tables are filled without their secondary indexes, which the schema upgrade then adds
// back (one sorted build per index instead of keeping each in order row by row).
bool dropSecondaryIndexes(QSqlQuery& q, const QString& table)
{
    if (!exec(q, "select distinct index_name from information_schema.statistics where table_schema = database()"
                 " and table_name = '" + table + "' and index_name <> 'PRIMARY'"))
        return false;
    QStringList drops;
    while (q.next())
        drops << "drop index `" + q.value(0).toString() + "`";
    return drops.isEmpty() || exec(q, "alter table " + table + " " + drops.join(", "));
}

bool makeData(bool reuse)
{
    QString error;
    if (reuse) {
        Db::configure(bench::server(kDb));
        if (Db::open(&error)) {
            QSqlDatabase db = Db::connection();
            QSqlQuery q(db);
            // A kept database gets the indexes added since it was made, as an upgrade would.
            if (q.exec("select count(*) from cadblocoitens") && q.next() && q.value(0).toInt() == kPads * kLinesPerPad
                && q.exec("select count(*) from contasreceber") && q.next() && q.value(0).toInt() == kReceivables)
                return Schema::upgrade(db, nullptr, &error)
                    || (std::fprintf(stderr, "bench: %s\n", qPrintable(error)), false);
        }
    }
    if (!bench::recreateWithSchema(kDb))
        return false;
    QSqlDatabase db = Db::connection();
    QSqlQuery q(db);
    for (const char* table : {"cadbloco", "cadblocoitens", "contasreceber"})
        if (!dropSecondaryIndexes(q, table))
            return false;
    QElapsedTimer step;
    step.start();
    // Rows come from the server's sequence tables: up to a million rows in one statement each.
    const QString cidades = "elt(1 + seq % 7, 'FORTALEZA', 'JUAZEIRO DO NORTE', 'CAUCAIA', 'NATAL', 'JOAO PESSOA',"
                            " 'RECIFE', 'TERESINA')";
    // Trip t leaves (kTrips - t) * kDays / kTrips days ago: the last one today.
    const QString saida = QString("current_date - interval ((%1 - t) * %2 div %1) day").arg(kTrips).arg(kDays);
    bool ok = exec(q, "insert into cadfunc (nome, Apelido, codfilial) select concat('VENDEDOR ', seq),"
                      " if(seq % 4 = 0, '', concat('APELIDO ', seq)), 1 from seq_1_to_300")
        && exec(q, "insert into cadrotavenda (Descricao, CodVendedor, Ativo, codfilial) select concat('ROTA ', seq),"
                   " 1 + seq % 30, 'S', 1 from seq_1_to_100")
        && exec(q, QString("insert into cadcliente (cliente, cpf, rg, cidade, codmunicipio, codfilial) select"
                           " concat(elt(1 + seq % 6, 'MARIA ', 'JOSE ', 'ANA ', 'JOAO ', 'FRANCISCA ', 'PAULO '), seq),"
                           " lpad(seq, 11, '0'), seq * 7, %1, 2300000 + seq % 7, 1 from seq_1_to_%2")
                       .arg(cidades)
                       .arg(kCustomers))
        && exec(q, QString("insert into cadlote (codlote, lote, codrota, CodFunc, codchefe, dtsaida, dtchegada, qtkits,"
                           " codfilial) select t, concat('ROTA ', 1 + t % 100), 1 + t % 100, 1 + t % 30, 1 + t % 30, %1,"
                           " %1 + interval 20 day, %2, 1 from (select seq t from seq_1_to_%3) s")
                       .arg(saida)
                       .arg(kPadsPerTrip)
                       .arg(kTrips))
        // Each pad leaves and returns with its trip, on the trip's route, with one of its ten sellers.
        && exec(q, QString("insert into cadbloco (codlote, codviagem, codkit, numficha, codrota, codfunc, codfuncchefe,"
                           " codcli, dtsaida, dtvolta, qtkits, vlkits, totalkit, vltotal, vlvendido, vlrecebido,"
                           " vldevolucao, diastrabalhados, vldiaria) select t, t, 1 + seq % 5, 1 + seq % %1,"
                           " 1 + t % 100, 1 + (t * 10 + seq % 10) % 300, 1 + t % 30, 1 + seq % %2, %3,"
                           " %3 + interval 20 day, 1, 600, 600, 100 + seq % 500, 100 + seq % 500, 50 + seq % 200,"
                           " 20 + seq % 50, 20, 35 from (select seq, 1 + (seq - 1) div %1 t from seq_1_to_%4) s")
                       .arg(kPadsPerTrip)
                       .arg(kCustomers)
                       .arg(saida)
                       .arg(kPads));
    // The pads' lines, a million at a time.
    const int lines = kPads * kLinesPerPad;
    for (int from = 1; ok && from <= lines; from += 1000000)
        ok = exec(q, QString("insert into cadblocoitens (codbloco, codlote, codprod, qt, punit, vlliq, codcli, codfunc,"
                             " numficha, qtvendido, vlvendido) select b, 1 + (b - 1) div %1, 1 + seq % %2, 2, 30, 60,"
                             " 1 + b % %3, 1 + ((1 + (b - 1) div %1) * 10 + b % 10) % 300, 1 + b % %1, 1, 30 from"
                             " (select seq, 1 + (seq - 1) div %2 b from seq_%4_to_%5) s")
                         .arg(kPadsPerTrip)
                         .arg(kLinesPerPad)
                         .arg(kCustomers)
                         .arg(from)
                         .arg(std::min(from + 999999, lines)));
    // About one receivable in ten still open, picked at random, so most customers owe something.
    ok = ok
        && exec(q, QString("insert into contasreceber (codcli, codfunc, codchefe, CodLote, codbloco, vlliq, vltotal,"
                           " dtfaturamento, dtvencimento, dtquitacao, CodFilial) select 1 + seq % %1, 1 + seq % 300,"
                           " 1 + seq % 30, 1 + seq div 800, 1 + seq div 2, 10 + seq % 400 + 0.25, 10 + seq % 400,"
                           " current_date - interval (seq % 900) day, current_date - interval (seq % 900) day + interval 30 day,"
                           " if(crc32(seq) % 10 = 0, null, current_date - interval (seq % 900) day + interval 35 day), 1"
                           " from seq_1_to_%2")
                       .arg(kCustomers)
                       .arg(kReceivables));
    if (!ok)
        return false;
    std::printf("rows inserted in %.1f s\n", step.nsecsElapsed() / 1e9);
    step.restart();
    QStringList added;
    if (!Schema::upgrade(db, &added, &error)) {
        std::fprintf(stderr, "bench: %s\n", qPrintable(error));
        return false;
    }
    std::printf("%d indexes added by the schema upgrade in %.1f s\n", int(added.size()), step.nsecsElapsed() / 1e9);
    return exec(q, "analyze table cadcliente, cadlote, cadbloco, cadblocoitens, contasreceber, cadfunc, cadrotavenda");
}


double bestOf(int n, const std::function<double()>& run)
{
    double best = 1e18;
    for (int i = 0; i < n; ++i)
        best = std::min(best, run());
    return best;
}

double cliQuick(const QString& sql) { return bench::mariadbQuick(kDb, sql); }

void shown()
{
    for (int i = 0; i < 2; ++i)
        QCoreApplication::processEvents();
}

// Opens the screen, shows it and lets it paint; the figure is the best of three. The reference
// runs every statement the screen opened (the defaulters' city list too) one after the other.
void measure(const char* name, const std::function<QWidget*()>& make)
{
    QStringList statements;
    int rows = 0;
    const double open = bestOf(3, [&] {
        QElapsedTimer t;
        t.start();
        QWidget* screen = make();
        screen->show();
        shown();
        const double ms = msSince(t);
        statements.clear();
        for (Dataset* ds : screen->findChildren<Dataset*>())
            if (ds->isActive())
                statements << ds->sqlText();
        rows = screen->findChild<Dataset*>("qryLista")->recordCount();
        delete screen;
        shown();
        return ms;
    });
    double cli = 0;
    for (const QString& sql : statements)
        cli += cliQuick(sql);
    std::printf("%s_rows: %d\n", name, rows);
    bench::figure(QString("open_%1").arg(name), open, "ms", "< 1000 ms");
    bench::figure(QString("open_%1_mariadb_quick").arg(name), cli, "ms", "reference");
    bench::ratio(QString("open_%1_vs_mariadb_quick").arg(name), open / cli, "reference");
}

}  // namespace

int main(int argc, char** argv)
{
    bench::Application app(argc, argv);

    QElapsedTimer fill;
    fill.start();
    const bool keep = app.arguments().contains("--keep");
    if (!makeData(keep))
        return 1;
    bench::signInAsAdmin();
    std::printf("receivables: %d, trips: %d, pads: %d, pad lines: %d (data made in %.1f s)\n", kReceivables, kTrips, kPads,
                kPads * kLinesPerPad, fill.nsecsElapsed() / 1e9);

    QFile load("/proc/loadavg");
    if (load.open(QIODevice::ReadOnly))
        std::printf("load average: %s", load.readLine().constData());
    measure("receivables", [] { return new TfrmBaixaContasReceber; });
    measure("defaulters", [] { return new TfrmClientesInadiplentes; });
    measure("sales_by_route", [] { return new TfrmRelRotas; });
    measure("sales_by_seller", [] { return new TfrmVendaRepresentante; });

    if (!keep)
        QSqlQuery(Db::connection()).exec("drop database " + kDb);
    return 0;
}
