/*
 * Turns typed or read values into SQL literal text and reads typed amounts. One file-wide flag,
 * set from the connection's sql_mode, decides whether sqlText escapes backslashes, and sqlLike
 * quotes through sqlText, so its patterns follow the same flag. Every amount reader ends in
 * plainNumber, which accepts only a plain decimal and normalizes it; readMoney adds the money
 * rules on top.
 */
#include "db/SqlHelpers.h"

#include "db/FixedPoint.h"
#include "db/Text.h"

#include <QRegularExpression>

namespace {
// Starts true, so until the connection reports its sql_mode a backslash is escaped.
bool g_backslashEscapes = true;
// The LIKE escape character of sqlLike: not the backslash, whose meaning depends on the session.
constexpr char16_t kLikeEscape = u'|';
}  // namespace

void setSessionQuotesBackslashes(bool backslashEscapes) { g_backslashEscapes = backslashEscapes; }
bool sessionQuotesBackslashes() { return g_backslashEscapes; }

QString sqlText(const QString& value)
{
    QString out;
    out.reserve(value.size() + 2);
    out += '\'';
    for (QChar c : value) {
        // Doubling works in either session mode: O'Brien becomes 'O''Brien'.
        if (c == '\'') {
            out += QLatin1String("''");
        } else if (!g_backslashEscapes) {
            out += c;  // nothing but the quote is special
        } else {
            // With backslash escapes on, a lone backslash, NUL or byte 26 would be read as part of
            // an escape, so each is written as the escape that reads back as itself.
            switch (c.unicode()) {
            case '\\': out += QLatin1String("\\\\"); break;
            case 0: out += QLatin1String("\\0"); break;
            case 26: out += QLatin1String("\\Z"); break;
            default: out += c;
            }
        }
    }
    out += '\'';
    return out;
}

QString sqlLike(const QString& typed, LikeMatch match)
{
    QString pattern;
    pattern.reserve(typed.size() + 2);
    if (match == LikeMatch::Contains)
        pattern += '%';
    for (QChar c : typed) {
        // Only the escape character is escaped, while % and _ pass through as wildcards: 50|a%
        // with Contains gives %50||a%%.
        if (c == QChar(kLikeEscape))
            pattern += QChar(kLikeEscape);
        pattern += c;
    }
    // Always a trailing %, so StartsWith matches any text that begins with what was typed.
    pattern += '%';
    return sqlText(pattern) + " escape " + sqlText(QString(QChar(kLikeEscape)));
}

QRegularExpression likeExpression(const QString& typed, LikeMatch match)
{
    // Not anchored at the end, like the trailing % of sqlLike; Contains has no anchor at all
    // because match() searches anywhere.
    QString rx = match == LikeMatch::StartsWith ? QStringLiteral("^") : QString();
    QString literal;
    const auto flush = [&] {
        rx += QRegularExpression::escape(literal);
        literal.clear();
    };
    for (QChar c : typed) {
        // Literal runs are escaped in one piece, so a_b% becomes a.b.*
        if (c == '%' || c == '_') {
            flush();
            rx += c == '%' ? QStringLiteral(".*") : QStringLiteral(".");
        } else {
            literal += c;
        }
    }
    flush();
    return QRegularExpression(rx, QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption
                                      | QRegularExpression::UseUnicodePropertiesOption);
}

namespace {

std::optional<QString> plainNumber(const QString& text)
{
    // Accepts 12, 12., .5 and signed forms; a bare point, a comma or an inner blank fails.
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    const QString t = text.trimmed();
    if (!number.match(t).hasMatch())
        return std::nullopt;
    QString out = t.startsWith('+') ? t.mid(1) : t;
    // .5 becomes 0.5 and -.5 becomes -0.5; a trailing point is then dropped, so 12. becomes 12.
    if (out.startsWith('.') || out.startsWith("-."))
        out.insert(out.indexOf('.'), '0');
    if (out.endsWith('.'))
        out.chop(1);
    return out;
}

}  // namespace

// The points go before the comma turns into a point, so 1.234,56 reads as 1234.56.
std::optional<QString> readAmount(const QString& typed) { return plainNumber(VirgulaParaPonto(RemovePontos(typed))); }

std::optional<QString> readAmountCommaOnly(const QString& typed) { return plainNumber(VirgulaParaPonto(typed)); }

QString readAmountOrZero(const QString& typed) { return readAmount(typed).value_or(QStringLiteral("0")); }

Money readMoney(const QString& typed)
{
    Money m;
    const std::optional<QString> number = readAmount(typed);
    if (!number) {
        m.refusal = conversionErrorMessage(typed, false);
        return m;
    }
    const int point = number->indexOf('.');
    // Decimals are counted before parsing, so 1,005 (read as 1.005) is refused, not rounded.
    if (point >= 0 && number->size() - point - 1 > 2) {
        m.refusal = QStringLiteral("O valor '%1' tem mais de duas casas decimais.").arg(typed.trimmed());
        return m;
    }
    const std::optional<qint64> cents = FixedPoint::parse(*number, FixedPoint::kCents);
    if (!cents) {
        m.refusal = conversionErrorMessage(typed, false);
        return m;
    }
    if (*cents < 0) {
        m.refusal = QStringLiteral("O valor não pode ser negativo.");
        return m;
    }
    m.cents = cents;
    return m;
}

double amountValue(const QString& sqlNumber) { return sqlNumber.toDouble(); }

QString sqlDate(const QDate& date)
{
    return date.isValid() ? "'" + date.toString("yyyyMMdd") + "'" : QStringLiteral("NULL");
}

QString sqlLiteral(const QVariant& v)
{
    if (v.isNull())
        return QStringLiteral("null");
    // Whole-number types go unquoted; every other type, doubles and booleans included, is quoted
    // through sqlText.
    switch (v.metaType().id()) {
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::Short: case QMetaType::Char:
        return QString::number(v.toLongLong());
    case QMetaType::UInt: case QMetaType::ULongLong: case QMetaType::UShort: case QMetaType::UChar:
        return QString::number(v.toULongLong());
    case QMetaType::QDate:
        return sqlText(v.toDate().toString(Qt::ISODate));
    case QMetaType::QDateTime:
        return sqlText(v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    default:
        return sqlText(v.toString());
    }
}

QString conversionErrorMessage(const QString& text, bool isDate)
{
    return isDate ? QStringLiteral("'%1' não é uma data válida").arg(text)
                  : QStringLiteral("'%1' não é um valor numérico válido").arg(text);
}
