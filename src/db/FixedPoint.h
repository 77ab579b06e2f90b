#pragma once

#include <QString>
#include <QVariant>
#include <QtGlobal>
#include <optional>

// Money and quantities as whole numbers of their smallest unit: cents (2 decimals) for amounts,
// 1/10000 (4 decimals) for quantities and unit prices. Sums and comparisons of money are made on
// these integers, never on floating-point numbers. Rounding is to the nearest unit, halves to even.
namespace FixedPoint {

inline constexpr int kCents = 2;
inline constexpr int kTenThousandths = 4;

// A number in SQL form ("1234.5", "-0.125", "3") in units of 10^-decimals, rounded halves to
// even; nothing when the text is not a number.
std::optional<qint64> parse(const QString& number, int decimals);
// A value read from the database (a decimal arrives as text, a double as a number); NULL is 0.
// Nothing when the value is not a number.
std::optional<qint64> fromValue(const QVariant& value, int decimals);

// numerator / denominator rounded to the nearest integer, halves to even (denominator > 0).
qint64 divideRounded(__int128 numerator, qint64 denominator);

// a × b, where a has aDecimals and b bDecimals, in units of 10^-decimals.
qint64 multiply(qint64 a, int aDecimals, qint64 b, int bDecimals, int decimals);

// The amount in SQL form with all its decimals ("1234.50", "-0.05").
QString toSql(qint64 units, int decimals);
// The amount as a double, for display only.
double toDouble(qint64 units, int decimals);

}  // namespace FixedPoint
