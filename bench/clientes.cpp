// The customer registry on 100,000 customers of one branch (--scale 10000: 1,000,000): opening
// the screen, one keystroke's search for each filter (first rows painted, then the exact count),
// each beside `mariadb --quick` running the same statement, the memory of the open screen, and
// opening a customer from the list. Reads the server from VENTORA_DB_HOST/PORT/USER/PASSWORD;
// builds its own database and drops it (with --keep it keeps it, and a later run with --keep
// reuses it).
#include "BenchSupport.h"
#include "db/Database.h"
#include "db/Dataset.h"
#include "db/DemoData.h"
#include "db/Schema.h"
#include "registry/TfrmCadClientes.h"
#include "ui/DbWidgets.h"
#include "ui/Messages.h"

#include <QLabel>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

QString kDb = "ventora_bench_clientes";
int kScale = 1000;  // 100 customers a step
int kCliRuns = 3;   // the command-line client reads a million rows in tens of seconds: once then

long rssKb()
{
    QFile f("/proc/self/statm");
    f.open(QIODevice::ReadOnly);
    return f.readAll().split(' ').value(1).toLong() * 4;
}

bool makeData(bool reuse)
{
    QString error;
    if (reuse) {
        Db::configure(bench::server(kDb));
        if (Db::open(&error)) {
            QSqlQuery q(Db::connection());
            if (q.exec("select count(*) from cadcliente") && q.next() && q.value(0).toInt() == 100 * kScale)
                return true;
        }
    }
    if (!bench::recreateDatabase(kDb))
        return false;
    QSqlDatabase db = Db::connection();
    Schema::SeedOptions seed;
    seed.adminPassword = "bench";
    seed.picturesFolder = "/tmp/";
    if (!Schema::apply(db, &error) || !Schema::seed(db, seed, &error) || !DemoData::fill(db, kScale, &error)) {
        std::fprintf(stderr, "bench: %s\n", qPrintable(error));
        return false;
    }
    // The demo leaves these empty; every filter should have something to find.
    QSqlQuery q(db);
    if (!q.exec("update cadcliente set rg = codcli * 7919 % 9000000 + 1000000,"
                " ie = codcli * 104729 % 900000000 + 100000000,"
                " fantasia = if(codcli % 5 = 0, concat('LOJA ', substring_index(cliente, ' ', 1)), null),"
                " tel2 = if(codcli % 3 = 0, concat('(85) 3', lpad(codcli % 10000, 4, '0'), '-', lpad(codcli % 7777, 4, '0')), null)")) {
        std::fprintf(stderr, "bench: %s\n", qPrintable(q.lastError().text()));
        return false;
    }
    q.exec("analyze table cadcliente");
    return true;
}

