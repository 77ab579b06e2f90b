// Every screen of the command list, the screens they open on a row (a trip's settlement, a card,
// a customer's kits) and every search dialog they open, on the demo data at scale 10000
// (1,000,000 customers): per screen the time until it is painted with its data, per search box
// the time from a keystroke to its rows painted (median and worst over a few filters), each beside
// `mariadb --quick` running the screen's main statement (the statement of its longest list).
// A screen added to the command list joins the run by itself; a screen or dialog opened only
// from another one is added to the lists below.
//
//   bench_screens [--keep] [--scale N] [--database NAME] [--only NAME] [--verbose]
//
// Reads the server from VENTORA_DB_HOST/PORT/USER/PASSWORD; loads its own database (several
// minutes at scale 10000) and drops it at the end; with --keep it keeps it, and a later run with
// --keep reuses it.
#include "BenchSupport.h"
#include "app/Commands.h"
#include "db/Database.h"
#include "db/Dataset.h"
#include "db/DatasetObserver.h"
#include "db/SqlHelpers.h"
#include "finance/TfrmInadiplencia.h"
#include "registry/TfmrPesquisaRota.h"
#include "registry/TfrmBuscaFornecedor.h"
#include "registry/TfrmBuscaProduto.h"
#include "registry/TfrmProcMunicipios.h"
#include "registry/TfrmkitCliente.h"
#include "registry/TfrmpesquisaVeiculos.h"
#include "registry/TfrmprocuraRepre.h"
#include "settings/TfrmComissaoParam.h"
#include "settings/TfrmPerfis.h"
#include "settlement/CollectionCard.h"
#include "settlement/SettlementTrip.h"
#include "settlement/TfrmPrestaContasDireto.h"
#include "settlement/TfrmPrestacaoDeContas.h"
#include "settlement/TfrmProcuraCliente.h"
#include "settlement/TfrmTrocaBuscaProduto.h"
#include "trips/TfrmLancBloco.h"
#include "trips/TfrmLancBlocoAvulso.h"
#include "trips/TfrmVendedorViagem.h"
#include "trips/TfrmfichasCobrar.h"
#include "trips/TfrmprocuraViagem.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

QString kDb = "ventora_bench_screens";
// More rows than this and a screen's statement returns more than a screenful.
const int kScreenful = 40;

// The statements the datasets ran since the last clear, as the observer saw them.
struct Seen {
    QPointer<Dataset> dataset;
    QString sql;
    QVariantHash params;
    qint64 ms;
    QStringList first;  // the statements that read its first rows
};
QList<Seen> seen;

double msSince(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

// Lets the screen lay out and paint what changed, as the user would see it.
void shown()
{
    for (int i = 0; i < 2; ++i)
        QCoreApplication::processEvents();
}

// The statement with its bound values written in, as the command-line client takes it.
QString literal(QString sql, const QVariantHash& params)
{
    QStringList names = params.keys();
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& name : names) {
        const QVariant v = params.value(name);
        QString text;
        if (v.isNull())
            text = "null";
        else if (v.typeId() == QMetaType::QDate)
            text = sqlDate(v.toDate());
        else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Double
                 || v.typeId() == QMetaType::UInt || v.typeId() == QMetaType::ULongLong)
            text = v.toString();
        else
            text = sqlText(v.toString());
        sql.replace(QRegularExpression(":" + QRegularExpression::escape(name) + "(?![A-Za-z0-9_])"), text);
    }
    return sql;
}

// The main statement among those seen: the one whose dataset holds the most rows (the slower on a tie).
struct Main {
    QString name, sql;
    int rows = -1;
    bool windowed = false;  // read by window: only the rows on screen come over the wire
    bool found() const { return rows >= 0; }
};
Main mainStatement()
{
    Main m;
    qint64 ms = -1;
    for (const Seen& s : seen) {
        if (!s.dataset || !s.dataset->isActive())
            continue;
        const int rows = s.dataset->recordCount();
        if (rows > m.rows || (rows == m.rows && s.ms > ms)) {
            m = {s.dataset->objectName(), literal(s.sql, s.params), rows, s.dataset->isWindowed()};
            ms = s.ms;
        }
    }
    return m;
}

