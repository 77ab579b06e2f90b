// A report made a page at a time: the preview opens on the pages made and makes the rest between
// its events or when asked for them; printing and exports hold every page or nothing.

#include "report/BandedReport.h"
#include "report/Printers.h"
#include "report/PreviewWindow.h"
#include "support/ScriptedMessages.h"

#include "ReportTestSupport.h"
#include "support/TempConfig.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QSpinBox>
#include <gtest/gtest.h>

namespace {

// A report of `total` pages, "PÁGINA n" on each, made one page a call; the call that would make
// page `failAt` fails instead. `made` counts the pages made.
BandedReport growing(int total, std::shared_ptr<int> made, int failAt = 0)
{
    // "Kit" is the title that the failure message quotes.
    BandedReport report("Kit", QPageLayout::Landscape, 8);
    // The counter lives in a shared_ptr, so report copies and the test see the same count. n is
    // the page the call would make.
    report.makePagesWith([total, made, failAt](BandedReport& sheet) {
        const int n = *made + 1;
        if (n == failAt)
            return BandedReport::Step::Failed;
        sheet.addPage().text(QRectF(0, 0, 100, 10), QString("PÁGINA %1").arg(n));
        ++*made;
        // More is returned until page `total` is made, and Done is returned on that page.
        return n < total ? BandedReport::Step::More : BandedReport::Step::Done;
    });
    // Only one page is made here, so every test starts from a report with a single page.
    report.buildMore();
    return report;
}

QString countShown(PreviewWindow& w) { return w.findChild<QLabel*>("previewPageCount")->text().trimmed(); }

// Lets the window run until its document is complete (or failed), at most a few seconds.
void runUntilMade(PreviewWindow& w)
{
    QElapsedTimer t;
    t.start();
    // The loop is bounded at five seconds, so a build that never ends fails the checks instead of
    // hanging.
    while (!w.document().isComplete() && !w.document().buildFailed() && t.elapsed() < 5000)
        QApplication::processEvents();
}

QString pdfText(const QString& path)
{
    QProcess p;
    // Any failure of pdftotext gives an empty string, which fails the page count check.
    p.start("pdftotext", {"-layout", path, "-"});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

TEST(GrowingReport, PreviewOpensOnTheFirstPageAndGrowsToTheEnd)
{
    auto made = std::make_shared<int>(0);
    const BandedReport doc = growing(7, made);
    PreviewWindow w(doc);
    EXPECT_EQ(w.document().pageCount(), 1) << "opened before the other pages were made";
    // "+" shows that more pages are still to come, so Next stays enabled on the one page made.
    EXPECT_EQ(countShown(w), "de 1+");
    EXPECT_TRUE(w.findChild<QAction*>("previewNext")->isEnabled());

    runUntilMade(w);
    EXPECT_TRUE(w.document().isComplete());
    EXPECT_EQ(w.document().pageCount(), 7);
    EXPECT_EQ(*made, 7) << "each page made once";
    EXPECT_EQ(doc.pageCount(), 7) << "copies share the pages made";
    EXPECT_EQ(countShown(w), "de 7");
    EXPECT_EQ(w.findChild<QSpinBox*>("previewPage")->maximum(), 7);
    EXPECT_EQ(doc.pages().at(6).texts(), QStringList{"PÁGINA 7"});
}

TEST(GrowingReport, GoingToAPageNotMadeYetMakesThePagesUpToIt)
{
    auto made = std::make_shared<int>(0);
    PreviewWindow w(growing(9, made));
    // Pages are counted from 0, so page 4 is the fifth page and five pages are made.
    w.showPage(4);
    EXPECT_EQ(w.currentPage(), 4);
    EXPECT_EQ(*made, 5) << "no further than the page asked";
    w.nextPage();
    EXPECT_EQ(w.currentPage(), 5);
    w.lastPage();
    // Going to the last page makes all nine, ending on index 8.
    EXPECT_EQ(w.currentPage(), 8);
    EXPECT_EQ(countShown(w), "de 9");
    EXPECT_FALSE(w.findChild<QAction*>("previewLast")->isEnabled());
}

TEST(GrowingReport, ExportsHoldEveryPage)
{
    TempConfig config;
    auto made = std::make_shared<int>(0);
    const BandedReport doc = growing(5, made);
    ASSERT_EQ(doc.pageCount(), 1);
    const QString text = inFolder(config, "kit.txt");
    // Exporting makes the pages not yet made, giving five form feeds for five pages.
    ASSERT_TRUE(Printing::exportText(doc, text));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(f.readAll());
    EXPECT_EQ(written.count('\f'), 5);
    EXPECT_TRUE(written.contains("PÁGINA 5"));

    if (!QFile::exists("/usr/bin/pdftotext"))
        GTEST_SKIP() << "pdftotext is not installed";
    *made = 0;
    // The counter is reset before the second report because the callback reads it to number its
    // pages.
    const BandedReport fresh = growing(5, made);
    const QString pdf = inFolder(config, "kit.pdf");
    ASSERT_TRUE(Printing::exportPdf(fresh, pdf));
    const QStringList pages = pdfText(pdf).split('\f', Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(pages.at(i).contains(QString("PÁGINA %1").arg(i + 1))) << i;
}

TEST(GrowingReport, APageThatCannotBeMadeStopsTheDocumentAndNothingIsWritten)
{
    TempConfig config;
    ScriptedMessages::Guard messages;
    ScriptedPlatform::Guard platform;
    auto made = std::make_shared<int>(0);
    // Pages 1–3 are made, and the call for page 4 fails, leaving three pages and the document
    // marked as failed.
    const BandedReport doc = growing(6, made, 4);
    QString error;
    EXPECT_FALSE(Printing::exportPdf(doc, inFolder(config, "kit.pdf"), &error));
    EXPECT_FALSE(QFile::exists(inFolder(config, "kit.pdf")));
    EXPECT_EQ(error, "Não foi possível montar todas as páginas de Kit.");
    EXPECT_FALSE(Printing::exportText(doc, inFolder(config, "kit.txt")));
    EXPECT_FALSE(QFile::exists(inFolder(config, "kit.txt")));
    EXPECT_TRUE(doc.buildFailed());
    EXPECT_EQ(doc.pageCount(), 3);

    PreviewWindow w(doc);
    EXPECT_EQ(countShown(w), "de 3 (incompleto)");
    // The scripted save dialog answers with a path, yet the export writes nothing and shows the
    // build failure.
    platform->fileAnswers = {inFolder(config, "saida")};
    EXPECT_FALSE(w.exportPdf());
    EXPECT_FALSE(QFile::exists(inFolder(config, "saida.pdf")));
    EXPECT_EQ(messages->lastText(), "Não foi possível montar todas as páginas de Kit.");
}
