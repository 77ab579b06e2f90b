/*
 * Walks a text report's body down LinhaImpressao: advance moves it a line at a time and, past the
 * last line, breakPage opens a new page, returns to the first line and runs the continuation.
 * Every print call writes on the line held at that moment.
 */
#include "report/BodyLines.h"

#include "ui/PrintValues.h"

BodyLines::BodyLines(TextDocument& doc, int firstLine, int lastLine)
    : doc_(doc), first_(firstLine), last_(lastLine)
{
    doc_.open();
    LinhaImpressao = first_;
}

void BodyLines::advance(int count)
{
    for (int i = 0; i < count; ++i) {
        ++LinhaImpressao;
        if (LinhaImpressao > last_)
            breakPage();
    }
}

void BodyLines::breakPage()
{
    doc_.newPage();
    LinhaImpressao = first_;
    // A continuation that itself fills the page must not start another one inside it.
    if (continuation_ && !continuing_) {
        continuing_ = true;
        continuation_();
        continuing_ = false;
    }
}

int BodyLines::line() const { return LinhaImpressao; }

void BodyLines::print(double column, const QString& text, TextStyle style)
{
    doc_.print(LinhaImpressao, column, text, style);
}

void BodyLines::printRight(double endColumn, const QString& text, TextStyle style)
{
    doc_.printRight(LinhaImpressao, endColumn, text, style);
}

void BodyLines::printCentred(double centreColumn, const QString& text, TextStyle style)
{
    doc_.printCentred(LinhaImpressao, centreColumn, text, style);
}

void BodyLines::rule(double fromColumn, double toColumn) { doc_.rule(LinhaImpressao, fromColumn, toColumn); }

QString padLeft(const QString& value, int width) { return value.rightJustified(width, ' ', false); }
