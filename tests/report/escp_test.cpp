/*
 * Checks the byte stream that EscP::encode makes from a TextDocument. It starts with a printer
 * reset, line spacing and page length in lines. Each run carries its pitch and bold switches and
 * an absolute position in sixtieths of an inch, lines end with CR LF and pages with a form feed.
 * Text is folded to printable ASCII.
 */
#include "report/EscP.h"
#include "report/TextDocument.h"

#include "ReportTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Each int is truncated to one char, so only values 0–255 are meant.
QByteArray bytes(std::initializer_list<int> list)
{
    QByteArray out;
    for (int b : list)
        out += char(b);
    return out;
}

constexpr int ESC = 0x1b;

}  // namespace

TEST(EscP, TwoPagesWithABold17CpiText)
{
    TextPageSetup s;
    s.lines = 66;
    s.columns = 96;
    s.cpi = 10;
    s.linesPerInch = 6;
    s.marginMm = 0;
    TextDocument doc(s);
    doc.print(2, 10, QString::fromUtf8("Olá"), {17, true});
    doc.newPage();
    doc.print(1, 0, "FIM");
    doc.finish();

    // These are the ESC/P reset, 1/6" line spacing for 6 lines per inch, and a page length of 66
    // lines.
    QByteArray expected = bytes({ESC, '@', ESC, '2', ESC, 'C', 66});
    expected += "\r\n";                                                    // line 1: empty
    // The empty first line is still written. Ten columns at 10 cpi are one inch, or 60 sixtieths,
    // sent low byte first.
    expected += bytes({0x0f, ESC, 'E', ESC, '$', 60, 0}) + "Ola\r\n\f";  // condensed 10 = 17 cpi, bold, 1"
    expected += bytes({0x12, ESC, 'F', ESC, '$', 0, 0}) + "FIM\r\n\f";   // back to 10 cpi, bold off
    EXPECT_EQ(EscP::encode(doc), expected);
}

TEST(EscP, EightLinesPerInchMarginsPitchesAndLineArt)
{
    TextPageSetup s;
    s.lines = 88;
    s.cpi = 12;
    s.linesPerInch = 8;
    // This margin is added to every horizontal position.
    s.marginMm = 25.4;  // one inch: 60 sixtieths
    TextDocument doc(s);
    // Two characters at 20 cpi take 2 × 12 / 20 = 1.2 columns of the page's 12 cpi.
    doc.printRight(1, 96, "AB", {20});  // 2 characters at 20 cpi: 1.2 columns of 12 cpi
    doc.print(1, 0, "T", {12});
    doc.rule(2, 0, 3);
    doc.print(3, 1, "x", {15});
    doc.finish();

    QByteArray expected = bytes({ESC, '@', ESC, '0', ESC, 'C', 88});
    // The runs of one line are written left to right, so "T" comes before "AB" although it was
    // printed second.
    expected += bytes({ESC, 'M', ESC, '$', 60, 0}) + "T";
    // A 12 cpi column is 5 sixtieths, so (96 − 1.2) × 5 = 474, plus the 60 margin gives 534. That
    // is sent as 22 and 2.
    const int ab = 60 + qRound((96 - 1.2) * 5);
    expected += bytes({0x0f, ESC, '$', ab & 0xff, ab >> 8}) + "AB\r\n";
    expected += bytes({0x12, ESC, '$', 60, 0}) + "---\r\n";
    // Column 1 lies 5 sixtieths past the margin, giving 65.
    expected += bytes({ESC, 'g', ESC, '$', 65, 0}) + "x\r\n\f";
    EXPECT_EQ(EscP::encode(doc), expected);
}

TEST(EscP, PrintableCharacters)
{
    // Accents are dropped and º, ª and ° become o, a and o. Characters with no match, a tab
    // included, become "?".
    EXPECT_EQ(EscP::printable(QString::fromUtf8("AÇÃO Nº 5 1ª 30° é | ' #")), QByteArray("ACAO No 5 1a 30o e | ' #"));
    EXPECT_EQ(EscP::printable(QString::fromUtf8("€ ý\t")), QByteArray("? ??"));
}
