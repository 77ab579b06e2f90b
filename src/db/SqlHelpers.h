#pragma once

#include <QDate>
#include <QRegularExpression>
#include <QString>
#include <QVariant>
#include <optional>

// The only ways a user's input reaches SQL text: a quoted text, a code (SomenteNumeros, in
// db/Text.h), a number read by one of the amount readers, a date literal.

// The text as a quoted MySQL literal that reads back byte for byte: the quote is doubled, and a
// backslash is escaped only while sessions treat it as an escape character (no
// NO_BACKSLASH_ESCAPES in their sql_mode, as read back from the server after every connect).
QString sqlText(const QString& value);
// Set by the connection after it read its session's sql_mode back.
void setSessionQuotesBackslashes(bool backslashEscapes);
bool sessionQuotesBackslashes();

// How a search box's text is matched.
enum class LikeMatch { Contains, StartsWith };
// The LIKE operand for what a user typed in a search box, with its ESCAPE clause: a backslash is
// taken literally, "%" and "_" keep their wildcard meaning. Every search of the system builds its
// pattern here: "nome like " + sqlLike(typed).
QString sqlLike(const QString& typed, LikeMatch match = LikeMatch::Contains);
// The same matching for rows already read (local filters): without regard to case.
QRegularExpression likeExpression(const QString& typed, LikeMatch match = LikeMatch::Contains);

// A typed amount as SQL number text ("1234.56"), or nothing when it is not a number.
// Brazilian form: thousands points removed, then the decimal comma made a point ("1.234,56").
std::optional<QString> readAmount(const QString& typed);
// Comma to point only: a thousands point makes the text unreadable ("1.234,56" is refused).
std::optional<QString> readAmountCommaOnly(const QString& typed);
// Brazilian form, where a text that is not a number counts as 0.
QString readAmountOrZero(const QString& typed);

// A typed amount of money (Brazilian form) in cents. Refused, with the message to show, when it is
// not a number, is negative, or has more than two decimals: a third decimal is no amount of money.
struct Money {
    std::optional<qint64> cents;
    QString refusal;
};
Money readMoney(const QString& typed);

// The amount as a double, for arithmetic on screen (after one of the readers accepted it).
double amountValue(const QString& sqlNumber);

// 'yyyymmdd', quoted; an invalid date gives NULL.
QString sqlDate(const QDate& date);

// A value read from the database as a literal of a statement again: whole numbers as they are,
// dates and everything else quoted, NULL as null. Never for what a user typed.
QString sqlLiteral(const QVariant& value);

// The Portuguese message for a date or number that cannot be read.
QString conversionErrorMessage(const QString& text, bool isDate);
