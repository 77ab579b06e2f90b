/*
 * Formats doubles through masks in the Brazilian style and converts dates to and from dd/MM/yyyy
 * text. formatFloat picks a mask section by the value's sign, and applySection splits that section
 * into a literal prefix, a numeric pattern and a suffix, then rebuilds the digits from the
 * pattern. parseDate tries four day/month/year layouts.
 */
#include "db/Format.h"

#include <QRegularExpression>
#include <QStringList>
#include <cmath>

namespace {

QString applySection(const QString& section, double absValue, bool negativeSign)
{
    // Split the section into prefix literal, the numeric pattern and suffix literal.
    int start = -1, end = -1;
    // The pattern spans from the first to the last of "0#.,", so any other characters between them
    // stay inside it.
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (c == '0' || c == '#' || c == '.' || c == ',') {
            if (start < 0)
                start = i;
            end = i;
        }
    }
    if (start < 0)
        return section;
    const QString prefix = section.left(start);
    const QString suffix = section.mid(end + 1);
    const QString pattern = section.mid(start, end - start + 1);
    const bool thousands = pattern.contains(',');
    const int point = pattern.indexOf('.');
    const QString intPart = QString(point >= 0 ? pattern.left(point) : pattern).remove(',');
    const QString decPart = point >= 0 ? pattern.mid(point + 1) : QString();
    const int minInt = intPart.count('0');
    const int maxDec = decPart.size();
    const int minDec = decPart.count('0');

    // The tiny nudge lifts halves that binary stores just below: 2.675 × 100 is 267.4999…, and
    // with the nudge it rounds to 268, giving "2,68".
    const double scaled = std::round(absValue * std::pow(10.0, maxDec) + 1e-9 * std::max(1.0, absValue));
    QString digits = QString::number(scaled, 'f', 0);
    // Ensures at least one whole digit: 0.05 with "0.00" scales to 5, which becomes "005", split
    // into whole "0" and fraction "05".
    while (digits.size() <= maxDec)
        digits.prepend('0');
    QString whole = digits.left(digits.size() - maxDec);
    QString frac = digits.right(maxDec);
    while (frac.size() > minDec && frac.endsWith('0'))
        frac.chop(1);
    // Leading zeros are removed and then restored up to minInt, so "#.##" formats 0.5 as ",5".
    whole.remove(QRegularExpression("^0+"));
    while (whole.size() < minInt)
        whole.prepend('0');
    if (thousands) {
        // Inserts a dot every three digits from the right: "1234567" becomes "1.234.567".
        for (int i = whole.size() - 3; i > 0; i -= 3)
            whole.insert(i, '.');
    }
    QString out = whole;
    if (!frac.isEmpty())
        out += ',' + frac;
    const bool isZero = scaled == 0;
    // The minus sign goes before the prefix, and only when the value does not round to zero.
    return (negativeSign && !isZero ? "-" : "") + prefix + out + suffix;
}

}  // namespace

QString formatFloat(const QString& mask, double value)
{
    const QStringList sections = mask.split(';');
    // The negative section gets the magnitude and no automatic sign, so its own "-" prints as a
    // literal: formatMoney(-1234.5) gives "-1.234,50".
    if (value < 0 && sections.size() >= 2 && !sections[1].isEmpty())
        return applySection(sections[1], -value, false);
    if (value == 0 && sections.size() >= 3 && !sections[2].isEmpty())
        return applySection(sections[2], 0, false);
    return applySection(sections[0], std::fabs(value), value < 0);
}

QString formatMoney(double value) { return formatFloat(QStringLiteral(",0.00;-,0.00"), value); }

QString formatDate(const QDate& date) { return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }

QDate parseDate(const QString& text)
{
    const QString t = text.trimmed();
    for (const char* f : {"dd/MM/yyyy", "d/M/yyyy", "dd/MM/yy", "d/M/yy"}) {
        QDate d = QDate::fromString(t, QString::fromLatin1(f));
        if (d.isValid()) {
            // Two-digit years parse into the 1900s; years before 1950 move on a century, so
            // "01/02/30" gives 2030 and "01/02/75" gives 1975.
            if (QString::fromLatin1(f).endsWith("yy") && !QString::fromLatin1(f).endsWith("yyyy") && d.year() < 1950)
                d = d.addYears(100);
            return d;
        }
    }
    return {};
}
