#pragma once

#include "report/PageGrowth.h"
#include "report/Printable.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// Form-like pages drawn with lines and proportional type: header texts, ruled tables with column
// titles and alignments, boxes with captions, footers. Everything is placed in millimetres from the
// top-left corner of the page's printable area (inside the margins). A page is filled from the top
// in bands (band()) and from the bottom in footers (footer()); inside a band, items go where the
// layout puts them.

struct BandFont {
    double points = 8;
    bool bold = false;
};

struct BandItem {
    enum class Kind { Text, Frame, Line, Picture };
    Kind kind = Kind::Text;
    QRectF rect;  // a Line runs from rect.topLeft() to rect.bottomRight()
    QString text;  // may hold "\n" for more lines
    BandFont font;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    bool wrap = false;  // long texts break into lines at blanks; otherwise cut at the rectangle
    QImage picture;
};

struct BandColumn {
    QString title;
    double width = 20;  // mm
    Qt::Alignment align = Qt::AlignLeft;  // of the cells; titles are centred
};

struct BandTable {
    QList<BandColumn> columns;
    QList<QStringList> rows;
    int minimumRows = 0;   // empty ruled rows complete the table to this many
    double rowHeight = 4;  // mm, the title row included
    BandFont font{8, false};
    BandFont titleFont{8, true};

    // Lowers the rows, and the type with them, so the table of `rows` rows (the minimum when it is
    // more) and its title row fits `height` mm; a table that fits already keeps its size.
    void shrinkTo(double height, int rows);
};

class BandedPage {
public:
    explicit BandedPage(QSizeF area = {});

    QSizeF area() const { return area_; }
    // The next full-width strip under the bands already taken.
    QRectF band(double height);
    // The next full-width strip above the footers already taken.
    QRectF footer(double height);
    // Height left between the bands and the footers.
    double remaining() const { return footerTop_ - bandBottom_; }

    void text(const QRectF& rect, const QString& text, BandFont font = {},
              Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter, bool wrap = false);
    void frame(const QRectF& rect);
    // A frame with its caption in small type in the top-left corner and a value in the rest
    // (broken into lines when it is long).
    void captionBox(const QRectF& rect, const QString& caption, const QString& value = {}, BandFont valueFont = {},
                    Qt::Alignment valueAlign = Qt::AlignCenter);
    void line(QPointF from, QPointF to);
    void picture(const QRectF& rect, const QImage& image);
    // The height in mm a text takes in this font when broken into lines at blanks within width.
    static double wrappedHeight(const QString& text, BandFont font, double width);
    // The font, made smaller in steps down to minPoints, in which the text broken into lines fits
    // the rectangle (the smallest when none does).
    static BandFont fitting(const QString& text, BandFont font, const QSizeF& size, double minPoints = 4);
    // A ruled table with its top-left corner at `at`: the title row, then the rows (completed to
    // the minimum with empty ones), every cell with a rule under it. Returns its size.
    QSizeF table(QPointF at, const BandTable& table);

    const QList<BandItem>& items() const { return items_; }
    // The texts of the page in the order they were placed.
    QStringList texts() const;

private:
    QSizeF area_;
    double bandBottom_ = 0;
    double footerTop_ = 0;
    QList<BandItem> items_;
};

class BandedReport : public Printable {
public:
    BandedReport(QString title, QPageLayout::Orientation orientation, double marginMm = 10);

    // A new page, to be filled by the caller.
    BandedPage& addPage();
    // The printable area of every page, in millimetres.
    QSizeF area() const;
    // The pages made so far.
    const QList<BandedPage>& pages() const { return growth_ ? growth_->pages : pages_; }

    // A report made a few pages at a time, after the pages already added: each call of `next`
    // fills the next page or pages of `sheet` (a report on the same paper, whose pages then join
    // this one's) and says whether more are to come, or that it failed. Copies of the report
    // share the pages made and the maker.
    using Step = PageStep;
    using PageMaker = PageGrowth<BandedPage, BandedReport>::Maker;
    void makePagesWith(PageMaker next);

    // Shows the report in the preview (Preview::show).
    void close();

    QString title() const override { return title_; }
    int pageCount() const override { return int(pages().size()); }
    QPageLayout pageLayout() const override;
    void paintPage(QPainter& painter, int index) const override;
    QString plainText() const override;
    std::unique_ptr<Printable> clone() const override;
    bool isComplete() const override { return !growth_ || (!growth_->next && !growth_->failed); }
    bool buildFailed() const override { return growth_ && growth_->failed; }
    bool buildMore() const override;

private:
    using Growth = PageGrowth<BandedPage, BandedReport>;

    QString title_;
    QPageLayout::Orientation orientation_;
    double margin_;
    QList<BandedPage> pages_;  // of a report built whole
    std::shared_ptr<Growth> growth_;
};