double quick(const QString& sql, double appMs) { return bench::mariadbQuick(kDb, sql, appMs > 1000 ? 1 : 3); }

// What a screen's opening reported as failed (the first failure only).
QString failure;

struct Opened {
    QDialog* screen = nullptr;
    double ms = 0;
};

Opened open(const std::function<QDialog*()>& make)
{
    seen.clear();
    failure.clear();
    QElapsedTimer t;
    t.start();
    Opened o;
    o.screen = make();
    if (o.screen && failure.isEmpty()) {
        o.screen->show();
        shown();
    }
    o.ms = msSince(t);
    return o;
}

void closeScreen(QDialog* screen)
{
    if (!screen)
        return;
    screen->hide();
    delete screen;
    shown();
}

// One line a screen: time to painted, rows of its main statement, the client on that statement.
void reportOpen(const QString& label, const Opened& o)
{
    if (!o.screen || !failure.isEmpty()) {
        std::printf("open %s: FAILED TO OPEN after %.1f ms (%s)\n", qPrintable(label), o.ms,
                    qPrintable(failure.isEmpty() ? QStringLiteral("no screen") : failure));
        std::fflush(stdout);
        return;
    }
    const Main m = mainStatement();
    if (!m.found()) {
        std::printf("open %s: %.1f ms; no list (goal: < 200 ms)%s\n", qPrintable(label), o.ms, o.ms < 200 ? "" : " MISSED");
        std::fflush(stdout);
        return;
    }
    const double cli = quick(m.sql, o.ms);
    const double r = o.ms / cli;
    // A long list read by window shows a screenful long before the client has read every row; a
    // list read whole (or one the client reads within the budget anyway, however it is read) is
    // painted soon after the server gives its rows.
    QString goal;
    bool met = o.ms < 200;
    if (m.rows > kScreenful && m.windowed && cli > 200) {
        goal = ", read by window: < 0.10x";
        met = met && r < 0.1;
    } else if (m.rows > kScreenful) {
        goal = QString(", %1: < 2x + 5 = %2 ms").arg(m.windowed ? "read by window" : "read whole").arg(2 * cli + 5, 0, 'f', 1);
        met = met && o.ms < 2 * cli + 5;
    }
    std::printf("open %s: %.1f ms; %d rows of %s; mariadb --quick %.1f ms; %.2fx (goal: < 200 ms%s)%s\n",
                qPrintable(label), o.ms, m.rows, qPrintable(m.name), cli, r, qPrintable(goal), met ? "" : " MISSED");
    std::fflush(stdout);
}

