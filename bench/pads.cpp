// Pad generation: block entry's "Processar" making 300 pads of a 60-line kit (18,300 rows) against
// the same rows written one autocommitted statement at a time, on the same server in the same run;
// then 3,000 pads. The kit pages of the 300 pads: how soon the preview shows the first one, the
// PDF of all 300, and the whole document built before showing for comparison. Reads the server
// from VENTORA_DB_HOST/PORT/USER/PASSWORD; builds its own database (VENTORA_BENCH_DB, else
// ventora_bench_pads) and drops it.
#include "BenchSupport.h"
#include "db/Database.h"
#include "db/Schema.h"
#include "db/Session.h"
#include "report/PreviewWindow.h"
#include "report/Printers.h"
#include "trips/PadPrints.h"
#include "trips/TfrmLancBloco.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <ctime>

namespace {

// The database name comes from VENTORA_BENCH_DB or falls back to this default; main drops it only
// on the path that reaches its end, so an early return leaves it on the server.
const QString kDb = qEnvironmentVariable("VENTORA_BENCH_DB", "ventora_bench_pads");
// Lines per kit: it sets the product count, the kit's qtitens, each pad's qtkits and the expected
// total of 300 × (1 + 60) = 18,300 rows.
const int kLines = 60;

// Prints the server's error and the first 200 characters of the statement to stderr, then returns
// false so main can stop with exit code 1.
bool exec(const QString& sql)
{
    QSqlQuery q(Db::connection());
    if (q.exec(sql))
        return true;
    std::fprintf(stderr, "bench: %s\n%s\n", qPrintable(q.lastError().text()), qPrintable(sql.left(200)));
    return false;
}

// Returns the first column of the first row as an int, or -1 when the statement fails or returns
// no row. In main, a -1 count makes the row totals disagree.
int scalar(const QString& sql)
{
    QSqlQuery q(Db::connection());
    return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
}

// Creates a trip that leaves today and arrives 45 days later. It returns its key through
// last_insert_id on the same connection, or 0 when the insert fails.
int newTrip()
{
    return exec("insert into cadlote (lote, dtsaida, dtchegada) values ('BENCH', current_date, current_date + interval 45 day)")
        ? scalar("select last_insert_id()")
        : 0;
}

// The old way, measured for comparison: each pad and each of its lines its own autocommitted
// statement, the pad's key read back after its insert.
double oneByOne(int codlote, int codkit, int pads)
{
    // The kit lines are read once, before the timer starts, so only the inserts are timed.
    QSqlQuery lines(Db::connection());
    lines.exec(QString("select codprod, qt, punit, vlliq, perccomissao, punitsugestao from cadkititens where codkit = %1")
                   .arg(codkit));
    QList<QStringList> kit;
    while (lines.next()) {
        QStringList v;
        // Column order matters below: v[0]..v[4] fill codprod to perccomissao, and v[5]
        // (punitsugestao) goes to prsugerido.
        for (int i = 0; i < 6; ++i)
            v << lines.value(i).toString();
        kit << v;
    }
    QElapsedTimer t;
    t.start();
    QSqlQuery q(Db::connection());
    for (int n = 1; n <= pads; ++n) {
        // The trip code fills both codviagem and codlote; numficha runs 1..pads; qtkits gets
        // kLines.
        q.exec(QString("insert into cadbloco (descricao, codviagem, codlote, dtsaida, dtprevisao, codusur, usuario,"
                       " totalkit, vltotal, qtkits, numficha, codkit) values ('KIT BENCH', %1, %1, current_date,"
                       " current_date, 1, 'ADMIN', 100, 100, %2, %3, %4)")
                   .arg(codlote)
                   .arg(kLines)
                   .arg(n)
                   .arg(codkit));
        const QString codbloco = q.lastInsertId().toString();
        // Every line of the pad is its own insert, keyed by the codbloco just read back, so 300
        // pads cost 300 + 18,000 statements.
        for (const QStringList& v : kit)
            q.exec(QString("insert into cadblocoitens (codbloco, codprod, qt, punit, vlliq, perccomissao, codlote,"
                           " prsugerido) values (%1, %2, %3, %4, %5, %6, %7, %8)")
                       .arg(codbloco, v[0], v[1], v[2], v[3], v[4])
                       .arg(codlote)
                       .arg(v[5]));
    }
    return t.elapsed() / 1000.0;
}

// Counts what the progress bar and the window do while the run goes on.
struct Watch : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// seconds is the wall time of the Processar click, steps counts the bar's valueChanged signals,
// and paints counts the bar's repaints during that click.
struct ScreenRun {
    double seconds = 0;
    int steps = 0;
    int paints = 0;
};

// Block entry as a person uses it: "Novo", the trip, the kit with its number of pads, "Processar".
ScreenRun processar(int codlote, int codkit, int pads)
{
    auto* screen = new TfrmLancBloco;
    screen->show();
    // Lets the new screen show and lay out before its buttons are clicked.
    QApplication::processEvents();
    screen->findChild<QPushButton*>("btnNovo")->click();
    screen->findChild<QLineEdit*>("edtCodViagem")->setText(QString::number(codlote));
    screen->findChild<QLineEdit*>("edtCodKit")->setText(QString::number(codkit));
    screen->findChild<QSpinBox*>("edtQtdeKits")->setValue(pads);
    screen->findChild<QPushButton*>("btnInserir")->click();
    auto* bar = screen->findChild<QProgressBar*>("ProgressBar1");
    ScreenRun r;
    // The lambda holds r by reference; the connection ends when the bar is deleted with the
    // screen, before r is returned.
    QObject::connect(bar, &QProgressBar::valueChanged, [&r](int) { ++r.steps; });
    Watch watch;
    bar->installEventFilter(&watch);
    // Pending paints from the setup are flushed and then zeroed, so only repaints made while
    // Processar runs are counted.
    QApplication::processEvents();
    watch.paints = 0;
    QElapsedTimer t;
    t.start();
    // click() runs Processar to its end before returning. Steps and paints are therefore counted
    // only if Processar itself lets events through while it works.
    screen->findChild<QPushButton*>("btnProcessar")->click();
    r.seconds = t.elapsed() / 1000.0;
    r.paints = watch.paints;
    // The filter is removed before the screen is deleted because watch lives on this function's
    // stack.
    bar->removeEventFilter(&watch);
    screen->close();
    delete screen;
    return r;
}

// The kit print as the user starts it, in the real preview window: the time until the window has
// painted page 1, and until it has made all the pages in the background; then it is closed.
struct PreviewRun {
    // -1 marks a time not taken; it stays -1 if the sheet never paints or the document never
    // finishes.
    double firstPage = -1;
    double allPages = -1;
    int pages = 0;
};

class FirstPaint : public QObject {
public:
    explicit FirstPaint(QElapsedTimer& clock, PreviewRun& run) : clock_(clock), run_(run) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // Acts only on the first paint of the widget named previewSheet; every other event and
        // every later paint passes through untouched.
        if (e->type() != QEvent::Paint || run_.firstPage >= 0 || watched->objectName() != "previewSheet")
            return false;
        // The sheet is painted here and the event is swallowed by returning true. The time
        // therefore includes painting page 1, and the sheet is not painted a second time.
        watched->event(e);  // painted first, then timed
        run_.firstPage = clock_.elapsed() / 1000.0;
        auto* window = qobject_cast<PreviewWindow*>(static_cast<QWidget*>(watched)->window());
        // The poll timer is parented to the preview window, so it goes away with the window. Its 5
        // ms interval bounds how late allPages can be.
        auto* poll = new QTimer(window);
        QObject::connect(poll, &QTimer::timeout, window, [this, window] {
            // A failed build also stops the run, and pageCount then reports what was made, so
            // main's check against 300 catches it.
            if (window->document().isComplete() || window->document().buildFailed()) {
                run_.allPages = clock_.elapsed() / 1000.0;
                run_.pages = window->document().pageCount();
                window->reject();
            }
        });
        poll->start(5);
        return true;
    }

private:
    QElapsedTimer& clock_;
    PreviewRun& run_;
};

