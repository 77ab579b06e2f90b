/*
 * Builds and draws the text-report model: a TextDocument gathers positioned runs, rules and boxes
 * into TextPages. It writes them to its own page list, or, after makePagesWith, to a shared Growth
 * whose pages it then reads instead. place resolves each run's pitch and lays it out in columns of
 * the document's pitch; finish puts the page count in and lays the changed runs out again.
 * paintPage fits the column and line grid into the paper's paint rectangle and draws each glyph at
 * a fixed cell advance. lineText and lineArt give the same page as plain characters, and newPage
 * runs the heading after appending, so the heading's prints land on the new page.
 */
#include "report/TextDocument.h"

#include "db/Text.h"
#include "report/Preview.h"
#include "report/PrintSettings.h"

#include <QGlyphRun>
#include <QHash>
#include <QPainter>
#include <QRawFont>
#include <QtMath>
#include <algorithm>
#include <climits>

namespace {

// The only pitches accepted; validPitch turns any other value, 0 included, into the fallback,
// which is how a style pitch of 0 becomes the document's pitch.
const int kPitches[] = {10, 12, 15, 17, 20};

int validPitch(int cpi, int fallback)
{
    return std::find(std::begin(kPitches), std::end(kPitches), cpi) != std::end(kPitches) ? cpi : fallback;
}

// Accented letters become plain ones by the program's own table; every other character (the
// bars and quotes of a layout included) is printed as it is.
QString plainLetters(const QString& text)
{
    QString out = text;
    // Each non-ASCII letter is replaced by the first character of its converted form, so the text
    // keeps its length and its columns.
    for (QChar& c : out)
        if (c.isLetter() && c.unicode() > 0x7f)
            c = RemoveAcentos(QString(c)).at(0);
    return out;
}

// The first cell a text of n characters takes when every character is one column.
int firstCell(TextAlign align, double anchor, int n)
{
    // Worked example: a 5-character text centred on 10 starts at qRound(7.5) = 8; right-aligned on
    // 10 it takes cells 5 to 9, ending just before the anchor as layOut's left = anchor - width
    // does.
    switch (align) {
    case TextAlign::Left: return qRound(anchor);
    case TextAlign::Right: return qRound(anchor) - n;
    case TextAlign::Centre: return qRound(anchor - n / 2.0);
    }
    return 0;
}

// Pads the line with blanks up to the cell being written and overwrites what is there; cells left
// of 0 are dropped, so a text put at -2 loses its first two characters.
void putText(QString& line, int at, const QString& text)
{
    for (int i = 0; i < text.size(); ++i) {
        const int cell = at + i;
        if (cell < 0)
            continue;
        if (cell >= line.size())
            line += QString(cell - line.size() + 1, ' ');
        line[cell] = text[i];
    }
}

// The monospaced face drawn at exact pitches: every glyph is placed at its own cell, whatever
// the face's natural width, so a page keeps its columns on any screen or printer.
struct MonoFace {
    QRawFont raw;
    // Kept when the face has no glyph for "M" or reports no positive advance for it.
    double advancePerPixel = 0.6;  // a glyph's advance at pixel size 1
};

// Faces are cached by family list and weight, so a different monospaced font from PrintSettings
// gets its own entry. Each face is measured once at pixel size 1000, and the "M" advance divided
// by 1000 gives the advance per pixel.
MonoFace monoFace(bool bold)
{
    // Kept for the whole run (never destroyed, so no font outlives the font database at exit).
    static auto* cache = new QHash<QString, MonoFace>;
    const QFont font = PrintSettings::monospacedFont(bold);
    const QString key = font.families().join(',') + (bold ? "/b" : "/r");
    auto it = cache->find(key);
    if (it == cache->end()) {
        MonoFace face;
        face.raw = QRawFont::fromFont(font);
        face.raw.setPixelSize(1000);
        const QList<quint32> m = face.raw.glyphIndexesForString(QStringLiteral("M"));
        if (!m.isEmpty()) {
            const QList<QPointF> adv = face.raw.advancesForGlyphIndexes(m);
            if (!adv.isEmpty() && adv.first().x() > 0)
                face.advancePerPixel = adv.first().x() / 1000.0;
        }
        it = cache->insert(key, face);
    }
    return *it;
}

}  // namespace

