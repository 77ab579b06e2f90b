#include "db/SqlHelpers.h"

#include "db/Text.h"

#include <QRegularExpression>

QString sqlText(const QString& value)
{
    QString out;
    out.reserve(value.size() + 2);
    out += '\'';
    for (QChar c : value) {
        switch (c.unicode()) {
        case '\\': out += QLatin1String("\\\\"); break;
        case '\'': out += QLatin1String("\\'"); break;
        case '"': out += QLatin1String("\\\""); break;
        case 0: out += QLatin1String("\\0"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case 26: out += QLatin1String("\\Z"); break;
        default: out += c;
        }
    }
    out += '\'';
    return out;
}

namespace {

std::optional<QString> plainNumber(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    const QString t = text.trimmed();
    if (!number.match(t).hasMatch())
        return std::nullopt;
    QString out = t.startsWith('+') ? t.mid(1) : t;
    if (out.startsWith('.') || out.startsWith("-."))
        out.insert(out.indexOf('.'), '0');
    if (out.endsWith('.'))
        out.chop(1);
    return out;
}

}  // namespace

std::optional<QString> readAmount(const QString& typed) { return plainNumber(VirgulaParaPonto(RemovePontos(typed))); }

std::optional<QString> readAmountCommaOnly(const QString& typed) { return plainNumber(VirgulaParaPonto(typed)); }

QString readAmountOrZero(const QString& typed) { return readAmount(typed).value_or(QStringLiteral("0")); }

double amountValue(const QString& sqlNumber) { return sqlNumber.toDouble(); }

QString sqlDate(const QDate& date)
{
    return date.isValid() ? "'" + date.toString("yyyyMMdd") + "'" : QStringLiteral("NULL");
}

QString conversionErrorMessage(const QString& text, bool isDate)
{
    return isDate ? QStringLiteral("'%1' não é uma data válida").arg(text)
                  : QStringLiteral("'%1' não é um valor numérico válido").arg(text);
}
