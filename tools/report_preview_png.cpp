// Renders the print preview of a made-up report to a PNG, offscreen, so anyone can look at it;
// optionally writes the same report as PDF, as plain text and as dot-matrix (ESC/P) bytes.
//
//   report_preview_png OUT.png [--banded] [--page N] [--zoom width|page|100] [--size WxH]
//                      [--pdf FILE] [--text FILE] [--raw FILE]

#include "report/EscP.h"
#include "report/PreviewWindow.h"
#include "report/Printers.h"
#include "report/SampleReports.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QPixmap>
#include <cstdio>

int main(int argc, char** argv)
{
    // Defaults to the offscreen platform so the tool runs without a display, while a
    // QT_QPA_PLATFORM already set in the environment is kept; it has to be set before QApplication
    // is built to take effect.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QCommandLineParser args;
    args.setApplicationDescription("Renders the print preview of a made-up report to a PNG.");
    args.addHelpOption();
    args.addPositionalArgument("out.png", "the picture to write");
    const QCommandLineOption banded("banded", "the banded pad sheet instead of the text statement");
    const QCommandLineOption page("page", "page to show, from 1", "N", "1");
    const QCommandLineOption zoom("zoom", "width, page or 100", "zoom", "page");
    const QCommandLineOption size("size", "window size", "WxH", "1100x1400");
    const QCommandLineOption pdf("pdf", "also write the report as PDF", "file");
    const QCommandLineOption text("text", "also write the report as plain text", "file");
    const QCommandLineOption raw("raw", "also write the dot-matrix bytes (text report only)", "file");
    args.addOptions({banded, page, zoom, size, pdf, text, raw});
    args.process(app);
    // Exactly one positional argument, the PNG path, is accepted; none or several print the help
    // and end the program with exit code 2.
    if (args.positionalArguments().size() != 1)
        args.showHelp(2);

    // The sample report is cloned so this program holds its own copy behind a Printable pointer,
    // whichever of the two kinds it is.
    std::unique_ptr<Printable> doc;
    if (args.isSet(banded))
        doc = sampleBandedReport().clone();
    else
        doc = sampleTextReport().clone();

    QString error;
    if (args.isSet(pdf) && !Printing::exportPdf(*doc, args.value(pdf), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    if (args.isSet(text) && !Printing::exportText(*doc, args.value(text), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    // Only the text report can be encoded as ESC/P bytes; for the banded report the dynamic_cast
    // gives null and the tool fails with its own message instead of an export error.
    if (args.isSet(raw)) {
        const auto* textDoc = dynamic_cast<const TextDocument*>(doc.get());
        if (!textDoc || !Printing::writeRaw(EscP::encode(*textDoc), args.value(raw), &error)) {
            std::fprintf(stderr, "%s\n", textDoc ? qPrintable(error) : "the banded report has no dot-matrix form");
            return 1;
        }
    }

    PreviewWindow window(*doc);
    const QStringList wh = args.value(size).split('x');
    if (wh.size() == 2)
        window.resize(wh[0].toInt(), wh[1].toInt());
    const QString z = args.value(zoom);
    // Any zoom value other than "width" or "100" falls back to fitting the whole page, so a
    // mistyped value still renders.
    window.setZoom(z == "width" ? PreviewWindow::Zoom::FitWidth
                   : z == "100" ? PreviewWindow::Zoom::Actual
                                : PreviewWindow::Zoom::FitPage);
    window.show();
    // --page counts from 1 while showPage counts from 0, so "--page 3" shows index 2.
    window.showPage(args.value(page).toInt() - 1);
    // Lets the shown window lay out and paint once before grab takes its picture.
    QApplication::processEvents();
    if (!window.grab().save(args.positionalArguments().first())) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(args.positionalArguments().first()));
        return 1;
    }
    return 0;
}