// Bits are tried in the table's order, so 256 wins over 128 (384 is 17 cpi) and 8 over all others.
// A code with no pitch bit leaves cpi at 0, which place later resolves; 33 gives bold from bit 1
// and 12 cpi from bit 32.
TextStyle fontCode(int code)
{
    static const struct { int bit; int cpi; } pitchBits[] = {{8, 10}, {16, 10}, {32, 12}, {64, 15}, {256, 17}, {128, 20}};
    TextStyle s;
    s.bold = code & 1;
    for (const auto& p : pitchBits)
        if (code & p.bit) {
            s.cpi = p.cpi;
            break;
        }
    return s;
}

// ---- TextPage ----

QList<TextRun> TextPage::runsOn(int line) const
{
    QList<TextRun> out;
    for (const TextRun& r : runs)
        if (r.line == line)
            out << r;
    // Runs with the same left keep the order they were printed in.
    std::stable_sort(out.begin(), out.end(), [](const TextRun& a, const TextRun& b) { return a.left < b.left; });
    return out;
}

// Cells are rounded, so a rule from 2.4 to 7.6 becomes six dashes from cell 2. A rule of zero or
// negative length adds nothing. The pitch given is only stamped on the runs; lineText passes 0.
QList<TextRun> TextPage::lineArt(int cpi) const
{
    QList<TextRun> out;
    auto add = [&](int line, int cell, const QString& text) {
        TextRun r;
        r.line = line;
        r.anchor = r.left = cell;
        r.width = text.size();
        r.text = text;
        r.style.cpi = cpi;
        out << r;
    };
    for (const TextRule& rule : rules) {
        const int from = qRound(rule.from), to = qRound(rule.to);
        if (to > from)
            add(rule.line, from, QString(to - from, '-'));
    }
    for (const TextBox& b : boxes) {
        const int l = qRound(b.left), r = qRound(b.right);
        // Left 2 and right 6 give "+---+", covering cells 2 to 6; a box with no width gives a
        // single "+" and one "|" on each inner line.
        const QString edge = r > l ? "+" + QString(r - l - 1, '-') + "+" : QStringLiteral("+");
        add(b.top, l, edge);
        if (b.bottom != b.top)
            add(b.bottom, l, edge);
        for (int line = b.top + 1; line < b.bottom; ++line) {
            add(line, l, "|");
            if (r != l)
                add(line, r, "|");
        }
    }
    return out;
}