// Waits until no list of the window is still searching (a long list's search is read in the
// background), then lets the rows be painted.
void searched(QWidget* window)
{
    const auto lists = window->findChildren<Dataset*>();
    const auto searching = [&lists] {
        return std::any_of(lists.cbegin(), lists.cend(), [](const Dataset* d) { return d->isSearching(); });
    };
    QElapsedTimer t;
    t.start();
    while (searching() && msSince(t) < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    shown();
}

// Types the filter's letters one at a time into a search box and times each keystroke until the
// rows are painted; the first keystroke's statement is run by the client beside it, and so are
// the statements that read the slowest keystroke's first rows. Then the same letters typed
// 60 ms apart without waiting for the rows, timed from the last letter to its rows painted.
void typeInto(const QString& label, QLineEdit* box, const QString& letters)
{
    box->setFocus();
    QList<double> times;
    QList<QList<Seen>> seenAt;  // the openings of each keystroke
    QString firstSql;
    int firstRows = 0;
    for (const QChar c : letters) {
        seen.clear();
        QElapsedTimer t;
        t.start();
        box->insert(QString(c));  // what a key press types
        searched(box->window());
        times << msSince(t);
        seenAt << seen;
        if (firstSql.isEmpty()) {
            const Main m = mainStatement();
            firstSql = m.sql;
            firstRows = m.rows;
        }
    }
    QList<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[sorted.size() / 2];
    const double worst = sorted.last();
    QStringList each;
    for (double ms : times)
        each << QString::number(ms, 'f', 1);
    if (firstSql.isEmpty()) {
        std::printf("search %s \"%s\": median %.1f ms, worst %.1f ms [%s]; no statement ran (goal: < 100 ms)%s\n",
                    qPrintable(label), qPrintable(letters), median, worst, qPrintable(each.join(' ')),
                    median < 100 ? "" : " MISSED");
    } else {
        const double cli = quick(firstSql, times.first());
        std::printf("search %s \"%s\": median %.1f ms, worst %.1f ms [%s]; first keystroke %d rows, mariadb --quick"
                    " %.1f ms, %.2fx (goal: < 100 ms)%s\n",
                    qPrintable(label), qPrintable(letters), median, worst, qPrintable(each.join(' ')), firstRows, cli,
                    times.first() / cli, median < 100 ? "" : " MISSED");
    }
    // Where the slowest keystroke goes: its slowest opening, and the statements that read that
    // opening's first rows on the server alone.
    const int slow = int(times.indexOf(worst));
    const auto opening = std::max_element(seenAt[slow].cbegin(), seenAt[slow].cend(),
                                          [](const Seen& a, const Seen& b) { return a.ms < b.ms; });
    QString where = QStringLiteral("no statement ran");
    if (opening != seenAt[slow].cend()) {
        QStringList alone;
        double server = 0;
        for (const QString& statement : opening->first) {
            const double ms = quick(literal(statement, opening->params), worst);
            server += ms;
            alone << QString::number(ms, 'f', 1);
        }
        where = QStringLiteral("%1 opened in %2 ms; its first rows' %3 statements on the server alone, mariadb --quick %4 ms [%5]")
                    .arg(opening->dataset ? opening->dataset->objectName() : QStringLiteral("?"))
                    .arg(opening->ms).arg(opening->first.size()).arg(server, 0, 'f', 1).arg(alone.join(' '));
    }
    std::printf("slowest %s \"%s\": %.1f ms; %s (goal: worst < 150 ms)%s\n", qPrintable(label),
                qPrintable(letters.left(slow + 1)), worst, qPrintable(where), worst < 150 ? "" : " MISSED");
    std::fflush(stdout);

    // Typed quickly: each letter pressed 60 ms after the one before, whatever the list is doing.
    // A letter pressed while the program was busy waits until it is free, as a queued key does;
    // the time runs from the moment the last one was pressed.
    box->clear();
    searched(box->window());
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < letters.size(); ++i) {
        while (msSince(t) < 60.0 * i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        box->insert(QString(letters[i]));
    }
    searched(box->window());
    const double last = msSince(t) - 60.0 * (letters.size() - 1);
    std::printf("typing %s \"%s\" 60 ms apart: %.1f ms from the last letter to its rows painted (goal: < 150 ms)%s\n",
                qPrintable(label), qPrintable(letters), last, last < 150 ? "" : " MISSED");
    std::fflush(stdout);
}

const QStringList kSearchBoxes = {"edtPesquisa", "edtBusca", "edtBuscaCliente", "Edit1"};

// Every search box of an open screen, typed into (those on a page not shown at opening too).
void searchBoxes(const QString& label, QDialog* screen)
{
    for (const QString& name : kSearchBoxes)
        for (QLineEdit* box : screen->findChildren<QLineEdit*>(name))
            if (box->isEnabled() && !box->isReadOnly())
                typeInto(label + " " + name, box, "MARIA");
}

// "Quantidade:" of the customers screen: from the keystroke until it shows the exact count of
// what the search found, read from the server beforehand.
void quantidade(QDialog* screen)
{
    auto* box = screen->findChild<QLineEdit*>("edtPesquisa");
    auto* label = screen->findChild<QLabel*>("lblQuantidade");
    if (!box || !label) {
        std::printf("quantidade: FAILED (no search box or count on the customers screen)\n");
        return;
    }
    box->setFocus();
    box->selectAll();
    seen.clear();
    box->insert("R");
    searched(screen);
    const Main r = mainStatement();
    QSqlQuery q(Db::connection());
    if (!r.found() || !q.exec("select count(*) from (" + r.sql + ") t") || !q.next()) {
        std::printf("quantidade: FAILED (count not read)\n");
        return;
    }
    const qint64 expected = q.value(0).toLongLong();
    seen.clear();
    box->insert("O");
    searched(screen);
    q.exec("select count(*) from (" + mainStatement().sql + ") t");
    const qint64 expectedRo = q.next() ? q.value(0).toLongLong() : -1;
    // Backspace takes the list back from "RO" to "R".
    QElapsedTimer t;
    t.start();
    box->backspace();
    qint64 shownCount = -1;
    while (msSince(t) < 60000) {
        QCoreApplication::processEvents();
        shownCount = label->text().remove(QRegularExpression("[^0-9]")).toLongLong();
        if (shownCount == expected)
            break;
    }
    const double ms = msSince(t);
    std::printf("quantidade: %.1f ms until \"%s\" (exact %lld for \"R\", %lld for \"RO\") (goal: exact within 500 ms)%s\n",
                ms, qPrintable(label->text()), expected, expectedRo,
                shownCount == expected && ms < 500 ? "" : " MISSED");
    std::fflush(stdout);
}

// A first local filter on one column of 100,000 rows, as the lists' search boxes filter them.
void localFilter()
{
    Dataset ds(nullptr, Db::connection());
    ds.setSql("select * from cadcliente order by codcli limit 100000");
    if (!ds.open()) {
        std::printf("local_filter: FAILED (%s)\n", qPrintable(ds.lastError()));
        return;
    }
    QList<double> times;
    for (const char* text : {"MARIA", "MARIA S", "SILVA"}) {
        QElapsedTimer t;
        t.start();
        ds.setFilter(Dataset::likeFilter(ds, "cliente", text));
        times << msSince(t);
    }
    std::printf("local_filter: first %.1f ms, then %.1f and %.1f ms on %d rows, %d shown (goal: first < 50 ms)%s\n",
                times[0], times[1], times[2], 100000, ds.recordCount(), times[0] < 50 ? "" : " MISSED");
    std::fflush(stdout);
}

// One value of the first row of a select (empty when none).
QVariant first(const QString& sql, int column = 0)
{
    QSqlQuery q(Db::connection());
    return q.exec(sql) && q.next() ? q.value(column) : QVariant();
}

}  // namespace

