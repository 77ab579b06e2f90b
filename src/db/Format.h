#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

// Number and date display in the Brazilian form the screens and printouts use.

// A number through a mask of the kind ",0.00;-,0.00", "#,##0.00", "00" or "0.0000":
// sections for positive;negative;zero, "0" a digit always shown, "#" a digit shown when needed,
// "," anywhere before the point asks for thousands separators, "." marks the decimals. The output
// uses "." for thousands and "," for decimals (1.234,56). Halves round away from zero.
QString formatFloat(const QString& mask, double value);

// The standard money display: formatFloat(",0.00;-,0.00", value).
QString formatMoney(double value);

// dd/MM/yyyy; empty for an invalid date.
QString formatDate(const QDate& date);

// A date typed as dd/mm/yyyy (or d/m/yy), or an invalid date.
QDate parseDate(const QString& text);
