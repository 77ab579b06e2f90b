/*
 * Exercises BandedPage's layout and BandedReport's painting. Tables are padded with empty ruled
 * rows up to a minimum, cells keep their column's alignment, and bands are taken from the top
 * while footers are taken from the bottom. A caption box becomes a frame and two texts that paint
 * inside the page margin. The helpers look for items in page.items() by kind, geometry or exact
 * text.
 */
#include "report/BandedReport.h"

#include "ReportTestSupport.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// The horizontal lines of a page between two x positions, by their y.
QList<double> rulesAcross(const BandedPage& page, double x1, double x2)
{
    QList<double> ys;
    // Keeps only horizontal lines whose ends sit exactly on x1 and x2. The comparison is exact, so
    // the table's width must come out exactly.
    for (const BandItem& i : page.items())
        if (i.kind == BandItem::Kind::Line && i.rect.top() == i.rect.bottom() && i.rect.left() == x1 && i.rect.right() == x2)
            ys << i.rect.top();
    return ys;
}

// The pointer points into page.items() and is only good until the page changes.
const BandItem* textItem(const BandedPage& page, const QString& text)
{
    for (const BandItem& i : page.items())
        if (i.kind == BandItem::Kind::Text && i.text == text)
            return &i;
    return nullptr;
}

BandTable productTable(int rows, int minimum)
{
    BandTable t;
    // The widths add up to 65, which is the table width the tests expect.
    t.columns = {{"CÓDIGO", 40, Qt::AlignHCenter}, {"QTDE.", 10, Qt::AlignHCenter}, {"TOTAL", 15, Qt::AlignRight}};
    // The quantity is zero-padded to two digits, so row 3 gives "PRODUTO 3", "03" and "3,00".
    for (int i = 1; i <= rows; ++i)
        t.rows << QStringList{QString("PRODUTO %1").arg(i), QString("%1").arg(i, 2, 10, QChar('0')), QString("%1,00").arg(i)};
    t.minimumRows = minimum;
    t.rowHeight = 4;
    return t;
}

}  // namespace

TEST(Banded, TablesAreCompletedWithEmptyRuledRows)
{
    struct Case {
        int rows;
        int minimum;
        int ruled;
    };
    // A table with fewer rows than its minimum is padded to the minimum, even when it has none (0
    // rows gives 29). More rows than the minimum (35 against 32) are all ruled.
    for (const Case& c : {Case{3, 32, 32}, Case{0, 29, 29}, Case{35, 32, 35}}) {
        BandedPage page(QSizeF(280, 190));
        const QSizeF size = page.table(QPointF(5, 20), productTable(c.rows, c.minimum));
        // The height covers one title row plus the ruled rows. For 3 rows with a minimum of 32
        // that is 33 × 4 = 132.
        EXPECT_EQ(size, QSizeF(65, (c.ruled + 1) * 4.0)) << c.rows;
        const QList<double> rules = rulesAcross(page, 5, 70);
        ASSERT_EQ(rules.size(), c.ruled) << c.rows;
        // The first rule sits one row below the top: 20 + 4 = 24. The last sits at 20 + 32 × 4 =
        // 148 in the first case.
        EXPECT_EQ(rules.first(), 24);  // under the title row
        EXPECT_EQ(rules.last(), 20 + c.ruled * 4.0);
        EXPECT_EQ(page.texts().mid(0, 1 + c.rows).first(), "CÓDIGO");
    }
}

TEST(Banded, CellsKeepTheirColumnsAlignment)
{
    BandedPage page(QSizeF(280, 190));
    page.table(QPointF(0, 0), productTable(2, 5));
    const BandItem* title = textItem(page, "TOTAL");
    const BandItem* value = textItem(page, "2,00");
    const BandItem* name = textItem(page, "PRODUTO 2");
    ASSERT_TRUE(title && value && name);
    // Titles are centred and bold, while cells take their column's horizontal alignment and are
    // centred vertically.
    EXPECT_EQ(title->align, Qt::AlignCenter);
    EXPECT_TRUE(title->font.bold);
    EXPECT_EQ(value->align, Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_EQ(name->align, Qt::AlignHCenter | Qt::AlignVCenter);
    // The TOTAL column spans x 50 to 65, after 40 + 10 of the earlier columns.
    EXPECT_GE(value->rect.left(), 50);
    EXPECT_LE(value->rect.right(), 65);
    EXPECT_EQ(value->rect.top(), 8);  // the second row under the titles
}

TEST(Banded, BandsFromTheTopFootersFromTheBottom)
{
    BandedPage page(QSizeF(200, 100));
    // Each band continues below the last one, and each footer is taken above the previous footer.
    // This leaves 100 − 10 − 5 − 4 − 6 = 75 in between.
    EXPECT_EQ(page.band(10), QRectF(0, 0, 200, 10));
    EXPECT_EQ(page.band(5), QRectF(0, 10, 200, 5));
    EXPECT_EQ(page.footer(4), QRectF(0, 96, 200, 4));
    EXPECT_EQ(page.footer(6), QRectF(0, 90, 200, 6));
    EXPECT_EQ(page.remaining(), 75);
}

TEST(Banded, CaptionBoxesAndPagesArePainted)
{
    BandedReport report("Prestação de Contas", QPageLayout::Portrait, 10);
    EXPECT_EQ(report.pageLayout().orientation(), QPageLayout::Portrait);
    BandedPage& page = report.addPage();
    // The page area matches the layout's printable rectangle in millimetres.
    EXPECT_NEAR(page.area().width(), report.pageLayout().paintRect(QPageLayout::Millimeter).width(), 1e-9);
    page.captionBox(QRectF(0, 0, 60, 12), "VENDIDO R$", "1.234,56", {12, true});
    // The frame comes first, then the caption and then the value, and only the value wraps.
    ASSERT_EQ(page.items().size(), 3);
    EXPECT_EQ(page.items()[0].kind, BandItem::Kind::Frame);
    EXPECT_EQ(page.texts(), (QStringList{"VENDIDO R$", "1.234,56"}));
    EXPECT_TRUE(page.items()[2].wrap);
    // Each text becomes a line of its own, and each page ends with a form feed.
    EXPECT_EQ(report.plainText(), "VENDIDO R$\n1.234,56\n\f");

    const double ppp = 2;
    QImage img((report.pageLayout().fullRect(QPageLayout::Point).size() * ppp).toSize(), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.scale(ppp, ppp);
    report.paintPage(p, 0);
    p.end();
    // The value is drawn inside its box (10 mm margin; the box is 60 x 12 mm).
    const double mm = 72 / 25.4 * ppp;
    int ink = 0, outside = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 128) {
                const bool inBox = x >= 9 * mm && x <= 71 * mm && y >= 9 * mm && y <= 23 * mm;
                (inBox ? ink : outside)++;
            }
    EXPECT_GT(ink, 200);
    EXPECT_EQ(outside, 0);
}
