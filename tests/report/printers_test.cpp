/*
 * These tests cover the ways a TextDocument leaves the program. exportPdf is checked by running
 * pdftotext over the file and splitting its text at form feeds. exportText is checked by reading
 * the file back. sendToMatrix is compared byte for byte with EscP::encode of the same document,
 * whether the bytes go to a file, a device path or a shell script set as printing/lp_program. Each
 * test makes its own TempConfig, so inFolder paths and config.set keys last only for that test.
 * twoPages gives a finished two-page document whose heading carries "&page&", and the exports must
 * show it replaced by the page count.
 */
#include "report/EscP.h"
#include "report/Printers.h"
#include "report/SampleReports.h"
#include "report/TextDocument.h"

#include "ReportTestSupport.h"
#include "support/TempConfig.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// Gives an empty array when the file can't be opened, so a missing output file fails the
// comparison that follows instead of stopping the test.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeScript(const QString& path, const QByteArray& body)
{
    QFile f(path);
    // ASSERT_TRUE inside a void helper returns only from writeScript, so the calling test still
    // goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n" + body);
    f.close();
    // Without the owner's execute bit, the script couldn't be started as the lp program.
    f.setPermissions(f.permissions() | QFile::ExeOwner);
}

// The text pdftotext reads from the file, pages ended by form feeds.
QString pdfText(const QString& path)
{
    QProcess p;
    p.start("pdftotext", {"-layout", path, "-"});
    // A missing tool, a run over 30 seconds or a nonzero exit gives an empty string, so the page
    // split finds no pages and the size assertion fails.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Only this fixed path is checked. The PDF tests are skipped without it.
bool havePdftotext() { return QFile::exists("/usr/bin/pdftotext"); }

TextDocument twoPages()
{
    TextPageSetup s;
    s.title = "Relação de Teste";
    s.lines = 66;
    s.cpi = 12;
    TextDocument doc(s);
    // The heading runs once per page with that page's number. "&page&" stays in the run until
    // finish puts the page count in its place.
    doc.setPageHeading([](TextDocument& d, int page) {
        d.printCentred(1, 48, "Relação de Teste", {12, true});
        d.printRight(1, 96, "PÁGINA: " + QString::number(page) + " de &page&", {20});
    });
    doc.print(10, 1, "primeira página, coluna um", {17});
    doc.newPage();
    doc.printRight(20, 96, "1.234,56");
    // finish must come before any export, since it is where "&page&" is replaced.
    doc.finish();
    return doc;
}

}  // namespace

TEST(Printers, PdfHoldsTheTextOfEveryPage)
{
    if (!havePdftotext())
        GTEST_SKIP() << "pdftotext is not installed";
    TempConfig config;
    const QString path = inFolder(config, "teste.pdf");
    QString error;
    ASSERT_TRUE(Printing::exportPdf(twoPages(), path, &error)) << error.toStdString();
    // SkipEmptyParts drops the empty piece after the last form feed, so two pages give exactly two
    // parts.
    const QStringList pages = pdfText(path).split('\f', Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains("Relação de Teste")) << pages[0].toStdString();
    EXPECT_TRUE(pages[0].contains("PÁGINA: 1 de 2"));
    EXPECT_TRUE(pages[0].contains("primeira página, coluna um"));
    EXPECT_TRUE(pages[1].contains("PÁGINA: 2 de 2"));
    EXPECT_TRUE(pages[1].contains("1.234,56"));
}

