#pragma once

#include <QDate>
#include <QString>
#include <optional>

// The only ways a user's input reaches SQL text: a quoted text, a code (SomenteNumeros, in
// db/Text.h), a number read by one of the amount readers, a date literal.

// The text as a quoted MySQL literal; quotes, backslashes and control characters are escaped, so
// nothing typed can end the literal. The session never runs with NO_BACKSLASH_ESCAPES.
QString sqlText(const QString& value);

// A typed amount as SQL number text ("1234.56"), or nothing when it is not a number.
// Brazilian form: thousands points removed, then the decimal comma made a point ("1.234,56").
std::optional<QString> readAmount(const QString& typed);
// Comma to point only: a thousands point makes the text unreadable ("1.234,56" is refused).
std::optional<QString> readAmountCommaOnly(const QString& typed);
// Brazilian form, where a text that is not a number counts as 0.
QString readAmountOrZero(const QString& typed);

// The amount as a double, for arithmetic on screen (after one of the readers accepted it).
double amountValue(const QString& sqlNumber);

// 'yyyymmdd', quoted; an invalid date gives NULL.
QString sqlDate(const QDate& date);

// The Portuguese message for a date or number that cannot be read.
QString conversionErrorMessage(const QString& text, bool isDate);
