/*
 * Tests PreviewWindow and the Preview service with TextDocument and sample banded reports. Closing
 * a document hands it to the captured preview service, and the window pages, zooms, exports
 * through a scripted file dialog and prints to a matrix file or an external lp program. Page-count
 * numbering and per-pitch drawing widths are also checked. The helpers build multi-page text
 * documents and measure where dark pixels fall in rendered images.
 */
#include "report/EscP.h"
#include "report/Preview.h"
#include "report/PreviewWindow.h"
#include "report/SampleReports.h"
#include "report/TextDocument.h"
#include "support/ScreenDriver.h"
#include "support/ScriptedMessages.h"

#include "ReportTestSupport.h"
#include "support/TempConfig.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSpinBox>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Each page's heading is "n de &page&", right-aligned at column 96. Once the document is closed,
// "&page&" shows the total, as in "3 de 3". open() starts the first page and each newPage adds
// one.
TextDocument pages(int count)
{
    TextPageSetup s;
    s.title = "Relação de Clientes";
    s.lines = 66;
    s.cpi = 12;
    TextDocument doc(s);
    doc.setPageHeading([](TextDocument& d, int page) { d.printRight(1, 96, QString("%1 de &page&").arg(page)); });
    doc.open();
    for (int i = 1; i < count; ++i)
        doc.newPage();
    return doc;
}

QAction* action(PreviewWindow& w, const char* name) { return w.findChild<QAction*>(name); }

// The columns of the first and last dark pixel in a band of rows; {-1, -1} when all is white.
std::pair<int, int> inkColumns(const QImage& img, int top, int bottom)
{
    int first = -1, last = -1;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 128) {
                // first starts at −1, so the first dark pixel sets it and later pixels keep the
                // smallest x.
                first = first < 0 ? x : std::min(first, x);
                last = std::max(last, x);
            }
    return {first, last};
}

// The bands of rows that hold ink, from the top.
QList<std::pair<int, int>> inkRows(const QImage& img)
{
    QList<std::pair<int, int>> bands;
    for (int y = 0; y < img.height(); ++y) {
        bool ink = false;
        for (int x = 0; x < img.width() && !ink; ++x)
            ink = qGray(img.pixel(x, y)) < 128;
        if (!ink)
            continue;
        // An inked row directly under the last band extends that band, whose end is exclusive.
        // Otherwise a new band starts.
        if (!bands.isEmpty() && bands.last().second == y)
            bands.last().second = y + 1;
        else
            bands.append({y, y + 1});
    }
    return bands;
}

}  // namespace

TEST(Preview, ClosingADocumentHandsItToThePreviewService)
{
    Preview::Capture::Guard capture;
    TextDocument doc = pages(3);
    // Closing finishes the document and hands it to the service once. A text document leaves
    // lastBanded null.
    doc.close();
    ASSERT_EQ(capture->count(), 1);
    const TextDocument* shown = capture->lastText();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isFinished());
    EXPECT_EQ(shown->title(), "Relação de Clientes");
    EXPECT_EQ(shown->page(2).runs.at(0).text, "3 de 3");
    EXPECT_EQ(capture->lastBanded(), nullptr);

    BandedReport banded = sampleBandedReport();
    banded.close();
    ASSERT_EQ(capture->count(), 2);
    EXPECT_NE(capture->lastBanded(), nullptr);
}

