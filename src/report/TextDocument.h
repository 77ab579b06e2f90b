#pragma once

#include "report/PageGrowth.h"
#include "report/Printable.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// A text report as a matrix printer sees it: pages of L lines by C columns, texts placed at
// (line, column) with a pitch and a weight, rules and boxes. Columns are counted in the document's
// own pitch (a 96-column page at 12 characters per inch is 8 inches wide); a text of another pitch
// keeps its true width, so 20 characters at 20 cpi take 12 columns of a 12-cpi page. Lines count
// from 1 at the top of the page; column 0 is the left margin.
//
// The document is a model: pages of positioned runs that tests read directly. The preview window,
// the graphic printers and the dot-matrix writer all draw from it.

enum class TextAlign { Left, Right, Centre };

struct TextStyle {
    int cpi = 0;  // 10, 12, 15, 17 or 20 characters per inch; 0 = the document's pitch
    bool bold = false;
    QColor color = QColor(Qt::black);  // graphic printers and the preview only
};

// The font-selection codes of the settlement printouts. Bit 1 is bold; the pitch comes from the
// first of these bits present: 8 (large, 10 cpi), 16 (10 cpi), 32 (12), 64 (15), 256 (17),
// 128 (20); without one the document's pitch is kept. So 33 is 12 cpi bold, 64 is 15 cpi,
// 128 is 20 cpi, 257 is 17 cpi bold.
TextStyle fontCode(int code);

struct TextRun {
    int line = 0;
    TextAlign align = TextAlign::Left;
    double anchor = 0;  // the column given: where the text starts, ends or has its centre
    double left = 0;    // where it starts, in columns of the document's pitch
    double width = 0;   // how wide it is, in the same columns
    QString text;       // as printed: accents removed when the document says so
    TextStyle style;    // the pitch always resolved

    double right() const { return left + width; }
};

// A horizontal rule through the middle of a line, from one column to another.
struct TextRule {
    int line = 0;
    double from = 0;
    double to = 0;
};

// A box whose edges run through the middle of its corner lines and columns.
struct TextBox {
    int top = 0;
    int bottom = 0;
    double left = 0;
    double right = 0;
};

struct TextPage {
    QList<TextRun> runs;
    QList<TextRule> rules;
    QList<TextBox> boxes;

    QList<TextRun> runsOn(int line) const;
    // The rules and boxes as characters of the document's pitch ("-", "+", "|"), for printers
    // and exports that have no lines to draw with.
    QList<TextRun> lineArt(int cpi) const;
    // The line as plain text, every character one column: texts placed by their alignment over
    // the rules and boxes (a text that would overwrite the one before it moves right, one blank
    // after it), trailing blanks removed.
    QString lineText(int line) const;
    // The last line that holds anything (0 on an empty page).
    int lastLine() const;
};

struct TextPageSetup {
    QString title;
    int lines = 66;
    int columns = 96;
    int linesPerInch = 6;  // 6 or 8
    int cpi = 10;          // the default pitch, in which columns are counted
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    double marginMm = 5;       // on each side of the paper
    bool removeAccents = false;  // accented letters printed as plain ones
};

class TextDocument : public Printable {
public:
    // Runs at the start of every page, with its number from 1.
    using PageHeading = std::function<void(TextDocument& doc, int page)>;

    explicit TextDocument(TextPageSetup setup);

    const TextPageSetup& setup() const { return setup_; }
    void setPageHeading(PageHeading heading) { heading_ = std::move(heading); }

    // Starts the first page (printing opens the document by itself when this was not called).
    void open();
    void newPage();
    int pageNumber() const { return int(pages_.size()); }

    void print(int line, double column, const QString& text, TextStyle style = {});
    void printRight(int line, double endColumn, const QString& text, TextStyle style = {});
    void printCentred(int line, double centreColumn, const QString& text, TextStyle style = {});
    void rule(int line, double fromColumn, double toColumn);
    void box(int topLine, double leftColumn, int bottomLine, double rightColumn);

    // Ends the document: "&page&" becomes the number of pages in every text.
    void finish();
    // finish(), then the preview (Preview::show).
    void close();
    bool isFinished() const { return finished_; }

    const QList<TextPage>& pages() const { return growth_ ? growth_->pages : pages_; }
    const TextPage& page(int index) const { return pages().at(index); }

    // A document made a few pages at a time, after the pages already made: each call of `next`
    // fills the next page or pages of `sheet` (an empty document of the same set-up, whose pages
    // then join this one's) and says whether more are to come, or that it failed. Copies of the
    // document share the pages made and the maker. Such pages have no page heading and their texts
    // do not count the pages ("&page&" stays as it is).
    using Step = PageStep;
    using PageMaker = PageGrowth<TextPage, TextDocument>::Maker;
    void makePagesWith(PageMaker next);

    // The widest extent of the document in columns: its own width, or more where a text ends
    // beyond it.
    double contentColumns() const;

    QString title() const override { return setup_.title; }
    int pageCount() const override { return int(pages().size()); }
    QPageLayout pageLayout() const override;
    void paintPage(QPainter& painter, int index) const override;
    QString plainText() const override;
    std::unique_ptr<Printable> clone() const override;
    bool isComplete() const override { return !growth_ || (!growth_->next && !growth_->failed); }
    bool buildFailed() const override { return growth_ && growth_->failed; }
    bool buildMore() const override;

private:
    using Growth = PageGrowth<TextPage, TextDocument>;

    void place(int line, TextAlign align, double anchor, QString text, TextStyle style);
    void layOut(TextRun& run) const;
    TextPage& current();

    TextPageSetup setup_;
    PageHeading heading_;
    QList<TextPage> pages_;  // of a document made whole
    std::shared_ptr<Growth> growth_;
    bool finished_ = false;
};
