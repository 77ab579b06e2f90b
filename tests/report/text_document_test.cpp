#include "finance/RelClientesBlock.h"
#include "report/BodyLines.h"
#include "report/TextDocument.h"
#include "ui/PrintValues.h"

#include "ReportTestSupport.h"

#include <gtest/gtest.h>

namespace {

// linesPerInch defaults to 6 and the title is always "Teste".
TextPageSetup pageOf(int lines, int columns, int cpi, int linesPerInch = 6)
{
    TextPageSetup s;
    s.title = "Teste";
    s.lines = lines;
    s.columns = columns;
    s.cpi = cpi;
    s.linesPerInch = linesPerInch;
    return s;
}

// Where a text was printed: page (from 1) and line; {0, 0} when nowhere.
struct Where {
    int page = 0;
    int line = 0;
    // The defaulted equality compares page and line, and the operator<< below lets gtest print a
    // Where when a check fails.
    bool operator==(const Where&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Where& w) { return os << "page " << w.page << " line " << w.line; }

// Gives the first exact match, scanning pages in order and each page's runs in the order stored. A
// run that merely contains the text doesn't count.
Where find(const TextDocument& doc, const QString& text)
{
    for (int p = 0; p < doc.pageCount(); ++p)
        for (const TextRun& r : doc.page(p).runs)
            if (r.text == text)
                return {p + 1, r.line};
    return {};
}

// Every place a text was printed, in order.
QList<Where> everywhere(const TextDocument& doc, const QString& text)
{
    QList<Where> found;
    for (int p = 0; p < doc.pageCount(); ++p)
        for (const TextRun& r : doc.page(p).runs)
            if (r.text == text)
                found << Where{p + 1, r.line};
    return found;
}

// The customer list's blocks of four lines on its page of 89 lines, a new page when the line
// reaches 90; customer i is named "C<i>".
TextDocument customerBlocks(int blocks, int firstLine)
{
    // The separator strings are globals that another test overwrites, so they are set again before
    // use.
    assignSeparators();
    TextDocument doc(pageOf(89, 96, 17, 8));
    BodyLines body(doc, 6, 89);
    // The first block starts from this global line, so moving it shifts every block on the first
    // page.
    LinhaImpressao = firstLine;
    for (int i = 1; i <= blocks; ++i)
        imprimeBlocoCliente(body, {QString::number(i), QString("C%1").arg(i), "529.982.247-25", 150, 100, 50, 0});
    doc.finish();
    return doc;
}

}  // namespace

TEST(TextPaging, CustomerBlocksOfFourBreakWhenTheLineReaches90)
{
    const TextDocument doc = customerBlocks(25, 6);
    ASSERT_EQ(doc.pageCount(), 2);
    for (int i = 1; i <= 21; ++i)
        EXPECT_EQ(find(doc, QString("C%1").arg(i)), (Where{1, 6 + 4 * (i - 1)})) << "block " << i;
    EXPECT_EQ(find(doc, "C21"), (Where{1, 86}));
    EXPECT_EQ(everywhere(doc, "VL.REPASSE:").value(20), (Where{1, 88}));
    const QList<Where> separators = everywhere(doc, SeparadorTraco96);
    EXPECT_TRUE(separators.contains(Where{1, 89})) << "the 21st block keeps its separator on line 89";
    EXPECT_EQ(find(doc, "C22"), (Where{2, 6}));
    EXPECT_EQ(separators.value(separators.size() - 1), (Where{2, 21}));
    EXPECT_EQ(separators.size(), 25);
}

TEST(TextPaging, CustomerBlockSeparatorLeftOutOnLines87And88)
{
    // Started two lines lower, the 20th block's separator would fall on line 87 and the next
    // block runs over the page break.
    const TextDocument doc = customerBlocks(22, 8);
    const QList<Where> separators = everywhere(doc, SeparadorTraco96);
    EXPECT_TRUE(separators.contains(Where{1, 83}));
    EXPECT_EQ(find(doc, "C20"), (Where{1, 84}));
    EXPECT_EQ(everywhere(doc, "VL.REPASSE:").value(19), (Where{1, 86}));
    EXPECT_FALSE(separators.contains(Where{1, 87})) << "line 87 carries no separator";
    EXPECT_EQ(find(doc, "C21"), (Where{1, 88}));
    EXPECT_EQ(everywhere(doc, "VL.KIT....:").value(20), (Where{1, 89}));
    EXPECT_EQ(everywhere(doc, "VL.REPASSE:").value(20), (Where{2, 6}));
    EXPECT_TRUE(separators.contains(Where{2, 7}));
    for (const Where& w : separators)
        EXPECT_TRUE(w.line < 87 || w.line == 89) << w;
    // 22 blocks give only 21 separators, because block 20's is dropped.
    EXPECT_EQ(separators.size(), 21);
}

TEST(TextPaging, RowsOfThreeLinesBreakPast63)
{
    TextDocument doc(pageOf(66, 96, 17));
    BodyLines body(doc, 6, 63);
    for (int i = 1; i <= 25; ++i) {
        body.print(1, QString("R%1").arg(i));
        body.advance();
        body.print(1, QString("S%1").arg(i));
        body.advance(2);
    }
    doc.finish();
    EXPECT_EQ(find(doc, "R1"), (Where{1, 6}));
    EXPECT_EQ(find(doc, "S1"), (Where{1, 7}));
    EXPECT_EQ(find(doc, "R2"), (Where{1, 9}));
    EXPECT_EQ(find(doc, "R20"), (Where{1, 63}));
    EXPECT_EQ(find(doc, "S20"), (Where{2, 6}));
    EXPECT_EQ(find(doc, "R21"), (Where{2, 8}));
    EXPECT_EQ(doc.pageCount(), 2);
}

TEST(TextPaging, OneLineRowsFill83LinesOfAn88LinePage)
{
    TextDocument doc(pageOf(88, 96, 12, 8));
    int headings = 0;
    doc.setPageHeading([&](TextDocument& d, int page) {
        ++headings;
        d.print(1, 48, QString("Heading %1").arg(page));
    });
    BodyLines body(doc, 6, 88);
    for (int i = 1; i <= 100; ++i) {
        body.print(1, QString("row %1").arg(i));
        body.advance();
    }
    doc.finish();
    ASSERT_EQ(doc.pageCount(), 2);
    EXPECT_EQ(headings, 2);
    EXPECT_EQ(doc.page(0).runs.size(), 1 + 83);
    EXPECT_EQ(find(doc, "row 83"), (Where{1, 88}));
    EXPECT_EQ(find(doc, "row 84"), (Where{2, 6}));
    EXPECT_EQ(find(doc, "Heading 2"), (Where{2, 1}));
}

TEST(TextPaging, ContinuationRepeatsTheColumnHeadingsAfterABreak)
{
    TextDocument doc(pageOf(20, 96, 12));
    BodyLines body(doc, 5, 10);
    auto headings = [&] {
        body.print(1, "HEADINGS");
        body.advance();
        body.print(1, SeparadorTraco96);
        body.advance();
    };
    headings();
    body.setContinuation(headings);
    for (int i = 1; i <= 6; ++i) {
        body.print(1, QString("row %1").arg(i));
        body.advance();
    }
    doc.finish();
    ASSERT_EQ(doc.pageCount(), 2);
    EXPECT_EQ(doc.page(1).lineText(5), " HEADINGS");
    EXPECT_EQ(doc.page(1).lineText(6).size(), 97);
    EXPECT_EQ(find(doc, "row 4"), (Where{1, 10}));
    EXPECT_EQ(find(doc, "row 5"), (Where{2, 7}));
}

TEST(TextPaging, PageCountReplacedOnEveryPageAndRealigned)
{
    TextDocument doc(pageOf(66, 96, 17));
    doc.setPageHeading([](TextDocument& d, int page) {
        d.printRight(1, 96, "PÁGINA: " + QString::number(page) + " de &page&", {20});
    });
    BodyLines body(doc, 6, 63);
    // With 58 body lines a page (6 to 63), 150 advances need 3 pages.
    for (int i = 0; i < 150; ++i)
        body.advance();
    EXPECT_EQ(doc.page(0).runs.first().text, "PÁGINA: 1 de &page&");
    doc.finish();
    ASSERT_EQ(doc.pageCount(), 3);
    for (int p = 0; p < 3; ++p) {
        const TextRun& r = doc.page(p).runs.first();
        EXPECT_EQ(r.text, QString("PÁGINA: %1 de 3").arg(p + 1));
        EXPECT_DOUBLE_EQ(r.right(), 96);
        // "PÁGINA: 1 de 3" is 14 characters at 20 cpi on a 17 cpi page. That makes 14 × 17 / 20 =
        // 11.9 columns, set again so the run still ends at column 96.
        EXPECT_DOUBLE_EQ(r.width, 14 * 17 / 20.0);
    }
}

TEST(TextPlacement, AlignedAtExactColumnsWithTheTextsOwnPitch)
{
    struct Case {
        int pageCpi;
        TextAlign align;
        double anchor;
        const char* text;
        int cpi;
        double left;
        double right;
    };
    const Case cases[] = {
        {12, TextAlign::Left, 1, "REPRESENTANTE", 0, 1, 14},
        {12, TextAlign::Right, 96, "1.234,56", 0, 88, 96},
        {12, TextAlign::Right, 100, "PÁGINA: 1 de 2", 20, 100 - 14 * 0.6, 100},  // past the 96 columns
        {17, TextAlign::Centre, 48, "Relação de Clientes", 12, 48 - 19 * 17 / 24.0, 48 + 19 * 17 / 24.0},
        {12, TextAlign::Centre, 35, "CADASTRO DA REVENDA", 10, 35 - 19 * 0.6, 35 + 19 * 0.6},
        {10, TextAlign::Left, 0, "x", 15, 0, 10 / 15.0},
    };
    for (const Case& c : cases) {
        TextDocument doc(pageOf(66, 96, c.pageCpi));
        const QString text = QString::fromUtf8(c.text);
        switch (c.align) {
        case TextAlign::Left: doc.print(3, c.anchor, text, {c.cpi}); break;
        case TextAlign::Right: doc.printRight(3, c.anchor, text, {c.cpi}); break;
        case TextAlign::Centre: doc.printCentred(3, c.anchor, text, {c.cpi}); break;
        }
        const TextRun& r = doc.page(0).runs.at(0);
        EXPECT_NEAR(r.left, c.left, 1e-9) << c.text;
        EXPECT_NEAR(r.right(), c.right, 1e-9) << c.text;
        // A style cpi of 0 is stored as the page's cpi.
        EXPECT_EQ(r.style.cpi, c.cpi ? c.cpi : c.pageCpi) << c.text;
        EXPECT_EQ(r.line, 3);
    }
}

TEST(TextPlacement, LineTextPutsEveryCharacterInItsColumn)
{
    TextDocument doc(pageOf(66, 96, 17));
    doc.printRight(1, 96, "VALOR");
    doc.printCentred(2, 48, "TITULO");  // 6 letters centred on 48: columns 45 to 50
    doc.print(3, 1, "A");
    doc.print(3, 10, "B");
    doc.rule(4, 0, 96);
    doc.box(5, 1, 8, 10);
    doc.print(6, 2, "ROTA");
    const TextPage& p = doc.page(0);
    // "VALOR" ends at column 96, so it starts after 96 − 5 = 91 spaces.
    EXPECT_EQ(p.lineText(1), QString(91, ' ') + "VALOR");
    EXPECT_EQ(p.lineText(2), QString(45, ' ') + "TITULO");
    EXPECT_EQ(p.lineText(3), " A        B");
    EXPECT_EQ(p.lineText(4), QString(96, '-'));
    EXPECT_EQ(p.lineText(5), " +--------+");
    EXPECT_EQ(p.lineText(6), " |ROTA    |");
    EXPECT_EQ(p.lineText(7), " |        |");
    EXPECT_EQ(p.lineText(8), " +--------+");
    EXPECT_EQ(p.lastLine(), 8);
    // contentColumns follows the furthest right edge of any run. It grows from 96 to 100 once a
    // run ends at column 100.
    EXPECT_DOUBLE_EQ(doc.contentColumns(), 96);
    doc.printRight(9, 100, "X");
    EXPECT_DOUBLE_EQ(doc.contentColumns(), 100);
}

TEST(TextPlacement, AccentsRemovedOnlyWhenTheDocumentSaysSo)
{
    TextPageSetup plain = pageOf(66, 96, 12);
    plain.removeAccents = true;
    TextDocument without(plain);
    TextDocument with(pageOf(66, 96, 12));
    const QString text = QString::fromUtf8("RELAÇÃO São João Nº 05 | D'ÁVILA ü");
    without.print(1, 1, text);
    with.print(1, 1, text);
    // The accents come off the letters, while "º" is left as it is.
    EXPECT_EQ(without.page(0).runs.at(0).text, QString::fromUtf8("RELACAO Sao Joao Nº 05 | D'AVILA u"));
    EXPECT_EQ(with.page(0).runs.at(0).text, text);
}

TEST(TextPlacement, FontSelectionCodes)
{
    struct Case {
        int code;
        int cpi;
        bool bold;
    };
    // In these cases every odd code is bold and every even code isn't. Code 1 sets no pitch (cpi
    // 0), and code 0 sets neither pitch nor bold.
    const Case cases[] = {{41, 10, true}, {33, 12, true},  {65, 15, true},  {64, 15, false},  {32, 12, false},
                          {128, 20, false}, {256, 17, false}, {257, 17, true}, {17, 10, true}, {1, 0, true}, {0, 0, false}};
    for (const Case& c : cases) {
        const TextStyle s = fontCode(c.code);
        EXPECT_EQ(s.cpi, c.cpi) << c.code;
        EXPECT_EQ(s.bold, c.bold) << c.code;
    }
    TextDocument doc(pageOf(88, 96, 12, 8));
    doc.print(1, 1, "x", fontCode(1));
    // The pitch of 0 from code 1 becomes the document's 12 cpi when the run is stored.
    EXPECT_EQ(doc.page(0).runs.at(0).style.cpi, 12) << "no pitch bit keeps the document's pitch";
}

TEST(TextPlacement, PlainTextHasEveryPageEndedByAFormFeed)
{
    TextDocument doc(pageOf(10, 40, 10));
    doc.print(2, 0, "one");
    doc.newPage();
    doc.print(1, 2, "two");
    doc.finish();
    EXPECT_EQ(doc.plainText(), "\none\n\f  two\n\f");
}

TEST(PrintValues, SeparatorsAreReassigned)
{
    // This test spoils the global on purpose, which is why the other tests call assignSeparators
    // first.
    SeparadorTraco96 = "spoilt";
    assignSeparators();
    EXPECT_EQ(SeparadorTraco96, QString(96, '-'));
    EXPECT_EQ(SeparadorIgual96, QString(96, '='));
    EXPECT_EQ(SeparadorTraco136, QString(136, '-'));
}

TEST(TextPaging, CustomerNameEndsBeforeTheCpfColumn)
{
    assignSeparators();
    TextDocument doc(pageOf(89, 96, 17, 8));
    BodyLines body(doc, 6, 89);
    const QString nome = QString("MARIA DAS DORES ").repeated(5);  // 80 characters, the column's size
    imprimeBlocoCliente(body, {"7", nome, "529.982.247-25", 0, 0, 0, 0});
    const QString line = doc.page(0).lineText(6);
    // The name starts at column 10 and is cut to 59 characters. The CPF field follows at column
    // 69, starting with a space.
    EXPECT_EQ(line.mid(10, 59), nome.left(59));
    EXPECT_EQ(line.mid(69), " 529.982.247-25") << line.toStdString();
}
