#pragma once

#include "report/TextDocument.h"

#include <functional>

// The body of a text report, line by line on LinhaImpressao: it starts at a line, each advance adds
// one, and when the line passes the last line of the body a new page starts (its heading printed by
// the document) and the body goes on at its first line again. A report then reads as its layout:
//
//     BodyLines body(doc, 6, 63);          // from line 6; a new page past 63
//     for (const Row& row : rows) {
//         body.print(1, row.code);
//         body.advance();
//         body.print(1, SeparadorTraco96);
//         body.advance(2);
//     }
class BodyLines {
public:
    // Opens the document when it is not yet and sets LinhaImpressao to firstLine.
    BodyLines(TextDocument& doc, int firstLine, int lastLine);

    // What the top of a continued body carries (column headings, a separator): runs after every
    // page break with LinhaImpressao at the first line, and may print and advance.
    void setContinuation(std::function<void()> continuation) { continuation_ = std::move(continuation); }

    // Adds one line to LinhaImpressao, `count` times, breaking the page each time it passes the
    // last line.
    void advance(int count = 1);
    // Starts a new page and puts the body at its first line.
    void breakPage();

    int line() const;
    int firstLine() const { return first_; }
    int lastLine() const { return last_; }

    // Texts on the current line.
    void print(double column, const QString& text, TextStyle style = {});
    void printRight(double endColumn, const QString& text, TextStyle style = {});
    void printCentred(double centreColumn, const QString& text, TextStyle style = {});
    void rule(double fromColumn, double toColumn);

    TextDocument& document() { return doc_; }

private:
    TextDocument& doc_;
    int first_;
    int last_;
    std::function<void()> continuation_;
    bool continuing_ = false;
};

// A value right-aligned in a report column: padded on the left with blanks to `width` characters
// (nothing cut when it is longer).
QString padLeft(const QString& value, int width = 10);
