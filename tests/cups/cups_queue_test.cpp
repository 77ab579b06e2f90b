// The preview's printing against a real CUPS server, which scripts/cups-check.sh starts on this
// machine with two queues whose devices are files (ctest label "cups"; ./test leaves it out): the
// dot-matrix bytes reach the raw queue's file exactly as they were made, an ordinary print reaches
// the other as a PDF of every page, and the queue chosen is remembered per kind of report.

#include "report/EscP.h"
#include "report/PreviewWindow.h"
#include "report/Printers.h"
#include "report/SampleReports.h"
#include "report/TextDocument.h"
#include "support/ScriptedMessages.h"
#include "support/TempConfig.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// Empty when the variable is unset, which SetUp turns into a failure for the queue names.
QString env(const char* name) { return qEnvironmentVariable(name); }

// A print queue named by the cups script's environment, with the file its device writes to.
struct Queue {
    QString name;
    QString file;  // the queue's device
};

Queue rawQueue() { return {env("VENTORA_TEST_CUPS_RAW_QUEUE"), env("VENTORA_TEST_CUPS_RAW_FILE")}; }
Queue pdfQueue() { return {env("VENTORA_TEST_CUPS_PDF_QUEUE"), env("VENTORA_TEST_CUPS_PDF_FILE")}; }

// The queue's file once `done` says it is whole (the server prints in the background), or what it
// holds after half a minute.
QByteArray waitForFile(const QString& path, const std::function<bool(const QByteArray&)>& done)
{
    QElapsedTimer t;
    t.start();
    QByteArray bytes;
    // Rereads the whole file every 200 ms until done accepts it; after 30 seconds whatever is
    // there is returned, so the caller's comparison shows what did arrive.
    do {
        QFile f(path);
        // A file that cannot be opened keeps the bytes of the last read, empty at first.
        if (f.open(QIODevice::ReadOnly))
            bytes = f.readAll();
        if (done(bytes))
            break;
        QThread::msleep(200);
    } while (t.elapsed() < 30000);
    return bytes;
}

void emptyFile(const QString& path)
{
    QFile f(path);
    // Opening with Truncate empties the file; it is closed when f goes out of scope.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
}

class Cups : public ::testing::Test {
protected:
    void SetUp() override
    {
        // FAIL, not a skip: a run outside the script counts against the suite.
        if (rawQueue().name.isEmpty() || pdfQueue().name.isEmpty())
            FAIL() << "run through scripts/cups-check.sh, which starts the print server and names its queues";
        // Both device files are emptied so bytes from an earlier test are not counted.
        emptyFile(rawQueue().file);
        emptyFile(pdfQueue().file);
    }

    static void choose(PreviewWindow& w, const QString& queue)
    {
        auto* box = w.findChild<QComboBox*>("previewPrinter");
        ASSERT_NE(box, nullptr);
        const int i = box->findText(queue);
        // findText matches the whole shown text, case included.
        ASSERT_GE(i, 0) << queue.toStdString() << " is not among the queues listed";
        box->setCurrentIndex(i);
        // setCurrentIndex emits no activated signal, which Qt sends only for a user's choice;
        // emitting it makes the window react as if the queue were picked by hand.
        emit box->activated(i);
    }

    TempConfig config;
    ScriptedMessages::Guard messages;
};

}  // namespace

TEST_F(Cups, MatrixPrintReachesTheRawQueueByteForByte)
{
    config.set("printing/matrix_output", "queue");
    config.set("printing/matrix_queue", rawQueue().name);
    const TextDocument doc = sampleTextReport(150);
    // The expected bytes come straight from the encoder, so any change on the way through the
    // queue shows.
    const QByteArray expected = EscP::encode(doc);
    PreviewWindow w(doc);
    w.findChild<QAction*>("previewMatrix")->trigger();
    QCoreApplication::processEvents();  // the press returns first; the printing runs after it
    EXPECT_TRUE(messages->shown().isEmpty()) << messages->lastText().toStdString();
    // Done once the file holds as many bytes as expected; the size check then catches anything
    // extra.
    const QByteArray got = waitForFile(rawQueue().file, [&](const QByteArray& b) { return b.size() >= expected.size(); });
    EXPECT_EQ(got.size(), expected.size());
    EXPECT_TRUE(got == expected) << "the queue changed the bytes";
}

