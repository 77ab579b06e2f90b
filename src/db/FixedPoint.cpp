/*
 * Converts decimal text and database values to 64-bit counts of 10^-decimals, and converts them
 * back to SQL text or a double. Shifting and multiplying happen in 128-bit integers, so only one
 * rounding step, halves to even, touches the digits. parse does the work for fromValue, whose
 * doubles first pass through 15-digit text; multiply and divideRounded share the same rounded
 * division.
 */
#include "db/FixedPoint.h"

#include <QRegularExpression>
#include <cmath>

namespace FixedPoint {

namespace {

// Computes 10^n; a count of zero or less gives 1.
__int128 power10(int n)
{
    __int128 p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

qint64 divideRounded128(__int128 numerator, __int128 denominator)
{
    const bool negative = numerator < 0;
    const __int128 n = negative ? -numerator : numerator;
    __int128 q = n / denominator;
    const __int128 r = n % denominator;
    // Rounds the magnitude, then restores the sign: 25/10 gives 2, 35/10 gives 4 and -25/10 gives
    // -2.
    if (2 * r > denominator || (2 * r == denominator && (q % 2) == 1))
        ++q;
    return qint64(negative ? -q : q);
}

}  // namespace

std::optional<qint64> parse(const QString& number, int decimals)
{
    // "5." and ".5" match; "." matches with both digit groups empty and so falls to the double
    // path, where it fails.
    static const QRegularExpression plain(QStringLiteral("^([+-]?)(\\d*)(?:\\.(\\d*))?$"));
    const QString t = number.trimmed();
    const QRegularExpressionMatch m = plain.match(t);
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty())) {
        // Exponent forms ("1e-05") come from double columns only: read as a double.
        bool ok = false;
        const double d = t.toDouble(&ok);
        if (!ok || !std::isfinite(d) || t.isEmpty())
            return std::nullopt;
        // For "1e-05" at 4 decimals, 0.1 rounds to 0.
        return qint64(std::nearbyint(d * double(power10(decimals))));
    }
    const QString whole = m.captured(2).isEmpty() ? QStringLiteral("0") : m.captured(2);
    const QString fraction = m.captured(3);
    // At most 15 integer digits keeps toLongLong and the later shift within range.
    if (whole.size() > 15)
        return std::nullopt;
    // Every digit is kept, then the value is rounded once to the unit asked for.
    const __int128 scale = power10(int(fraction.size()));
    __int128 digits = __int128(whole.toLongLong()) * scale;
    if (!fraction.isEmpty()) {
        // Digits past the 18th are cut off, not rounded, before parsing again.
        if (fraction.size() > 18)
            return parse(m.captured(1) + whole + "." + fraction.left(18), decimals);
        digits += __int128(fraction.toLongLong());
    }
    if (m.captured(1) == QLatin1String("-"))
        digits = -digits;
    // "12.345" at 2 decimals gives extra 1, and 12345/10 rounds to 1234 (half, even); "3" at 2
    // decimals gives extra -2, which becomes 300.
    const int extra = int(fraction.size()) - decimals;
    if (extra <= 0)
        return qint64(digits * power10(-extra));
    return divideRounded128(digits, power10(extra));
}

std::optional<qint64> fromValue(const QVariant& value, int decimals)
{
    if (value.isNull())
        return 0;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // Fifteen significant digits give back the decimal a double column was written with
        // (12.35, not 12.3499999999999996).
        return parse(QString::number(value.toDouble(), 'g', 15), decimals);
    default:
        return parse(value.toString(), decimals);
    }
}

qint64 divideRounded(__int128 numerator, qint64 denominator) { return divideRounded128(numerator, denominator); }

qint64 multiply(qint64 a, int aDecimals, qint64 b, int bDecimals, int decimals)
{
    // 12.50 (1250, 2 decimals) times 3.0000 (30000, 4 decimals) at 2 decimals gives extra 4, so
    // 37500000 / 10^4 = 3750, that is 37.50.
    const int extra = aDecimals + bDecimals - decimals;
    const __int128 product = __int128(a) * b;
    if (extra <= 0)
        return qint64(product * power10(-extra));
    return divideRounded128(product, power10(extra));
}

QString toSql(qint64 units, int decimals)
{
    const bool negative = units < 0;
    // -5 at 2 decimals gives "0" and "05", shown as "-0.05"; zero never carries a sign.
    const quint64 u = negative ? quint64(-units) : quint64(units);
    const quint64 scale = quint64(power10(decimals));
    QString text = QString::number(u / scale);
    if (decimals > 0)
        text += '.' + QString::number(u % scale).rightJustified(decimals, '0');
    return negative && u != 0 ? '-' + text : text;
}

double toDouble(qint64 units, int decimals) { return double(units) / double(power10(decimals)); }

}  // namespace FixedPoint
