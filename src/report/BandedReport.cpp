/*
 * Lays out report pages as lists of drawing items measured in millimetres and paints them later.
 * BandedPage stacks bands down from the top and footers up from the bottom. It records text,
 * frames, lines and pictures as BandItems and builds ruled tables out of them. BandedReport owns
 * the pages, can defer making more through a Growth, and paintPage replays one page's items with
 * the painter scaled to tenths of a millimetre. plainText builds every page and joins the pages'
 * texts, ending each page with a form feed.
 */
#include "report/BandedReport.h"

#include "report/Preview.h"
#include "report/PrintSettings.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>
#include <optional>

namespace {

constexpr double kCellPadding = 0.8;  // mm between a cell's rule and its text
constexpr double kUnitsPerMm = 10;    // pages are painted in tenths of a millimetre

// Scales a rectangle from millimetres into painting units by the factor 10.
QRectF units(const QRectF& mm)
{
    return QRectF(mm.x() * kUnitsPerMm, mm.y() * kUnitsPerMm, mm.width() * kUnitsPerMm, mm.height() * kUnitsPerMm);
}

QFont fontFor(const BandFont& f)
{
    QFont font = PrintSettings::sansFont(f.bold);
    // Pixel sizes follow the painter's scale, so type keeps its size on screens and printers alike.
    font.setPixelSize(std::max(1, qRound(f.points * 25.4 / 72 * kUnitsPerMm)));
    return font;
}

}  // namespace

// ---- BandedPage ----

BandedPage::BandedPage(QSizeF area) : area_(area), footerTop_(area.height()) {}

// Each band starts where the previous one ended, so successive bands stack downward without
// overlapping.
QRectF BandedPage::band(double height)
{
    const QRectF r(0, bandBottom_, area_.width(), height);
    bandBottom_ += height;
    return r;
}

// Footers grow upward from the bottom of the area: in an area 270 mm high, footer(10) covers 260
// to 270 and a following footer(5) covers 255 to 260.
QRectF BandedPage::footer(double height)
{
    footerTop_ -= height;
    return QRectF(0, footerTop_, area_.width(), height);
}

void BandedPage::text(const QRectF& rect, const QString& text, BandFont font, Qt::Alignment align, bool wrap)
{
    BandItem item;
    item.kind = BandItem::Kind::Text;
    item.rect = rect;
    item.text = text;
    item.font = font;
    item.align = align;
    item.wrap = wrap;
    items_ << item;
}

// Measured with the same font and units as painting, so the height matches the wrapped text as
// drawn; the very tall room keeps the height from being clipped, and the result is turned back
// into millimetres.
double BandedPage::wrappedHeight(const QString& text, BandFont font, double width)
{
    const QFontMetricsF metrics(fontFor(font));
    const QRectF room(0, 0, width * kUnitsPerMm, 1e7);
    return metrics.boundingRect(room, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text).height() / kUnitsPerMm;
}

// Steps down by quarter points while the text is too tall and the next step stays at or above
// minPoints: from 9 pt with minimum 8 it tries 8.75, 8.5, 8.25 and 8. At the minimum it can still
// be too tall.
BandFont BandedPage::fitting(const QString& text, BandFont font, const QSizeF& size, double minPoints)
{
    while (font.points - 0.25 >= minPoints && wrappedHeight(text, font, size.width()) > size.height())
        font.points -= 0.25;
    return font;
}

void BandedPage::frame(const QRectF& rect)
{
    BandItem item;
    item.kind = BandItem::Kind::Frame;
    item.rect = rect;
    items_ << item;
}

// The 6-point caption sits in a top strip of min(half the height, 3 mm), and the wrapped value
// fills the rest. A 5 mm box gives 2.5 mm and 2.5 mm; a 10 mm box gives 3 mm and 7 mm. Without a
// caption, the value takes the whole box.
void BandedPage::captionBox(const QRectF& rect, const QString& caption, const QString& value, BandFont valueFont,
                            Qt::Alignment valueAlign)
{
    frame(rect);
    const BandFont captionFont{6, false};
    const double captionHeight = std::min(rect.height() / 2, 3.0);
    if (!caption.isEmpty())
        text(QRectF(rect.x() + kCellPadding, rect.y() + 0.3, rect.width() - 2 * kCellPadding, captionHeight), caption,
             captionFont, Qt::AlignLeft | Qt::AlignTop);
    if (!value.isEmpty()) {
        const double top = caption.isEmpty() ? rect.y() : rect.y() + captionHeight;
        text(QRectF(rect.x() + kCellPadding, top, rect.width() - 2 * kCellPadding, rect.bottom() - top), value,
             valueFont, valueAlign, true);
    }
}

void BandedPage::line(QPointF from, QPointF to)
{
    BandItem item;
    item.kind = BandItem::Kind::Line;
    // The rectangle is not normalized, so its topLeft and bottomRight give back from and to even
    // for a line drawn leftward or upward.
    item.rect = QRectF(from, to);
    items_ << item;
}

void BandedPage::picture(const QRectF& rect, const QImage& image)
{
    BandItem item;
    item.kind = BandItem::Kind::Picture;
    item.rect = rect;
    item.picture = image;
    items_ << item;
}