TEST_F(Cups, OrdinaryPrintReachesTheQueueAsEveryPage)
{
    const BandedReport doc = sampleBandedReport();
    const TextDocument text = sampleTextReport(150);
    // More than one page, so a print holding only the first would fail the page count.
    ASSERT_GT(text.pageCount(), 1);
    for (const Printable* d : {static_cast<const Printable*>(&doc), static_cast<const Printable*>(&text)}) {
        emptyFile(pdfQueue().file);
        PreviewWindow w(*d);
        choose(w, pdfQueue().name);
        EXPECT_TRUE(w.printOnQueue()) << messages->lastText().toStdString();
        // The printer's own wrapping (a PJL header, say) may surround the document.
        const QByteArray got = waitForFile(pdfQueue().file, [](const QByteArray& b) {
            // Whole once a %%EOF follows the first %PDF.
            return b.contains("%PDF") && b.lastIndexOf("%%EOF") > b.indexOf("%PDF");
        });
        const qsizetype start = got.indexOf("%PDF"), end = got.lastIndexOf("%%EOF");
        ASSERT_TRUE(start >= 0 && end > start) << d->title().toStdString() << ": no PDF in " << got.size() << " bytes";
        QFile pdf(config.folder() + "/recebido.pdf");
        ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
        // end + 5 takes in the five characters of "%%EOF"; the PDF alone is saved for pdfinfo.
        pdf.write(got.mid(start, end + 5 - start));
        pdf.close();
        QProcess info;
        info.start("pdfinfo", {pdf.fileName()});
        ASSERT_TRUE(info.waitForFinished(30000));
        const QString said = QString::fromUtf8(info.readAllStandardOutput());
        // pdfinfo prints a line such as "Pages: 3"; the number is compared with the document's own
        // page count.
        const QRegularExpressionMatch pages = QRegularExpression(R"(Pages:\s+(\d+))").match(said);
        ASSERT_TRUE(pages.hasMatch()) << said.toStdString();
        EXPECT_EQ(pages.captured(1).toInt(), d->pageCount()) << d->title().toStdString();
    }
}

TEST_F(Cups, ThePrinterChoiceListsTheQueuesAndRemembersOnePerKindOfReport)
{
    const QStringList queues = Printing::queues();
    EXPECT_TRUE(queues.contains(rawQueue().name)) << queues.join(", ").toStdString();
    EXPECT_TRUE(queues.contains(pdfQueue().name)) << queues.join(", ").toStdString();
    {
        PreviewWindow w(sampleBandedReport());
        // The window is destroyed at the brace; the choice outlives it, kept for this kind of
        // report.
        choose(w, pdfQueue().name);
    }
    PreviewWindow again(sampleBandedReport());
    EXPECT_EQ(again.findChild<QComboBox*>("previewPrinter")->currentText(), pdfQueue().name);
    PreviewWindow other(sampleTextReport(5));
    EXPECT_EQ(other.findChild<QComboBox*>("previewPrinter")->currentData().toString(), QString())
        << "another kind of report keeps its own choice: none yet, the system's default";
}

TEST_F(Cups, AQueueThatRefusesOrDoesNotExistSaysSoOnce)
{
    const QString refusing = env("VENTORA_TEST_CUPS_REFUSING_QUEUE");
    ASSERT_FALSE(refusing.isEmpty());
    config.set("printing/matrix_output", "queue");
    const TextDocument doc = sampleTextReport(5);
    // The queue that refuses jobs and a name no queue has go through the same checks.
    for (const QString& queue : {refusing, QStringLiteral("VENTORA_FILA_INEXISTENTE")}) {
        // The remembered printer for this report's title selects the queue the window prints to.
        config.set("printing/last_printer/" + doc.title(), queue);
        PreviewWindow w(doc);
        // Both ways of printing, called through member-function pointers on the same window.
        for (auto print : {&PreviewWindow::printOnMatrix, &PreviewWindow::printOnQueue}) {
            // Cleared before each print so the count below belongs to this attempt alone.
            messages->clear();
            messages->expectErrors();
            EXPECT_FALSE((w.*print)()) << queue.toStdString();
            ASSERT_EQ(messages->shown().size(), 1) << queue.toStdString();
            // The message text is Printing::refusedQueue for the queue, whichever way of printing
            // failed.
            EXPECT_EQ(messages->last()->text, Printing::refusedQueue(queue));
            EXPECT_FALSE(messages->last()->detail.isEmpty()) << "lp's own words";
        }
    }
}
