// The customer list exported whole to a spreadsheet, as "Exportar para planilha..." does from the
// customer registry's grid: 10,000 customers by default (--scale 10000: 1,000,000), to .xlsx and
// to .csv, with the time and this process's memory along the way. Reads the server from
// VENTORA_DB_HOST/PORT/USER/PASSWORD; builds its own database (--keep keeps it for the next run).
#include "BenchSupport.h"
#include "db/Dataset.h"
#include "registry/TfrmCadClientes.h"
#include "ui/DataGrid.h"
#include "ui/GridExport.h"

#include <QFile>
#include <QTemporaryDir>

// Times exporting the customer registry screen's grid to .xlsx and then to .csv in a temporary
// directory, sampling this process's resident memory from the export's progress callback. It
// builds or reuses a demo database named after the scale, signs in and opens the screen. It then
// waits for the search dataset to stop counting before exporting. Start, halfway and peak readings
// give two memory figures beside time and rows a second; any failure returns 1.
int main(int argc, char** argv)
{
    bench::Application app(argc, argv);
    const QStringList args = app.arguments();
    int scale = 100;
    // Index 0 is the program name, so only a later "--scale" with a value after it counts; a
    // non-numeric value reads as 0 and is raised to 1.
    const int scaleAt = int(args.indexOf("--scale"));
    if (scaleAt > 0 && scaleAt + 1 < args.size())
        scale = qMax(1, args.at(scaleAt + 1).toInt());
    const QString database = QString("ventora_bench_export_%1").arg(scale);
    if (!bench::demoDatabase(database, scale, args.contains("--keep")))
        return 1;
    bench::signInAsAdmin();

    auto* screen = new TfrmCadClientes;
    screen->show();
    auto* grid = screen->findChild<DataGrid*>("grdClientes");
    Dataset* list = screen->findChild<Dataset*>("qryPesquisa");
    if (!grid || !list) {
        std::fprintf(stderr, "bench: the customer list was not found\n");
        return 1;
    }
    // Exporting before counting ends would read an unfinished list; each pass waits at most 5 ms
    // for events.
    while (list->isCounting())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);

    QTemporaryDir dir;
    for (const char* suffix : {"xlsx", "csv"}) {
        const QString path = dir.filePath(QString("clientes.") + suffix);
        const long startKb = bench::residentKb();
        long halfKb = 0, peakKb = startKb;
        QElapsedTimer clock;
        clock.start();
        GridExport::GridSource source(*grid);
        const auto outcome = GridExport::write(source, path, [&](int done, int total) {
            const long kb = bench::residentKb();
            peakKb = std::max(peakKb, kb);
            // Taken once, at the first callback past the middle: with total 10,000 that is done
            // 5,000.
            if (!halfKb && done >= total / 2)
                halfKb = kb;
            // Returning true lets the export go on.
            return true;
        });
        const double seconds = clock.nsecsElapsed() / 1e9;
        if (outcome.kind != GridExport::Outcome::Written) {
            std::fprintf(stderr, "bench: export failed: %s\n", qPrintable(outcome.error));
            return 1;
        }
        std::printf("rows: %d, file: %.1f MB\n", outcome.rows, QFile(path).size() / 1e6);
        bench::figure(QString("export of the customer list to .%1").arg(suffix), seconds, "s", "< 60 s at 1,000,000 rows");
        // The floor of 1 ms keeps the division finite when the export is near instant.
        bench::figure(QString("rows a second (.%1)").arg(suffix), outcome.rows / std::max(seconds, 1e-3), "rows/s",
                      ">= 16,667");
        bench::figure(QString("memory growth over the second half (.%1)").arg(suffix), (peakKb - halfKb) / 1024.0, "MB",
                      "flat: 0 whatever the rows");
        bench::figure(QString("memory above the start (.%1)").arg(suffix), (peakKb - startKb) / 1024.0, "MB",
                      "bounded: the windows of rows read, whatever the rows");
        QFile::remove(path);
    }
    delete screen;
    return 0;
}