double msSince(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

double bestOf(int n, const std::function<double()>& run)
{
    double best = 1e18;
    for (int i = 0; i < n; ++i)
        best = std::min(best, run());
    return best;
}

double cliQuick(const QString& sql) { return bench::mariadbQuick(kDb, sql, kCliRuns); }

// Lets the screen lay out and paint what changed, as the user would see it.
void shown()
{
    for (int i = 0; i < 2; ++i)
        QCoreApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv)
{
    bench::Application app(argc, argv);

    QElapsedTimer fill;
    fill.start();
    const bool keep = app.arguments().contains("--keep");
    const int scaleAt = int(app.arguments().indexOf("--scale"));
    if (scaleAt > 0 && scaleAt + 1 < app.arguments().size()) {
        kScale = qMax(1, app.arguments().at(scaleAt + 1).toInt());
        kDb += QString("_%1").arg(kScale);
    }
    if (kScale > 1000)
        kCliRuns = 1;
    if (!makeData(keep))
        return 1;
    bench::signInAsAdmin();
    const int customers = QSqlQuery(Db::connection()).exec("select 1") ? 100 * kScale : 0;
    std::printf("customers: %d (data made in %.1f s)\n", customers, fill.nsecsElapsed() / 1e9);

    // Opening the screen: creation (the seller filter list and the first search) and first paint,
    // then the count of the list.
    QString firstStatement;
    double openCount = 0;
    const double openScreen = bestOf(3, [&] {
        QElapsedTimer t;
        t.start();
        auto* screen = new TfrmCadClientes;
        screen->show();
        shown();
        const double ms = msSince(t);
        Dataset* list = screen->findChild<Dataset*>("qryPesquisa");
        while (list->isCounting())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        openCount = msSince(t);
        firstStatement = list->sqlText();
        delete screen;
        shown();
        return ms;
    });
    const double openCli = cliQuick(firstStatement);
    bench::figure("open_screen", openScreen, "ms", "< 200 ms");
    bench::figure("open_screen_count", openCount, "ms", "< 500 ms");
    bench::figure("open_screen_mariadb_quick", openCli, "ms", "reference");
    bench::ratio("open_screen_vs_mariadb_quick", openScreen / openCli, "< 0.10x");

    // Memory of the open screen with the longest list of the name search.
    const long before = rssKb();
    auto* screen = new TfrmCadClientes;
    screen->show();
    shown();
    auto* filters = screen->findChild<DbRadioGroup*>("rgFiltros");
    auto* search = screen->findChild<QLineEdit*>("edtPesquisa");
    Dataset* list = screen->findChild<Dataset*>("qryPesquisa");
    auto* quantity = screen->findChild<QLabel*>("lblQuantidade");
    filters->choose(TfrmCadClientes::Cliente);
    search->insert("R");
    shown();
    while (list->isCounting())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    for (int i = 1; i <= 20; ++i) {  // scrolled through
        list->moveTo(list->recordCount() * i / 21);
        shown();
    }
    bench::figure("memory_open_screen", (rssKb() - before) / 1024.0, "MB", "< 100 MB");
    std::printf("memory_process: %.1f MB\n", rssKb() / 1024.0);
    QList<double> firstRows, counts;
    // One first keystroke a filter: the longest list the user waits for while typing.
    const struct {
        const char* name;
        TfrmCadClientes::Filtro filter;
        char key;
    } keystrokes[] = {
        {"cliente", TfrmCadClientes::Cliente, 'M'},   {"cpf", TfrmCadClientes::CPF, '1'},
        {"rg", TfrmCadClientes::RG, '1'},             {"cod_interno", TfrmCadClientes::CodInterno, 'C'},
        {"ie", TfrmCadClientes::IE, '1'},             {"fantasia", TfrmCadClientes::Fantasia, 'L'},
        {"telefone", TfrmCadClientes::Telefone, '('}, {"endereco", TfrmCadClientes::Endereco, 'R'},
    };
    for (const auto& k : keystrokes) {
        filters->choose(k.filter);
        int rows = 0;
        double counted = 1e18;
        const double keystroke = bestOf(3, [&] {
            search->clear();
            shown();
            while (list->isCounting())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            search->setFocus();
            QElapsedTimer t;
            t.start();
            search->insert(QString(QChar(k.key)));  // what a key press types
            shown();
            const double painted = msSince(t);
            // "Quantidade:" shows the exact count when the count arrives.
            while (list->isCounting())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            counted = std::min(counted, msSince(t));
            rows = list->recordCount();
            if (quantity->text().remove('.').toInt() != rows)
                std::printf("search_%s: label shows %s for %d rows\n", k.name, qPrintable(quantity->text()), rows);
            return painted;
        });
        const double cli = cliQuick(list->sqlText());
        firstRows << keystroke;
        counts << counted;
        std::printf("search_%s_rows: %d\n", k.name, rows);
        bench::figure(QString("search_%1").arg(k.name), keystroke, "ms", "< 100 ms");
        bench::figure(QString("search_%1_count").arg(k.name), counted, "ms", "< 500 ms");
        bench::figure(QString("search_%1_mariadb_quick").arg(k.name), cli, "ms", "reference");
        bench::ratio(QString("search_%1_vs_mariadb_quick").arg(k.name), keystroke / cli, "< 0.10x");
    }
    std::sort(firstRows.begin(), firstRows.end());
    std::sort(counts.begin(), counts.end());
    bench::figure("search_first_rows_median", firstRows[firstRows.size() / 2], "ms", "< 100 ms");
    bench::figure("search_first_rows_worst", firstRows.last(), "ms", "reference");
    bench::figure("search_count_median", counts[counts.size() / 2], "ms", "< 500 ms");
    bench::figure("search_count_worst", counts.last(), "ms", "reference");

    // Typing a word fast: each letter supersedes the search before it, none waits for a count.
    filters->choose(TfrmCadClientes::Cliente);
    search->clear();
    shown();
    QElapsedTimer typing;
    typing.start();
    double slowestKey = 0;
    for (const QChar c : QString("RODRIGO")) {
        QElapsedTimer key;
        key.start();
        search->insert(QString(c));
        shown();
        slowestKey = std::max(slowestKey, msSince(key));
    }
    while (list->isCounting())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    bench::figure("typing_slowest_keystroke", slowestKey, "ms", "< 100 ms");
    bench::figure("typing_word_until_count", msSince(typing), "ms", "reference");

    // Opening customers spread over the list, as Enter on the list does.
    filters->choose(TfrmCadClientes::Cliente);
    search->clear();
    shown();
    QList<double> opens;
    for (int i = 1; i <= 10; ++i) {
        list->moveTo(list->recordCount() * i / 11);
        QElapsedTimer t;
        t.start();
        screen->abrirCliente();
        shown();
        opens << msSince(t);
    }
    std::sort(opens.begin(), opens.end());
    bench::figure("open_customer_median", opens[opens.size() / 2], "ms", "< 50 ms");
    bench::figure("open_customer_worst", opens.last(), "ms", "< 50 ms");
    delete screen;

    if (!keep)
        QSqlQuery(Db::connection()).exec("drop database " + kDb);
    return 0;
}