TEST(Printers, BandedPdfHoldsItsTablesAndBoxes)
{
    if (!havePdftotext())
        GTEST_SKIP() << "pdftotext is not installed";
    TempConfig config;
    const QString path = inFolder(config, "kit.pdf");
    ASSERT_TRUE(Printing::exportPdf(sampleBandedReport(), path));
    const QString text = pdfText(path);
    // The literals are UTF-8 bytes, so they are decoded before searching.
    for (const char* expected : {"CÓDIGO", "PR. VENDA", "% VENDA", "TOALHA DE ROSTO", "NÃO RASURE", "INSTRUÇÕES"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
}

TEST(Printers, PdfToAFolderThatDoesNotExistFails)
{
    QString error;
    // The folder doesn't exist, so the file can't be created, and the error must name the path.
    EXPECT_FALSE(Printing::exportPdf(twoPages(), "/nonexistent-folder/x.pdf", &error));
    EXPECT_TRUE(error.contains("/nonexistent-folder/x.pdf"));
}

TEST(Printers, TextExportKeepsColumnsAndFormFeeds)
{
    TempConfig config;
    const QString path = inFolder(config, "teste.txt");
    ASSERT_TRUE(Printing::exportText(twoPages(), path));
    const QStringList pages = QString::fromUtf8(readAll(path)).split('\f', Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(pages[1].split('\n').at(19), QString(88, ' ') + "1.234,56");
}

TEST(Printers, MatrixBytesToAFileOrADevice)
{
    TempConfig config;
    const TextDocument doc = twoPages();
    // "file" sends the encoded bytes to printing/matrix_file. "device" below opens
    // printing/matrix_device, and a missing folder there must fail with the path in the error.
    config.set("printing/matrix_output", "file");
    config.set("printing/matrix_file", inFolder(config, "matricial.prn"));
    QString error;
    ASSERT_TRUE(Printing::sendToMatrix(doc, &error)) << error.toStdString();
    EXPECT_EQ(readAll(inFolder(config, "matricial.prn")), EscP::encode(doc));

    config.set("printing/matrix_output", "device");
    config.set("printing/matrix_device", "/nonexistent-folder/lp0");
    EXPECT_FALSE(Printing::sendToMatrix(doc, &error));
    EXPECT_TRUE(error.contains("/nonexistent-folder/lp0")) << error.toStdString();
}

TEST(Printers, MatrixBytesToACupsQueueThroughLp)
{
    TempConfig config;
    const QString script = inFolder(config, "lp");
    // The script writes each argument it gets on its own line to "args" and copies its standard
    // input to "data". The test then sees both the lp command line and the bytes piped in.
    writeScript(script, QStringLiteral("printf '%s\\n' \"$@\" > '%1'\ncat > '%2'\n")
                            .arg(inFolder(config, "args"), inFolder(config, "data"))
                            .toUtf8());
    config.set("printing/lp_program", script);
    config.set("printing/matrix_queue", "EPSON_LX300");
    const TextDocument doc = twoPages();
    QString error;
    ASSERT_TRUE(Printing::sendToMatrix(doc, &error)) << error.toStdString();
    // The queue goes after -d, raw mode after -o, and the document's page title after -t.
    EXPECT_EQ(QString::fromUtf8(readAll(inFolder(config, "args"))),
              QString::fromUtf8("-d\nEPSON_LX300\n-o\nraw\n-t\nRelação de Teste\n"));
    EXPECT_EQ(readAll(inFolder(config, "data")), EscP::encode(doc));
}

TEST(Printers, RefusedQueueReportsWhatLpSaid)
{
    TempConfig config;
    // This script reads all of its input, writes one message to standard error and exits with 1.
    writeScript(inFolder(config, "lp"), "cat > /dev/null\necho 'lp: The printer or class does not exist.' >&2\nexit 1\n");
    config.set("printing/lp_program", inFolder(config, "lp"));
    config.set("printing/matrix_queue", "NADA");
    QString error, detail;
    // The fourth argument receives what lp wrote to standard error, without echo's trailing
    // newline.
    EXPECT_FALSE(Printing::sendToMatrix(twoPages(), &error, {}, &detail));
    EXPECT_EQ(error, Printing::refusedQueue("NADA"));
    EXPECT_TRUE(error.contains("NADA"));
    EXPECT_EQ(detail, "lp: The printer or class does not exist.");

    // An lp program that doesn't exist must also make sendToMatrix return false.
    config.set("printing/lp_program", inFolder(config, "no-such-program"));
    EXPECT_FALSE(Printing::sendToMatrix(twoPages(), &error));
}