int main(int argc, char** argv)
{
    bench::Application app(argc, argv);

    const QStringList args = app.arguments();
    const bool keep = args.contains("--keep");
    const int scaleAt = int(args.indexOf("--scale"));
    const int scale = scaleAt > 0 ? args.value(scaleAt + 1).toInt() : 10000;
    const int databaseAt = int(args.indexOf("--database"));
    if (databaseAt > 0)
        kDb = args.value(databaseAt + 1);
    // --only NAME: the screens whose label starts with NAME, for a quick look at one of them.
    const int onlyAt = int(args.indexOf("--only"));
    const QString only = onlyAt > 0 ? args.value(onlyAt + 1) : QString();
    const auto wanted = [&only](const QString& label) { return only.isEmpty() || label.startsWith(only); };
    if (scale < 1) {
        std::fprintf(stderr, "bench: --scale takes a whole number from 1 up\n");
        return 1;
    }
    if (!bench::demoDatabase(kDb, scale, keep))
        return 1;
    bench::signInAsAdmin();
    std::printf("scale %d: %lld customers, %lld pad lines, %lld receivables\n", scale,
                first("select count(*) from cadcliente").toLongLong(), first("select count(*) from cadblocoitens").toLongLong(),
                first("select count(*) from contasreceber").toLongLong());

    // --verbose: each opening of a list on stderr, with its time.
    static bool verbose = args.contains("--verbose");
    DatasetObserver::set([](const Dataset& ds, const QString& sql, const QVariantHash& params, qint64 ms) {
        if (verbose)
            std::fprintf(stderr, "  %s %lld ms: %s\n", qPrintable(ds.objectName()), ms, qPrintable(sql.simplified().left(160)));
        seen.append({QPointer<Dataset>(const_cast<Dataset*>(&ds)), sql, params, ms, ds.firstRowStatements()});
    });
    Db::setErrorReporter([](const QString& message, const QString& detail) {
        if (failure.isEmpty())
            failure = message + (detail.isEmpty() ? QString() : " / " + detail.left(200));
    });
    // A screen that opens a dialog of its own while it opens would wait for an answer nobody gives.
    QTimer watchdog;
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            std::fprintf(stderr, "bench: closed a dialog nobody answers: %s\n", qPrintable(d->windowTitle()));
            d->reject();
        }
    });
    watchdog.start(3000);

    // Memory of the open customers screen, and its count, first, on a process that opened nothing else.
    if (wanted("customers_screen_memory")) {
        const long before = bench::residentKb();
        const Opened o = open([] { return Commands::find("OpClientes")->open(nullptr); });
        const long after = bench::residentKb();
        std::printf("customers_screen_memory: %.1f MB resident more once open (goal: < 100 MB)%s\n",
                    (after - before) / 1024.0, after - before < 100 * 1024 ? "" : " MISSED");
        std::fflush(stdout);
        if (o.screen && failure.isEmpty())
            quantidade(o.screen);
        closeScreen(o.screen);
    }
    if (wanted("local_filter"))
        localFilter();

    for (const Command& c : Commands::all()) {
        if (!c.open || !wanted(c.name))
            continue;
        const QString label = c.name;
        const Opened o = open([&] { return c.open(nullptr); });
        reportOpen(label, o);
        if (o.screen && failure.isEmpty())
            searchBoxes(label, o.screen);
        closeScreen(o.screen);
    }

    // The screens opened on a row of another one, each on a demo row.
    const QVariant tripBack = first("select max(codlote) from cadlote where dtchegada < current_date");
    const QVariant tripOnRoad = first("select max(codlote) from cadlote where dtchegada >= current_date");
    const QVariant route = first("select codrota from cadlote where codlote = " + tripOnRoad.toString());
    const QVariant chief = first("select CodFunc from cadlote where codlote = " + tripOnRoad.toString());
    const QVariant debtor = first("select codcli from contasreceber where dtquitacao is null and codcli > 0"
                                  " and dtvencimento < current_date order by codrec limit 1");
    const QVariant kitCustomer = first("select codcli from clientekit where codcli > 0 order by codclientekit limit 1");
    QSqlQuery card(Db::connection());
    card.exec("select k.codbloco, k.codcli, k.codrepresentante, k.CodLote, k.numficha, c.cliente from clientekit k"
              " join cadcliente c on c.codcli = k.codcli where k.status = 'A' order by k.codclientekit limit 1");
    CollectionCard collection;
    if (card.next())
        collection = {card.value(0).toInt(), card.value(1).toInt(), card.value(2).toInt(), card.value(3).toInt(),
                      card.value(4).toInt(), card.value(5).toString()};
    QSqlQuery trip(Db::connection());
    trip.exec("select l.codlote, l.CodFunc, l.codrota, l.lote, r.Descricao, l.placa, l.dtsaida, l.dtchegada from cadlote l"
              " left join cadrotavenda r on r.CodRotaVenda = l.codrota where l.codlote = " + tripBack.toString());
    SettlementTrip settlement;
    if (trip.next()) {
        settlement.codlote = trip.value(0).toInt();
        settlement.codfunc = trip.value(1).toInt();
        settlement.codrota = trip.value(2).toInt();
        settlement.lote = trip.value(3).toString();
        settlement.rota = trip.value(4).toString();
        settlement.placa = trip.value(5).toString();
        settlement.dtsaida = trip.value(6).toDate();
        settlement.dtchegada = trip.value(7).toDate();
    }
    const QString padToLink = first("select min(codbloco) from cadbloco where ifnull(codcli, 0) = 0"
                                     " and codlote = " + tripBack.toString()).toString();
    const QString sellerOfPad = first("select min(codfunc) from cadlotevendedor where codlote = " + tripBack.toString()).toString();

    const struct {
        const char* label;
        std::function<QDialog*()> make;
    } opened[] = {
        {"TfrmPrestaContasDireto (trip back)", [&] { return new TfrmPrestaContasDireto(settlement); }},
        {"TfrmPrestacaoDeContas (card)", [&] { return new TfrmPrestacaoDeContas(collection); }},
        {"TfrmfichasCobrar (trip on the road)", [&] { return new TfrmfichasCobrar(tripOnRoad.toInt(), route.toInt(), {}); }},
        {"TfrmLancBloco", [] { return new TfrmLancBloco; }},
        {"TfrmLancBlocoAvulso (trip on the road)", [&] { return new TfrmLancBlocoAvulso(tripOnRoad.toInt()); }},
        {"TfrmVendedorViagem (trip on the road)", [&] { return new TfrmVendedorViagem(tripOnRoad.toInt(), chief.toInt(), {}); }},
        {"TfrmkitCliente (customer with kits)",
         [&] {
             return new TfrmkitCliente(kitCustomer, first("select cliente from cadcliente where codcli = " + kitCustomer.toString()).toString(),
                                       first("select cpf from cadcliente where codcli = " + kitCustomer.toString()).toString());
         }},
        {"TfrmInadiplencia (customer in arrears)", [&] { return new TfrmInadiplencia(debtor); }},
        {"TfrmComissaoParam", [] { return new TfrmComissaoParam; }},
        {"TfrmPerfis", [] { return new TfrmPerfis; }},
        // search dialogs
        {"TfrmprocuraViagem", [] { return new TfrmprocuraViagem; }},
        {"TfrmProcuraCliente (pad of the trip back)", [&] { return new TfrmProcuraCliente(PadToLink{padToLink, sellerOfPad, {}}); }},
        {"TfrmBuscaProduto", [] { return new TfrmBuscaProduto; }},
        {"TfrmTrocaBuscaProduto", [] { return new TfrmTrocaBuscaProduto; }},
        {"TfrmBuscaFornecedor", [] { return new TfrmBuscaFornecedor; }},
        {"TfrmprocuraRepre", [] { return new TfrmprocuraRepre; }},
        {"TfrmProcMunicipios", [] { return new TfrmProcMunicipios; }},
        {"TfrmpesquisaVeiculos", [] { return new TfrmpesquisaVeiculos; }},
        {"TfmrPesquisaRota", [] { return new TfmrPesquisaRota; }},
    };
    for (const auto& s : opened) {
        if (!wanted(QString::fromLatin1(s.label)))
            continue;
        const Opened o = open(s.make);
        reportOpen(QString::fromLatin1(s.label), o);
        if (o.screen && failure.isEmpty())
            searchBoxes(QString::fromLatin1(s.label).section(' ', 0, 0), o.screen);
        closeScreen(o.screen);
    }

    DatasetObserver::set({});
    if (!keep)
        QSqlQuery(Db::connection()).exec("drop database " + kDb);
    return 0;
}
