/*
 * Text helpers: digit filtering, dot removal, decimal comma to point, accent folding through a
 * table built on first use, and modulo-11 validation of CPF and CNPJ numbers. The two validators
 * share private helpers that extract the digits, compute a weighted check digit and reject numbers
 * made of one repeated digit.
 */
#include "db/Text.h"

#include <QHash>

QString SomenteNumeros(const QString& text)
{
    QString out;
    // Only the ASCII digits 0 to 9 are kept, so digits of other scripts are dropped here, unlike
    // digitsOnly below, which uses isDigit.
    for (QChar c : text)
        if (c >= '0' && c <= '9')
            out += c;
    return out.isEmpty() ? QStringLiteral("00000000000") : out;
}

QString RemovePontos(const QString& text) { return QString(text).remove('.'); }

QString VirgulaParaPonto(const QString& text) { return QString(text).replace(',', '.'); }

QString RemoveAcentos(const QString& text)
{
    // The table is a function-local static, built once on the first call; characters not in it map
    // to themselves through value(c, c).
    static const QHash<QChar, QChar> table = [] {
        QHash<QChar, QChar> t;
        auto add = [&t](const QString& from, char to) {
            for (QChar c : from)
                t.insert(c, QChar(to));
        };
        add(QStringLiteral("ÀÁÂÃÄ"), 'A');
        add(QStringLiteral("Ç"), 'C');
        add(QStringLiteral("ÈÉÊË"), 'E');
        add(QStringLiteral("ÌÍÎÏ"), 'I');
        add(QStringLiteral("Ñ"), 'N');
        add(QStringLiteral("ÒÓÔÕÖ"), 'O');
        add(QStringLiteral("ÙÚÛÜ"), 'U');
        add(QStringLiteral("àáâãä"), 'a');
        add(QStringLiteral("ç"), 'c');
        add(QStringLiteral("èéêë"), 'e');
        add(QStringLiteral("ìíîï"), 'i');
        add(QStringLiteral("ñ"), 'n');
        add(QStringLiteral("òóôõö"), 'o');
        add(QStringLiteral("ùúûü"), 'u');
        add(QStringLiteral("#'|"), ' ');
        return t;
    }();
    QString out = text;
    for (QChar& c : out)
        c = table.value(c, c);
    return out;
}

namespace {

// Any character other than a digit, dot, slash, dash or whitespace rejects the whole text with an
// empty result, which then fails the callers' size check.
QString digitsOnly(const QString& text)
{
    QString out;
    for (QChar c : text)
        if (c.isDigit())
            out += c;
        else if (c != '.' && c != '/' && c != '-' && !c.isSpace())
            return {};
    return out;
}

// The check digit of the leading digits of d with weights from 2 upwards, counted from the right
// (capped at maxWeight, after which they start again at 2).
int checkDigit(const QString& d, int count, int maxWeight)
{
    int sum = 0, weight = 2;
    // For a CPF (count 9, maxWeight 11) the weights run from 2 at the right to 10 at the left; for
    // a CNPJ (count 12, maxWeight 9) they run 2 to 9 and then 2 to 5. A remainder of 0 or 1 gives
    // 0, and a remainder of 3 gives 8.
    for (int i = count - 1; i >= 0; --i) {
        sum += d[i].digitValue() * weight;
        weight = weight == maxWeight ? 2 : weight + 1;
    }
    const int r = sum % 11;
    return r < 2 ? 0 : 11 - r;
}

// Only called after a size check, so d[0] exists. Repeated digits do pass the check: for eleven 1s
// the sums are 54 and 65, both leaving 10, which gives check digits 1 and 1.
bool allSame(const QString& d) { return d.count(d[0]) == d.size(); }

}  // namespace

bool cpfValido(const QString& text)
{
    const QString d = digitsOnly(text);
    if (d.size() != 11 || allSame(d))
        return false;
    // The second check digit is computed over ten digits, so it covers the first check digit too.
    return checkDigit(d, 9, 11) == d[9].digitValue() && checkDigit(d, 10, 11) == d[10].digitValue();
}

bool cnpjValido(const QString& text)
{
    const QString d = digitsOnly(text);
    if (d.size() != 14 || allSame(d))
        return false;
    return checkDigit(d, 12, 9) == d[12].digitValue() && checkDigit(d, 13, 9) == d[13].digitValue();
}