TEST(Preview, NavigatesThePages)
{
    TextDocument doc = pages(3);
    doc.finish();
    PreviewWindow w(doc);
    EXPECT_EQ(w.windowTitle(), "Relação de Clientes");
    // currentPage counts from 0 while the spin box counts from 1: value 3 is index 2, and setting
    // 2 gives index 1.
    EXPECT_EQ(w.currentPage(), 0);
    EXPECT_FALSE(action(w, "previewFirst")->isEnabled());
    EXPECT_FALSE(action(w, "previewPrevious")->isEnabled());
    action(w, "previewNext")->trigger();
    EXPECT_EQ(w.currentPage(), 1);
    EXPECT_TRUE(action(w, "previewPrevious")->isEnabled());
    action(w, "previewLast")->trigger();
    EXPECT_EQ(w.currentPage(), 2);
    EXPECT_FALSE(action(w, "previewNext")->isEnabled());
    EXPECT_FALSE(action(w, "previewLast")->isEnabled());
    auto* page = w.findChild<QSpinBox*>("previewPage");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->value(), 3);
    page->setValue(2);
    EXPECT_EQ(w.currentPage(), 1);
    action(w, "previewFirst")->trigger();
    EXPECT_EQ(w.currentPage(), 0);
    // A page past the end stops on the last one.
    w.showPage(99);
    EXPECT_EQ(w.currentPage(), 2);
}

TEST(Preview, ZoomsToWidthToPageAndToTrueSize)
{
    TextDocument doc = pages(1);
    doc.finish();
    PreviewWindow w(doc);
    w.resize(900, 500);
    w.show();
    w.setZoom(PreviewWindow::Zoom::FitWidth);
    const double width = w.scale();
    w.setZoom(PreviewWindow::Zoom::FitPage);
    const double page = w.scale();
    EXPECT_LT(page, width) << "a landscape-shaped window fits the portrait page by its height";
    w.setZoom(PreviewWindow::Zoom::Actual);
    // Actual size maps points to screen pixels, giving logical dpi / 72.
    EXPECT_DOUBLE_EQ(w.scale(), w.logicalDpiX() / 72.0);
}

TEST(Preview, ExportsThroughTheFileDialogAndSkipsWhenCancelled)
{
    TempConfig config;
    ScriptedPlatform::Guard platform;
    ScriptedMessages::Guard messages;
    TextDocument doc = pages(2);
    doc.finish();
    PreviewWindow w(doc);

    // The answers are used in order: one for the PDF, one for the text export, and an empty one
    // that cancels. The extension is added to the path.
    platform->fileAnswers = {inFolder(config, "saida"), inFolder(config, "saida"), ""};
    EXPECT_TRUE(w.exportPdf());
    EXPECT_GT(QFile(inFolder(config, "saida.pdf")).size(), 0);
    EXPECT_TRUE(w.exportText());
    QFile text(inFolder(config, "saida.txt"));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    EXPECT_EQ(text.readAll().count('\f'), 2);
    EXPECT_FALSE(w.exportPdf());
    // Cancelling shows no message.
    EXPECT_TRUE(messages->shown().isEmpty());
}

TEST(Preview, SendsTextReportsToTheMatrixPrinterOnly)
{
    TempConfig config;
    ScriptedMessages::Guard messages;
    config.set("printing/matrix_output", "file");
    config.set("printing/matrix_file", inFolder(config, "m.prn"));
    TextDocument doc = pages(2);
    doc.finish();
    PreviewWindow w(doc);
    action(w, "previewMatrix")->trigger();
    // The action queues the printing, and the file appears only after events are processed.
    EXPECT_FALSE(QFile::exists(inFolder(config, "m.prn"))) << "the press returns before the printing runs";
    settle();
    QFile f(inFolder(config, "m.prn"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), EscP::encode(doc));

    // A file that cannot be written gives one error that names the path.
    config.set("printing/matrix_file", "/nonexistent-folder/m.prn");
    messages->expectErrors();
    EXPECT_FALSE(w.printOnMatrix());
    ASSERT_EQ(messages->shown().size(), 1);
    EXPECT_TRUE(messages->lastText().contains("/nonexistent-folder/m.prn"));

    PreviewWindow banded(sampleBandedReport());
    // Banded reports cannot be sent to the matrix printer.
    EXPECT_FALSE(action(banded, "previewMatrix")->isEnabled());
}

