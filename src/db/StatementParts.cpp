#include "db/StatementParts.h"

#include "db/SqlHelpers.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>

namespace StatementParts {

namespace {

// Functions whose call makes a statement one row of totals.
const QSet<QString>& aggregateFunctions()
{
    static const QSet<QString> names{"count", "sum", "min", "max", "avg", "group_concat", "std", "stddev",
                                     "stddev_pop", "stddev_samp", "variance", "var_pop", "var_samp", "bit_and",
                                     "bit_or", "bit_xor", "json_arrayagg", "json_objectagg"};
    return names;
}

// Words that make a statement's rows more than a filtered, ordered read of its tables.
const QSet<QString>& refusedWords()
{
    static const QSet<QString> words{"group", "having", "limit", "union", "into", "for", "lock", "procedure",
                                     "window", "over", "distinct", "distinctrow", "offset", "intersect", "except",
                                     "sql_calc_found_rows", "returning"};
    return words;
}

// Moves past a quoted text or name starting at i; returns the position after it.
int skipQuoted(const QString& s, int i)
{
    const QChar quote = s[i];
    ++i;
    while (i < s.size()) {
        if (s[i] == '\\' && quote != '`') {
            i += 2;
            continue;
        }
        if (s[i] == quote) {
            if (i + 1 < s.size() && s[i + 1] == quote) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return i;
}

// Moves past a comment starting at i, or returns i when none starts there.
int skipComment(const QString& s, int i)
{
    if (s[i] == '#' || (s[i] == '-' && i + 1 < s.size() && s[i + 1] == '-')) {
        while (i < s.size() && s[i] != '\n')
            ++i;
        return i;
    }
    if (s[i] == '/' && i + 1 < s.size() && s[i + 1] == '*') {
        const int end = s.indexOf(QStringLiteral("*/"), i + 2);
        return end < 0 ? int(s.size()) : end + 2;
    }
    return i;
}

}  // namespace

// A prepared statement takes exactly one statement, without the closing semicolon.
QString statementText(const QStringList& lines)
{
    QString text = lines.join('\n').trimmed();
    while (text.endsWith(';'))
        text = text.chopped(1).trimmed();
    return text;
}

Statement takeApart(const QString& s)
{
    struct Word {
        QString word;
        int begin, end;
    };
    QList<Word> words;  // the words outside brackets, quotes and comments
    bool aggregate = false;
    int depth = 0;
    for (int i = 0; i < s.size();) {
        const QChar c = s[i];
        if (c == '\'' || c == '"' || c == '`') {
            i = skipQuoted(s, i);
            continue;
        }
        const int after = skipComment(s, i);
        if (after != i) {
            i = after;
            continue;
        }
        if (c == '(' || c == ')') {
            depth += c == '(' ? 1 : -1;
            ++i;
            continue;
        }
        if (c.isLetterOrNumber() || c == '_') {
            const int begin = i;
            while (i < s.size() && (s[i].isLetterOrNumber() || s[i] == '_' || s[i] == '$'))
                ++i;
            // A name after a dot is a column of a table, a number is no word.
            if (depth == 0 && !c.isDigit() && !(begin > 0 && (s[begin - 1] == '.' || s[begin - 1] == ':'))) {
                const QString word = s.mid(begin, i - begin).toLower();
                words << Word{word, begin, i};
                int j = i;
                while (j < s.size() && s[j].isSpace())
                    ++j;
                if (j < s.size() && s[j] == '(' && aggregateFunctions().contains(word))
                    aggregate = true;
            }
            continue;
        }
        ++i;
    }
    Statement st;
    if (depth != 0 || aggregate || words.isEmpty() || words[0].word != QLatin1String("select"))
        return st;
    int from = -1, where = -1, order = -1;
    bool joined = false;
    for (int k = 1; k < words.size(); ++k) {
        const QString& w = words[k].word;
        if (refusedWords().contains(w))
            return st;
        if (w == QLatin1String("from")) {
            if (from >= 0)
                return st;
            from = k;
        } else if (w == QLatin1String("where") && from >= 0 && where < 0 && order < 0) {
            where = k;
        } else if (w == QLatin1String("order") && k + 1 < words.size() && words[k + 1].word == QLatin1String("by")) {
            if (order >= 0)
                return st;
            order = k;
        } else if (from >= 0 && where < 0 && order < 0 && (w == QLatin1String("join") || w == QLatin1String("straight_join"))) {
            joined = true;
        }
    }
    // Without an order the rows come in no promised order, and two reads could differ; except a
    // whole table of its own, read along its primary key.
    if (from >= 0 && order < 0 && where < 0 && !joined) {
        st.select = s.mid(words[0].end, words[from].begin - words[0].end).trimmed();
        st.from = s.mid(words[from].end).trimmed();
        static const QRegularExpression table(QStringLiteral("^`?([A-Za-z0-9_$]+)`?$"));
        const auto m = table.match(st.from);
        if (!m.hasMatch() || st.select.isEmpty())
            return Statement();
        st.table = m.captured(1);
        st.inKeyOrder = true;
        st.windowable = true;
        return st;
    }
    if (from < 0 || order < 0 || order < from)
        return st;
    st.select = s.mid(words[0].end, words[from].begin - words[0].end).trimmed();
    const int fromEnd = where >= 0 ? words[where].begin : words[order].begin;
    st.from = s.mid(words[from].end, fromEnd - words[from].end).trimmed();
    if (where >= 0)
        st.where = s.mid(words[where].end, words[order].begin - words[where].end).trimmed();
    st.order = s.mid(words[order + 1].end).trimmed();
    if (st.select.isEmpty() || st.from.isEmpty() || st.order.isEmpty())
        return st;
    // One table: no join and no comma between the tables.
    bool fromComma = false;
    for (int i = 0, d = 0; i < st.from.size(); ++i) {
        if (st.from[i] == '(')
            ++d;
        else if (st.from[i] == ')')
            --d;
        else if (st.from[i] == ',' && d == 0)
            fromComma = true;
    }
    if (!joined && !fromComma) {
        static const QRegularExpression name(QStringLiteral("^`?([A-Za-z0-9_$]+)`?(\\s|$)"));
        const auto m = name.match(st.from);
        if (m.hasMatch())
            st.table = m.captured(1);
    }
    st.windowable = true;
    return st;
}

// The items of a select list.
QStringList selectItems(const QString& list)
{
    QStringList items;
    int depth = 0, begin = 0;
    for (int i = 0; i < list.size();) {
        const QChar c = list[i];
        if (c == '\'' || c == '"' || c == '`') {
            i = skipQuoted(list, i);
            continue;
        }
        if (c == '(')
            ++depth;
        else if (c == ')')
            --depth;
        else if (c == ',' && depth == 0) {
            items << list.mid(begin, i - begin).trimmed();
            begin = i + 1;
        }
        ++i;
    }
    items << list.mid(begin).trimmed();
    return items;
}

// The expression of the select list that gives the column of this name, or empty when the list
// does not say it plainly.
QString expressionOf(const Statement& st, const QString& name)
{
    static const QRegularExpression star(QStringLiteral("^`?([A-Za-z0-9_$]+)`?\\s*\\.\\s*\\*$"));
    static const QRegularExpression column(QStringLiteral("^(?:`?[A-Za-z0-9_$]+`?\\s*\\.\\s*)?`?([A-Za-z0-9_$]+)`?$"));
    static const QRegularExpression aliased(QStringLiteral("^(.*\\S)\\s+(?:as\\s+)?`?([A-Za-z0-9_$]+)`?$"),
                                            QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    bool plainStar = false;
    QStringList qualifiedStars;
    for (const QString& item : selectItems(st.select)) {
        if (item == QLatin1String("*")) {
            plainStar = true;
            continue;
        }
        if (const auto m = star.match(item); m.hasMatch()) {
            qualifiedStars << m.captured(1);
            continue;
        }
        if (const auto m = column.match(item); m.hasMatch()) {
            if (m.captured(1).compare(name, Qt::CaseInsensitive) == 0)
                return item;
            continue;
        }
        if (const auto m = aliased.match(item); m.hasMatch() && m.captured(2).compare(name, Qt::CaseInsensitive) == 0)
            return m.captured(1);
    }
    if (plainStar && qualifiedStars.isEmpty() && !st.table.isEmpty())
        return "`" + name + "`";
    if (!plainStar && qualifiedStars.size() == 1)
        return "`" + qualifiedStars.first() + "`.`" + name + "`";
    return {};
}

// The order names columns of the tables, not names given in the select list nor positions in it:
// the keys are read in that order without the select list.
bool orderReadsTables(const Statement& st)
{
    static const QRegularExpression aliased(QStringLiteral("\\s(?:as\\s+)?`?([A-Za-z0-9_$]+)`?$"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression position(QStringLiteral("(^|,)\\s*\\d"));
    if (position.match(st.order).hasMatch())
        return false;
    for (const QString& item : selectItems(st.select)) {
        const auto m = aliased.match(item);
        if (!m.hasMatch())
            continue;
        const QRegularExpression word("(^|[^A-Za-z0-9_$.`])`?" + QRegularExpression::escape(m.captured(1)) + "`?($|[^A-Za-z0-9_$])",
                                      QRegularExpression::CaseInsensitiveOption);
        if (word.match(st.order).hasMatch())
            return false;
    }
    return true;
}

// Binds the named parameters the text uses.
void bindParams(QSqlQuery& q, const QString& text, const QVariantHash& params)
{
    static const QString boundary = QStringLiteral("(?![A-Za-z0-9_])");
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        if (text.contains(QRegularExpression(":" + QRegularExpression::escape(it.key()) + boundary)))
            q.bindValue(":" + it.key(), it.value());
}

}  // namespace StatementParts
