#pragma once

#include "report/TextDocument.h"

#include <QDateTime>
#include <QList>
#include <QString>

class Dataset;

// One column of a printed list: its title, the field, where it stands and, for amounts, the
// number mask it is printed with, right-aligned ending at `column`.
struct PrintColumn {
    QString title;
    QString field;
    int column;
    QString mask;  // empty: the field's display text from `column` on, cut at `width`
    int width = 0; // characters of a text column (0: as long as it is)
};

// A list on pages of 66 lines by 96 columns at 17 cpi: the title, page number, date and user on
// every page, the column titles on line 4, one row a line from line 6 to line 63, and at the end
// the number of rows and the total of `totalField` (summed exactly, as the database holds it).
// Accents are left out of the print. Comes back finished, ready for the preview.
TextDocument relacaoEmLista(const QString& title, const Dataset& rows, const QList<PrintColumn>& columns,
                            const QString& totalField, const QString& login, const QDateTime& impressoEm);

// An amount as held by the database (DECIMAL text or a number) in ten-thousandths, so totals
// are summed exactly; NULL and unreadable values count as 0.
qint64 emDecimosDeMilesimo(const QVariant& value);
// Ten-thousandths shown with the money mask (1.234,56).
QString formatDecimosDeMilesimo(qint64 value, const QString& mask = QStringLiteral("##,##0.00"));