// A title row plus max(rows, minimumRows) body rows: 3 values with a minimum of 5 and a row height
// of 4 mm make a table 24 mm tall. Rules run between columns and under the title and each row.
// Empty values draw nothing; values keep the column's horizontal alignment and are centred
// vertically.
QSizeF BandedPage::table(QPointF at, const BandTable& t)
{
    double width = 0;
    for (const BandColumn& c : t.columns)
        width += c.width;
    const int rows = std::max(int(t.rows.size()), t.minimumRows);
    const double height = (rows + 1) * t.rowHeight;

    frame(QRectF(at, QSizeF(width, height)));
    double x = at.x();
    for (int c = 0; c < t.columns.size(); ++c) {
        const BandColumn& col = t.columns.at(c);
        if (c > 0)
            line(QPointF(x, at.y()), QPointF(x, at.y() + height));
        auto cell = [&](int row) {
            return QRectF(x + kCellPadding, at.y() + row * t.rowHeight, col.width - 2 * kCellPadding, t.rowHeight);
        };
        text(cell(0), col.title, t.titleFont, Qt::AlignCenter);
        for (int r = 0; r < t.rows.size(); ++r) {
            const QStringList& values = t.rows.at(r);
            if (c < values.size() && !values.at(c).isEmpty())
                text(cell(r + 1), values.at(c), t.font, (col.align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
        }
        x += col.width;
    }
    for (int r = 1; r <= rows; ++r) {
        const double y = at.y() + r * t.rowHeight;
        line(QPointF(at.x(), y), QPointF(at.x() + width, y));
    }
    return QSizeF(width, height);
}

// Row height is only ever lowered, and so are the fonts. For example, 50 mm for 9 rows gives a fit
// of 5 mm; 5 × 72 / 25.4 × 0.8 ≈ 11.34 pt, which rounds down to 11.25 pt.
void BandTable::shrinkTo(double height, int rows)
{
    const double fit = height / (std::max(rows, minimumRows) + 1);
    if (fit >= rowHeight)
        return;
    rowHeight = fit;
    // Type of about four fifths of the row, in quarter points.
    const double points = std::floor(fit * 72 / 25.4 * 0.8 * 4) / 4;
    font.points = std::min(font.points, points);
    titleFont.points = std::min(titleFont.points, points);
}

QStringList BandedPage::texts() const
{
    QStringList out;
    for (const BandItem& item : items_)
        if (item.kind == BandItem::Kind::Text)
            out << item.text;
    return out;
}

// ---- BandedReport ----

BandedReport::BandedReport(QString title, QPageLayout::Orientation orientation, double marginMm)
    : title_(std::move(title)), orientation_(orientation), margin_(marginMm)
{
}

BandedPage& BandedReport::addPage()
{
    // Once a growth is set, new pages go to its list rather than pages_.
    QList<BandedPage>& pages = growth_ ? growth_->pages : pages_;
    pages.append(BandedPage(area()));
    return pages.last();
}

void BandedReport::makePagesWith(PageMaker next)
{
    // The pages made so far and the maker go to Growth::after, and pages_ is emptied so addPage
    // then appends to the growth's list.
    growth_ = Growth::after(pages(), std::move(next));
    pages_.clear();
}

bool BandedReport::buildMore() const
{
    // False without a growth; otherwise the growth gets a fresh report with the same title,
    // orientation and margin, plus a way to read that report's pages.
    return growth_ && growth_->makeMore(BandedReport(title_, orientation_, margin_),
                                        [](const BandedReport& sheet) { return sheet.pages_; });
}

QSizeF BandedReport::area() const { return pageLayout().paintRect(QPageLayout::Millimeter).size(); }

void BandedReport::close() { Preview::show(*this); }

QPageLayout BandedReport::pageLayout() const
{
    return QPageLayout(PrintSettings::paper(), orientation_, QMarginsF(margin_, margin_, margin_, margin_),
                       QPageLayout::Millimeter);
}

// An index outside the pages paints nothing. The painter is moved to the printable area's corner
// in points and scaled by 72 / 25.4 / 10 per unit, so items drawn in tenths of a millimetre land
// at their size; rules are 0.2 mm wide. save and restore leave the caller's painter as it was.
void BandedReport::paintPage(QPainter& painter, int index) const
{
    const QList<BandedPage>& all = pages();
    if (index < 0 || index >= all.size())
        return;
    painter.save();
    painter.translate(pageLayout().paintRect(QPageLayout::Point).topLeft());
    painter.scale(72 / 25.4 / kUnitsPerMm, 72 / 25.4 / kUnitsPerMm);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPen rulePen(Qt::black, 0.2 * kUnitsPerMm);
    // The font changes only where the type does: a page holds hundreds of cells of one type.
    std::optional<BandFont> current;
    for (const BandItem& item : all.at(index).items()) {
        switch (item.kind) {
        case BandItem::Kind::Text:
            painter.setPen(Qt::black);
            if (!current || current->points != item.font.points || current->bold != item.font.bold) {
                painter.setFont(fontFor(item.font));
                current = item.font;
            }
            painter.drawText(units(item.rect), int(item.align) | (item.wrap ? Qt::TextWordWrap : 0), item.text);
            break;
        case BandItem::Kind::Frame:
            painter.setPen(rulePen);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(units(item.rect));
            break;
        case BandItem::Kind::Line:
            painter.setPen(rulePen);
            painter.drawLine(units(item.rect).topLeft(), units(item.rect).bottomRight());
            break;
        case BandItem::Kind::Picture:
            painter.drawImage(units(item.rect), item.picture);
            break;
        }
    }
    painter.restore();
}

QString BandedReport::plainText() const
{
    // Deferred pages are built first, so the text covers every page; each page's texts are one per
    // line, followed by a form feed.
    buildAll();
    QString out;
    for (const BandedPage& page : pages())
        out += page.texts().join('\n') + "\n\f";
    return out;
}

// The copy carries the pages and any pending growth, so the clone prints the same report.
std::unique_ptr<Printable> BandedReport::clone() const { return std::make_unique<BandedReport>(*this); }
