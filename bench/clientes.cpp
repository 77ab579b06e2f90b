// The customer registry on 100,000 customers of one branch: opening the screen, one keystroke's
// search for each filter, each beside `mariadb --quick` running the same statement, and opening
// a customer from the list. Reads the server from VENTORA_DB_HOST/PORT/USER/PASSWORD; builds its
// own database and drops it (with --keep it keeps it, and a later run with --keep reuses it).
#include "BenchSupport.h"
#include "db/Database.h"
#include "db/Dataset.h"
#include "db/DemoData.h"
#include "db/Schema.h"
#include "db/Session.h"
#include "registry/TfrmCadClientes.h"
#include "ui/DbWidgets.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

const QString kDb = "ventora_bench_clientes";
const int kScale = 1000;  // 100 customers a step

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

double cliQuick(const QString& sql) { return bench::mariadbQuick(kDb, sql); }

// Lets the screen lay out and paint what changed, as the user would see it.
void shown()
{
    for (int i = 0; i < 2; ++i)
        QCoreApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Messages::install(std::make_unique<bench::PrintedMessages>());
    Messages::installDatabaseErrorBox();

    QElapsedTimer fill;
    fill.start();
    const bool keep = app.arguments().contains("--keep");
    if (!makeData(keep))
        return 1;
    Session::CodFilialAtual = "1";
    Session::CodUsuarioLogado = "1";
    Session::LoginUsuarioLogado = "ADMIN";
    const int customers = QSqlQuery(Db::connection()).exec("select 1") ? 100 * kScale : 0;
    std::printf("customers: %d (data made in %.1f s)\n", customers, fill.nsecsElapsed() / 1e9);

    // Opening the screen: creation (the seller filter list and the first search) and first paint.
    QString firstStatement;
    const double openScreen = bestOf(3, [&] {
        QElapsedTimer t;
        t.start();
        auto* screen = new TfrmCadClientes;
        screen->show();
        shown();
        const double ms = msSince(t);
        firstStatement = screen->findChild<Dataset*>("qryPesquisa")->sqlText();
        delete screen;
        shown();
        return ms;
    });
    const double openCli = cliQuick(firstStatement);
    bench::figure("open_screen", openScreen, "ms", "reference");
    bench::figure("open_screen_mariadb_quick", openCli, "ms", "reference");
    bench::ratio("open_screen_vs_mariadb_quick", openScreen / openCli, "<= 1.20x");

    auto* screen = new TfrmCadClientes;
    screen->show();
    shown();
    auto* filters = screen->findChild<DbRadioGroup*>("rgFiltros");
    auto* search = screen->findChild<QLineEdit*>("edtPesquisa");
    Dataset* list = screen->findChild<Dataset*>("qryPesquisa");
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
        const double keystroke = bestOf(3, [&] {
            search->clear();
            shown();
            search->setFocus();
            QElapsedTimer t;
            t.start();
            search->insert(QString(QChar(k.key)));  // what a key press types
            shown();
            rows = list->recordCount();
            return msSince(t);
        });
        const double cli = cliQuick(list->sqlText());
        std::printf("search_%s_rows: %d\n", k.name, rows);
        bench::figure(QString("search_%1").arg(k.name), keystroke, "ms", "reference");
        bench::figure(QString("search_%1_mariadb_quick").arg(k.name), cli, "ms", "reference");
        bench::ratio(QString("search_%1_vs_mariadb_quick").arg(k.name), keystroke / cli, "<= 1.20x");
    }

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