PreviewRun previewKit(const PadListRow& row)
{
    PreviewRun run;
    QElapsedTimer clock;
    FirstPaint watch(clock, run);
    // Installed on the whole application before the clock starts, because the sheet widget does
    // not exist until the preview is opened.
    qApp->installEventFilter(&watch);
    clock.start();
    TfrmRelKit(row).preview();
    qApp->removeEventFilter(&watch);
    return run;
}

}  // namespace

int main(int argc, char** argv)
{
    bench::Application app(argc, argv);
    if (!bench::recreateDatabase(kDb))
        return 1;
    QSqlDatabase db = Db::connection();
    QString error;
    if (!Schema::apply(db, &error)) {
        std::fprintf(stderr, "bench: %s\n", qPrintable(error));
        return 1;
    }
    // Processar writes as user 1, ADMIN, the same values oneByOne writes directly.
    Session::CodUsuarioLogado = "1";
    Session::LoginUsuarioLogado = "ADMIN";

    QStringList products;
    // Example: for i = 1 this gives ('PRODUTO 1', 11.90, 15.50, 10).
    for (int i = 1; i <= kLines; ++i)
        products << QString("('PRODUTO %1', %2.90, %3.50, 10)").arg(i).arg(10 + i).arg(14 + i);
    if (!exec("insert into cadprod (descricao, punit, psugestao, percomis) values " + products.join(','))
        || !exec("insert into cadkit (descricao) values ('KIT BENCH')"))
        return 1;
    // The database is fresh, so the highest codkit is the kit just inserted.
    const int codkit = scalar("select max(codkit) from cadkit");
    // One kit line per product, with qt 2 and vlliq = 2 × punit; product 1 gives 11.90 and 23.80.
    if (!exec(QString("insert into cadkititens (codkit, codprod, qt, punit, vlliq, punitsugestao, perccomissao) select"
                      " %1, codprod, 2, punit, 2 * punit, psugestao, percomis from cadprod")
                  .arg(codkit))
        || !exec(QString("update cadkit set qtitens = %1, vltotal = (select sum(vlliq) from cadkititens) where codkit = %2")
                     .arg(kLines)
                     .arg(codkit)))
        return 1;

    // Each way writes under its own trip, so the counts by codlote below keep the two runs apart.
    const int naiveTrip = newTrip();
    const double naive = oneByOne(naiveTrip, codkit, 300);
    const int rows300 = scalar(QString("select count(*) from cadbloco where codlote = %1").arg(naiveTrip))
        + scalar(QString("select count(*) from cadblocoitens where codlote = %1").arg(naiveTrip));

    const int trip = newTrip();
    const ScreenRun run = processar(trip, codkit, 300);
    const int rows = scalar(QString("select count(*) from cadbloco where codlote = %1").arg(trip))
        + scalar(QString("select count(*) from cadblocoitens where codlote = %1").arg(trip));
    // Both ways must write exactly 18,300 rows, and must agree with each other, before any time is
    // reported.
    if (rows != 300 * (1 + kLines) || rows300 != rows) {
        std::fprintf(stderr, "bench: wrote %d rows one by one and %d by Processar, expected %d\n", rows300, rows,
            300 * (1 + kLines));
        return 1;
    }
    bench::figure("pads_300x60_one_statement_each", naive, "s", "the old way, one statement each, for comparison");
    bench::figure("pads_300x60_processar", run.seconds, "s", "< 1 s");
    // Example: 10 s one by one against 0.4 s for Processar gives 25×.
    bench::ratio("pads_300x60_speedup", naive / run.seconds, ">= 20x");
    bench::figure("pads_300x60_progress_steps", run.steps, "steps", "> 1: the bar moves during the run");
    bench::figure("pads_300x60_progress_repaints", run.paints, "paints", "> 1: the window repaints during the run");

    // The kit pages of those 300 pads.
    {
        const PadListRow row{QString::number(trip), QString::number(codkit), "KIT", "ROTA"};
        const PreviewRun shown = previewKit(row);
        if (shown.pages != 300) {
            std::fprintf(stderr, "bench: the kit preview made %d pages, expected 300\n", shown.pages);
            return 1;
        }
        QElapsedTimer t;
        t.start();
        // The whole document is built before anything is shown; this is the comparison for the
        // preview's first-page time.
        std::optional<BandedReport> whole = TfrmRelKit(row).build();
        const double built = t.elapsed() / 1000.0;
        if (!whole || whole->pageCount() != 300) {
            std::fprintf(stderr, "bench: the kit report did not make 300 pages\n");
            return 1;
        }
        // The temporary directory and the PDFs in it are removed when this block ends.
        QTemporaryDir dir;
        t.restart();
        // Processor time is taken beside wall time because the server may share the machine.
        const std::clock_t cpu = std::clock();
        std::optional<BandedReport> started = TfrmRelKit(row).start();
        // start() makes pages while exportPdf writes them, so pdf covers making and writing.
        // started->pageCount is read below only after pdfWritten is true.
        const bool pdfWritten = started && Printing::exportPdf(*started, dir.filePath("kit.pdf"));
        const double pdf = t.elapsed() / 1000.0;
        const double pdfCpu = double(std::clock() - cpu) / CLOCKS_PER_SEC;
        t.restart();
        // These pages are already made, so this times writing alone.
        Printing::exportPdf(*whole, dir.filePath("kit-whole.pdf"));
        const double pdfOfMade = t.elapsed() / 1000.0;
        if (!pdfWritten || started->pageCount() != 300) {
            std::fprintf(stderr, "bench: the kit PDF was not written with 300 pages\n");
            return 1;
        }
        bench::figure("kit_report_300_pads_first_page_shown", shown.firstPage, "s",
            "< 0.3 s, from the print command to page 1 painted in the preview");
        bench::figure("kit_report_300_pads_all_pages_in_preview", shown.allPages, "s",
            "reported: the preview has made every page in the background");
        bench::figure("kit_report_300_pads_pdf", pdf, "s", "< 5 s, the pages made and written");
        bench::figure("kit_report_300_pads_pdf_cpu", pdfCpu, "s",
            "reported: processor time of this program for the same, on a shared machine");
        bench::figure("kit_report_300_pads_pdf_of_made_pages", pdfOfMade, "s", "reported: writing only");
        bench::figure("kit_report_300_pads_built_whole", built, "s",
            "for comparison: the wait before page 1 if the whole document were built first");
        // The registration sheets are made before the timer restarts, so only their PDF export is
        // timed.
        const TextDocument fichas = fichasCadastro("ROTA", 1, 300);
        t.restart();
        Printing::exportPdf(fichas, dir.filePath("fichas.pdf"));
        bench::figure("registration_sheets_300_pdf", t.elapsed() / 1000.0, "s", "< 5 s");
    }

    const int bigTrip = newTrip();
    const ScreenRun big = processar(bigTrip, codkit, 3000);
    // The 3,000-pad rows are not checked against 180,000; they are only reported. Example: 183,000
    // rows in 2 s gives 91,500 rows/s.
    const int bigRows = scalar(QString("select count(*) from cadblocoitens where codlote = %1").arg(bigTrip));
    bench::figure("pads_3000x60_processar", big.seconds, "s", "reported");
    bench::figure("pads_3000x60_rows_per_second", (3000 + bigRows) / big.seconds, "rows/s", "reported");
    bench::figure("pads_3000x60_progress_steps", big.steps, "steps", "> 1");

    // Uses the bench-admin connection without opening it, so the database is not dropped through a
    // connection that is still using it.
    QSqlQuery(QSqlDatabase::database("bench-admin", false)).exec("drop database if exists " + kDb);
    return 0;
}
