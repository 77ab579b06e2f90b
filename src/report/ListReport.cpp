/*
 * Builds the printed list. Amounts for the total are read from their decimal text and summed as
 * integer ten-thousandths, then shown again in cents. relacaoEmLista sets up a 96-column page and
 * a heading the document prints on every page. It puts one row per body line through BodyLines,
 * and ends with a line holding the row count and the total.
 */
#include "report/ListReport.h"

#include "db/Dataset.h"
#include "db/Format.h"
#include "report/BodyLines.h"
#include "ui/PrintValues.h"

#include <QRegularExpression>

qint64 emDecimosDeMilesimo(const QVariant& value)
{
    if (value.isNull())
        return 0;
    // Read the decimal text digit by digit: a double would lose cents on large sums.
    QString text = value.toString().trimmed();
    static const QRegularExpression number(QStringLiteral("^([-+]?)(\\d*)(?:\\.(\\d*))?$"));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch())
        return 0;
    const bool negative = m.captured(1) == QLatin1String("-");
    QString decimals = m.captured(3);
    // A fifth decimal and beyond rounds half away from zero.
    const bool roundUp = decimals.size() > 4 && decimals.at(4) >= QLatin1Char('5');
    decimals = decimals.left(4).leftJustified(4, QLatin1Char('0'));
    qint64 result = m.captured(2).toLongLong() * 10000 + decimals.toLongLong() + (roundUp ? 1 : 0);
    return negative ? -result : result;
}

QString formatDecimosDeMilesimo(qint64 value, const QString& mask)
{
    // Whole cents are exact in a double up to far beyond any total this system shows.
    const qint64 centavos = (value >= 0 ? value + 50 : value - 50) / 100;
    return formatFloat(mask, double(centavos) / 100.0);
}

TextDocument relacaoEmLista(const QString& title, const Dataset& rows, const QList<PrintColumn>& columns,
                            const QString& totalField, const QString& login, const QDateTime& impressoEm)
{
    TextPageSetup setup;
    setup.title = title;
    setup.lines = 66;
    setup.columns = 96;
    setup.cpi = 17;
    setup.removeAccents = true;
    TextDocument doc(setup);

    const QString quando = formatDate(impressoEm.date()) + " " + impressoEm.time().toString(QStringLiteral("hh:mm:ss"));
    doc.setPageHeading([title, quando, login, columns](TextDocument& d, int page) {
        const TextStyle titulo{12, true};
        const TextStyle pequeno{20, false};
        d.printCentred(1, 48, title, titulo);
        d.printRight(1, 96, "Página: " + QString::number(page) + " de &page&", pequeno);
        d.printRight(2, 96, "Impresso em: " + quando, pequeno);
        d.printRight(3, 96, "Impresso por: " + login, pequeno);
        for (const PrintColumn& c : columns) {
            // Titles of text columns start at the column and titles of amounts end at it, as their
            // cells do below.
            if (c.mask.isEmpty())
                d.print(4, c.column, c.title, TextStyle{0, true});
            else
                d.printRight(4, c.column, c.title, TextStyle{0, true});
        }
        d.print(5, 1, SeparadorTraco96);
    });

    QList<int> indexes;
    for (const PrintColumn& c : columns)
        indexes << rows.fieldIndex(c.field);
    const int totalIndex = rows.fieldIndex(totalField);

    BodyLines body(doc, 6, 63);
    qint64 total = 0;
    for (int row = 0; row < rows.recordCount(); ++row) {
        for (int i = 0; i < columns.size(); ++i) {
            const PrintColumn& c = columns.at(i);
            if (c.mask.isEmpty()) {
                const QString text = rows.displayText(row, indexes.at(i));
                body.print(c.column, c.width > 0 ? text.left(c.width) : text);
            } else {
                // Amount cells go through a double; only the total is kept exact.
                body.printRight(c.column, formatFloat(c.mask, rows.valueAt(row, indexes.at(i)).toDouble()));
            }
        }
        // A negative totalIndex leaves the total out here and on the last line.
        if (totalIndex >= 0)
            total += emDecimosDeMilesimo(rows.valueAt(row, totalIndex));
        body.advance();
    }
    body.print(1, SeparadorTraco96);
    body.advance();
    // The row count and the total share the line after the closing separator.
    body.print(1, "Registros: " + QString::number(rows.recordCount()));
    if (totalIndex >= 0)
        body.printRight(96, "Total: " + formatDecimosDeMilesimo(total));
    doc.finish();
    return doc;
}
