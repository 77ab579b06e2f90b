/*
 * Turns a text document into ESC/P bytes. A header resets the printer and sets the line spacing
 * and page length. Each page's runs and line art are then sorted by line and column. Each run is
 * sent with only the pitch and weight changes that State records, and an absolute move to its
 * column. Its text passes through printable, which keeps plain ASCII.
 */
#include "report/EscP.h"

#include "db/Text.h"
#include "report/TextDocument.h"

#include <QtMath>
#include <algorithm>

namespace EscP {
namespace {

constexpr char ESC = 0x1b;
constexpr char SI = 0x0f;   // condensed on
constexpr char DC2 = 0x12;  // condensed off

// The printer's state, so that only changes are sent.
struct State {
    char base = 'P';  // ESC P 10 cpi, ESC M 12 cpi, ESC g 15 cpi
    bool condensed = false;
    bool bold = false;
};

// Any pitch other than 12, 15, 17 or 20 prints at 10 cpi.
void setPitch(QByteArray& out, State& s, int cpi)
{
    // 17 and 20 cpi are the condensed forms of 10 and 12.
    char base = 'P';
    bool condensed = false;
    switch (cpi) {
    case 12: base = 'M'; break;
    case 15: base = 'g'; break;
    case 17: condensed = true; break;
    case 20: base = 'M'; condensed = true; break;
    default: break;
    }
    if (base != s.base) {
        out += ESC;
        out += base;
        s.base = base;
    }
    if (condensed != s.condensed) {
        out += condensed ? SI : DC2;
        s.condensed = condensed;
    }
}

void setBold(QByteArray& out, State& s, bool bold)
{
    if (bold != s.bold) {
        out += ESC;
        out += bold ? 'E' : 'F';
        s.bold = bold;
    }
}

void moveTo(QByteArray& out, int sixtieths)
{
    // The position goes as two bytes, low first, so it is held to 0..65535 sixtieths of an inch.
    const int n = std::clamp(sixtieths, 0, 0xffff);
    out += ESC;
    out += '$';
    out += char(n & 0xff);
    out += char(n >> 8);
}

}  // namespace

QByteArray printable(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text) {
        const ushort u = c.unicode();
        if (u >= 0x20 && u < 0x7f) {
            out += char(u);
            continue;
        }
        if (u == 0xba || u == 0xb0) {
            out += 'o';
            continue;
        }
        if (u == 0xaa) {
            out += 'a';
            continue;
        }
        const QString plain = RemoveAcentos(QString(c));
        const ushort p = plain.at(0).unicode();
        out += (p >= 0x20 && p < 0x7f) ? char(p) : '?';
    }
    return out;
}

QByteArray encode(const TextDocument& doc)
{
    const TextPageSetup& setup = doc.setup();
    // The margin in sixtieths of an inch: 10 mm gives 10 / 25.4 * 60 = 23.6, sent as 24.
    const int margin = qRound(setup.marginMm / 25.4 * 60);
    QByteArray out;
    out += ESC;
    out += '@';
    out += ESC;
    out += setup.linesPerInch == 8 ? '0' : '2';
    out += ESC;
    out += 'C';
    // The page length goes as one byte, held to 1..127 lines.
    out += char(std::clamp(setup.lines, 1, 127));

    State state;
    doc.buildAll();
    for (const TextPage& page : doc.pages()) {
        QList<TextRun> all = page.runs + page.lineArt(setup.cpi);
        // The stable sort keeps runs at the same line and column in the order they were placed.
        std::stable_sort(all.begin(), all.end(), [](const TextRun& a, const TextRun& b) {
            return a.line != b.line ? a.line < b.line : a.left < b.left;
        });
        auto run = all.cbegin();
        const int last = page.lastLine();
        for (int line = 1; line <= last; ++line) {
            for (; run != all.cend() && run->line <= line; ++run) {
                if (run->line < line || run->text.isEmpty())
                    continue;  // above the first line of the page: not printable
                setPitch(out, state, run->style.cpi);
                setBold(out, state, run->style.bold);
                // Columns become sixtieths at the page's cpi: column 34 at 17 cpi is 34 * 60 / 17
                // = 120, plus the margin.
                moveTo(out, margin + qRound(run->left * 60.0 / setup.cpi));
                out += printable(run->text);
            }
            out += "\r\n";
        }
        out += '\f';
    }
    return out;
}

}  // namespace EscP