// A queue that refuses the job or does not exist: one message in Portuguese, the printing system's
// own text as its detail, whichever way the preview prints.
TEST(Preview, ARefusedOrMissingQueueGivesOneMessage)
{
    TempConfig config;
    ScriptedMessages::Guard messages;
    QFile lp(inFolder(config, "lp"));
    ASSERT_TRUE(lp.open(QIODevice::WriteOnly));
    lp.write("#!/bin/sh\ncat > /dev/null\necho 'lp: Destination \"LX300\" is not accepting jobs.' >&2\nexit 1\n");
    lp.close();
    lp.setPermissions(lp.permissions() | QFile::ExeOwner);
    config.set("printing/lp_program", lp.fileName());
    TextDocument doc = pages(1);
    doc.finish();
    // A queue chosen before for this kind of report, which the system no longer has.
    config.set("printing/last_printer/" + doc.title(), "LX300");
    // The queue is remembered under the document's title.
    PreviewWindow w(doc);
    auto* printer = w.findChild<QComboBox*>("previewPrinter");
    ASSERT_NE(printer, nullptr);
    EXPECT_EQ(printer->currentText(), "LX300") << "the queue last chosen comes chosen";

    const struct {
        const char* how;
        std::function<bool()> print;
        QString text, detail;
    } cases[] = {
        {"matrix", [&] { return w.printOnMatrix(); }, "Não foi possível imprimir: a impressora LX300 não existe ou "
                                                      "recusou o trabalho.", "lp: Destination \"LX300\" is not accepting jobs."},
        {"graphic", [&] { return w.printOnQueue(); }, "Não foi possível imprimir: a impressora LX300 não existe ou "
                                                      "recusou o trabalho.", "lp: Destination \"LX300\" is not accepting jobs."},
    };
    // Both ways of printing give the same Portuguese message, with lp's stderr line as the detail.
    for (const auto& c : cases) {
        messages->clear();
        messages->expectErrors();
        EXPECT_FALSE(c.print()) << c.how;
        ASSERT_EQ(messages->shown().size(), 1) << c.how;
        EXPECT_EQ(messages->last()->text, c.text) << c.how;
        EXPECT_EQ(messages->last()->detail, c.detail) << c.how;
    }
}

TEST(Preview, EachPitchIsDrawnAtItsTrueWidth)
{
    TextPageSetup s;
    s.lines = 66;
    s.cpi = 12;
    s.linesPerInch = 6;
    TextDocument doc(s);
    const QString ten(10, 'H');
    doc.printRight(10, 96, ten);         // 12 cpi: 10/12"
    doc.printRight(20, 96, ten, {20});   // 20 cpi: 10/20", ending at the same column
    doc.print(30, 0, ten, {10, true});   // 10 cpi bold: 1"
    doc.finish();

    const double ppp = 3;  // pixels per point
    const QSizeF paper = doc.pageLayout().fullRect(QPageLayout::Point).size();
    QImage img((paper * ppp).toSize(), QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        p.scale(ppp, ppp);
        doc.paintPage(p, 0);
    }
    const auto rows = inkRows(img);
    ASSERT_EQ(rows.size(), 3);
    const auto twelve = inkColumns(img, rows[0].first, rows[0].second);
    const auto twenty = inkColumns(img, rows[1].first, rows[1].second);
    const auto bold = inkColumns(img, rows[2].first, rows[2].second);
    // Lines 10, 20 and 30 are ten lines (10/6") apart.
    EXPECT_NEAR(double(rows[2].second - rows[1].second) / ppp, 120, 6);
    const double w12 = twelve.second - twelve.first, w20 = twenty.second - twenty.first, w10 = bold.second - bold.first;
    EXPECT_NEAR(w20 / w12, 12.0 / 20, 0.04);
    // Width scales inversely with pitch: 12/20 = 0.6 at 20 cpi and 12/10 = 1.2 at 10 cpi.
    EXPECT_NEAR(w10 / w12, 12.0 / 10, 0.06);
    // Both right-aligned texts end at column 96, within a fraction of a character.
    EXPECT_NEAR(twenty.second, twelve.second, 6 * ppp * 0.5);
    // The scale of the page: 10 characters of 12 cpi are about 60 points wide (the grid is shrunk
    // a little to fit the paper's margins).
    EXPECT_NEAR(w12 / ppp, 60, 6);
}