// Line art is laid first and texts over it. Texts are placed by character count, not by
// pitch-scaled width. With "ABC" at cell 0 and "XY" at cell 2, the second moves to 4, giving "ABC
// XY".
QString TextPage::lineText(int line) const
{
    QString out;
    for (const TextRun& r : lineArt(0))
        if (r.line == line)
            putText(out, qRound(r.left), r.text);
    // Texts of any pitch take one character each here; one that would run into the text before
    // it moves right, one blank after it, so that every text stays readable.
    QList<QPair<int, QString>> texts;
    for (const TextRun& r : runs)
        if (r.line == line)
            texts.append({firstCell(r.align, r.anchor, int(r.text.size())), r.text});
    std::stable_sort(texts.begin(), texts.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Starting below any cell means the first text never moves.
    int end = INT_MIN;
    for (const auto& [cell, text] : texts) {
        const int at = cell < end ? end + 1 : cell;
        putText(out, at, text);
        end = at + int(text.size());
    }
    while (out.endsWith(' '))
        out.chop(1);
    return out;
}

// Boxes count by their bottom line, runs and rules by their own line; lines at or below 0 never
// raise the result.
int TextPage::lastLine() const
{
    int last = 0;
    for (const TextRun& r : runs)
        last = std::max(last, r.line);
    for (const TextRule& r : rules)
        last = std::max(last, r.line);
    for (const TextBox& b : boxes)
        last = std::max(last, b.bottom);
    return last;
}

// ---- TextDocument ----

TextDocument::TextDocument(TextPageSetup setup) : setup_(std::move(setup))
{
    // Any pitch outside the table falls back to 10, and any line spacing other than 8 becomes 6.
    setup_.cpi = validPitch(setup_.cpi, 10);
    setup_.linesPerInch = setup_.linesPerInch == 8 ? 8 : 6;
}

void TextDocument::open()
{
    // Appends only when no page exists, so calling it again does nothing.
    if (pages().isEmpty())
        newPage();
}

void TextDocument::newPage()
{
    (growth_ ? growth_->pages : pages_).append(TextPage{});
    if (heading_)
        heading_(*this, pageNumber());
}

TextPage& TextDocument::current()
{
    // Any print before open() or newPage() starts the first page itself.
    open();
    return (growth_ ? growth_->pages : pages_).last();
}

void TextDocument::print(int line, double column, const QString& text, TextStyle style)
{
    place(line, TextAlign::Left, column, text, style);
}

void TextDocument::printRight(int line, double endColumn, const QString& text, TextStyle style)
{
    place(line, TextAlign::Right, endColumn, text, style);
}

void TextDocument::printCentred(int line, double centreColumn, const QString& text, TextStyle style)
{
    place(line, TextAlign::Centre, centreColumn, text, style);
}

void TextDocument::place(int line, TextAlign align, double anchor, QString text, TextStyle style)
{
    TextRun run;
    run.line = line;
    run.align = align;
    run.anchor = anchor;
    // Accents are removed before layout so that the width is measured on the text as printed.
    run.text = setup_.removeAccents ? plainLetters(text) : std::move(text);
    run.style = style;
    run.style.cpi = validPitch(style.cpi, setup_.cpi);
    layOut(run);
    current().runs.append(run);
}

void TextDocument::layOut(TextRun& run) const
{
    // Width is in document columns: 20 characters at 20 cpi on a 12-cpi document take 20 × 12 / 20
    // = 12 columns, and right-aligned on 40 they start at 28.
    run.width = run.text.size() * double(setup_.cpi) / run.style.cpi;
    switch (run.align) {
    case TextAlign::Left: run.left = run.anchor; break;
    case TextAlign::Right: run.left = run.anchor - run.width; break;
    case TextAlign::Centre: run.left = run.anchor - run.width / 2; break;
    }
}

void TextDocument::rule(int line, double fromColumn, double toColumn)
{
    current().rules.append({line, fromColumn, toColumn});
}

void TextDocument::box(int topLine, double leftColumn, int bottomLine, double rightColumn)
{
    // Corners are put in order, so a box may be given from any two opposite corners.
    current().boxes.append({std::min(topLine, bottomLine), std::max(topLine, bottomLine),
                            std::min(leftColumn, rightColumn), std::max(leftColumn, rightColumn)});
}

void TextDocument::finish()
{
    // Only pages present now get the count; replacing changes the width, so the run is laid out
    // again. "&page&" becoming "12" shortens the text by 4, and a right-aligned run's left moves 4
    // columns right.
    open();
    const QString count = QString::number(pageCount());
    for (TextPage& page : growth_ ? growth_->pages : pages_)
        for (TextRun& run : page.runs)
            if (run.text.contains(QLatin1String("&page&"))) {
                run.text.replace(QLatin1String("&page&"), count);
                layOut(run);
            }
    finished_ = true;
}

void TextDocument::close()
{
    finish();
    Preview::show(*this);
}

double TextDocument::contentColumns() const
{
    double widest = setup_.columns;
    for (const TextPage& page : pages()) {
        for (const TextRun& r : page.runs)
            widest = std::max(widest, r.right());
        for (const TextRule& r : page.rules)
            widest = std::max(widest, r.to);
        for (const TextBox& b : page.boxes)
            widest = std::max(widest, b.right + 1);
    }
    return widest;
}

QPageLayout TextDocument::pageLayout() const
{
    const double m = setup_.marginMm;
    return QPageLayout(PrintSettings::paper(), setup_.orientation, QMarginsF(m, m, m, m), QPageLayout::Millimeter);
}

void TextDocument::paintPage(QPainter& painter, int index) const
{
    if (index < 0 || index >= pageCount())
        return;
    const TextPage& page = pages().at(index);

    // One column and one line in points; the whole grid shrunk when it does not fit the paper.
    const double column = 72.0 / setup_.cpi;
    const double lineHeight = 72.0 / setup_.linesPerInch;
    const QRectF area = pageLayout().paintRect(QPageLayout::Point);
    const double width = contentColumns() * column;
    const double height = std::max(setup_.lines, page.lastLine()) * lineHeight;
    // Never enlarges. For example, 96 columns at 12 cpi are 576 points, and on a 560-point paint
    // area the scale is about 0.972. The height covers the set-up lines or the last used line,
    // whichever is more.
    const double scale = std::min({1.0, area.width() / width, area.height() / height});

    painter.save();
    painter.translate(area.topLeft());
    painter.scale(scale, scale);
    painter.setRenderHint(QPainter::Antialiasing);

    QPen pen(Qt::black, 0.6);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    for (const TextBox& b : page.boxes)
        painter.drawRect(QRectF(QPointF((b.left + 0.5) * column, (b.top - 0.5) * lineHeight),
                                QPointF((b.right + 0.5) * column, (b.bottom - 0.5) * lineHeight)));
    for (const TextRule& r : page.rules)
        painter.drawLine(QPointF(r.from * column, (r.line - 0.5) * lineHeight),
                         QPointF(r.to * column, (r.line - 0.5) * lineHeight));

    for (const TextRun& r : page.runs) {
        if (r.text.isEmpty())
            continue;
        MonoFace face = monoFace(r.style.bold);
        const double advance = 72.0 / r.style.cpi;
        // The pixel size is set so the glyph's natural advance matches the pitch: at 12 cpi the
        // advance is 6 points, and with 0.6 per pixel the size is 10.
        face.raw.setPixelSize(advance / face.advancePerPixel);
        const QList<quint32> glyphs = face.raw.glyphIndexesForString(r.text);
        // Capitals centred on the line, where the rules run.
        const double baseline = (r.line - 1) * lineHeight + (lineHeight + face.raw.capHeight()) / 2;
        QList<QPointF> positions;
        positions.reserve(glyphs.size());
        for (int i = 0; i < glyphs.size(); ++i)
            positions << QPointF(r.left * column + i * advance, baseline);
        QGlyphRun run;
        run.setRawFont(face.raw);
        run.setGlyphIndexes(glyphs);
        run.setPositions(positions);
        // A style with an invalid colour is drawn black.
        painter.setPen(r.style.color.isValid() ? r.style.color : QColor(Qt::black));
        painter.drawGlyphRun(QPointF(0, 0), run);
    }
    painter.restore();
}

QString TextDocument::plainText() const
{
    buildAll();
    QString out;
    for (const TextPage& page : pages()) {
        const int last = page.lastLine();
        for (int line = 1; line <= last; ++line)
            out += page.lineText(line) + '\n';
        out += '\f';
    }
    return out;
}

std::unique_ptr<Printable> TextDocument::clone() const { return std::make_unique<TextDocument>(*this); }

void TextDocument::makePagesWith(PageMaker next)
{
    // The pages made so far pass to the growth and pages_ is emptied, so from here on pages()
    // reads only the growth's list.
    growth_ = Growth::after(pages(), std::move(next));
    pages_.clear();
}

bool TextDocument::buildMore() const
{
    // Each step gets a fresh document of the same set-up, and the pages it collects are taken from
    // its pages_; with no growth this returns false.
    return growth_ && growth_->makeMore(TextDocument(setup_), [](const TextDocument& sheet) { return sheet.pages_; });
}
