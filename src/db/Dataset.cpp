#include "db/Dataset.h"
#include "db/DatasetObserver.h"

#include "db/Format.h"
#include "db/SqlHelpers.h"
#include "db/StoredColumn.h"
#include "db/Transaction.h"

#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QFutureWatcher>
#include <QPromise>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>

namespace {

// A prepared statement takes exactly one statement, without the closing semicolon.
QString statementText(const QStringList& lines)
{
    QString text = lines.join('\n').trimmed();
    while (text.endsWith(';'))
        text = text.chopped(1).trimmed();
    return text;
}

}  // namespace

// ---------------------------------------------------------------- lists read by window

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

// A plain read of tables taken apart: the select list, the tables, the condition, the order.
struct Statement {
    bool windowable = false;
    QString select, from, where, order;
    QString table;  // the one table read, when only one is
    // A whole table read without an order: its rows come in the order of its primary key (the
    // server walks the table along it), which the list then names.
    bool inKeyOrder = false;
};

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

// A key as a literal of a statement: numbers as they are, everything else quoted.
QString keyLiteral(const QVariant& v)
{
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

// Binds the named parameters the text uses.
void bindParams(QSqlQuery& q, const QString& text, const QVariantHash& params)
{
    static const QString boundary = QStringLiteral("(?![A-Za-z0-9_])");
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        if (text.contains(QRegularExpression(":" + QRegularExpression::escape(it.key()) + boundary)))
            q.bindValue(":" + it.key(), it.value());
}

// The keys of a list in its order, read on a connection of their own.
struct KeysResult {
    quint64 generation = 0;
    QVector<QVariant> keys;
    bool usable = true;  // every key present and different
    QSqlError error;
};

// A reading of keys in flight: told to stop, and the server's id of its connection to stop it.
struct KeysJob {
    std::atomic<bool> cancelled{false};
    std::atomic<qulonglong> connectionId{0};
    std::atomic<bool> done{false};
    // A reading that goes first: the keys wait for the count (a while at most), which the user
    // sees, so that the two do not share the server's processors.
    std::shared_ptr<KeysJob> first;

    void waitForFirst() const
    {
        QElapsedTimer waited;
        waited.start();
        while (first && !first->done.load() && !cancelled.load() && waited.elapsed() < 1500)
            QThread::msleep(2);
    }
};

// Every key present and none twice: otherwise rows cannot be found again by key. A table's own
// key names one row each: only other keys are checked for repeats.
bool keysUsable(const QVector<QVariant>& keys, bool checkRepeats)
{
    if (!checkRepeats)
        return std::none_of(keys.cbegin(), keys.cend(), [](const QVariant& k) { return k.isNull(); });
    QSet<QString> seen;
    seen.reserve(keys.size());
    for (const QVariant& k : keys) {
        if (k.isNull())
            return false;
        const QString text = k.toString();
        if (seen.contains(text))
            return false;
        seen.insert(text);
    }
    return true;
}

void readKeys(QSqlQuery& q, KeysResult& r, bool checkRepeats, const std::atomic<bool>* cancelled)
{
    while (q.next()) {
        r.keys.push_back(q.value(0));
        if (cancelled && (r.keys.size() & 0xFFF) == 0 && cancelled->load())
            return;
    }
    r.usable = keysUsable(r.keys, checkRepeats);
}

// Runs a reading on a connection of its own, with the program's session (character set and
// mode); the job learns the connection's id so that a superseding open can stop the query.
std::atomic<quint64> g_ownConnections{0};

// The threads that read keys and counts: they spend their time waiting for the server, and never
// on Qt's shared pool, whose threads painting borrows (a paint waited for a count to finish).
QThreadPool& backgroundReaders()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;  // left to the end of the process: a reading may still be stopping
        p->setMaxThreadCount(8);
        return p;
    }();
    return *pool;
}

template <typename Read>
QSqlError onOwnConnection(const QString& source, KeysJob& job, Read read)
{
    QSqlError error;
    const QString name = QStringLiteral("ventora-keys-%1").arg(++g_ownConnections);
    {
        QSqlDatabase c = QSqlDatabase::cloneDatabase(source, name);
        if (!c.open()) {
            error = c.lastError();
        } else {
            QSqlQuery session(c);
            QSqlQuery id(c);
            if (!session.exec(QStringLiteral("SET NAMES utf8mb4 COLLATE utf8mb4_unicode_ci, SESSION sql_mode='%1'").arg(Db::kSqlMode))) {
                error = session.lastError();
            } else if (!job.cancelled.load()) {
                if (id.exec(QStringLiteral("select connection_id()")) && id.next())
                    job.connectionId.store(id.value(0).toULongLong());
                QSqlQuery q(c);
                q.setForwardOnly(true);
                error = read(q);
            }
            job.connectionId.store(0);
            c.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return error;
}

bool execWith(QSqlQuery& q, const QString& text, const QVariantHash& params, const KeysJob& job)
{
    if (!q.prepare(text))
        return false;
    bindParams(q, text, params);
    return !job.cancelled.load() && q.exec();
}

KeysResult keysInBackground(const QString& source, const QString& text, const QVariantHash& params, bool checkRepeats,
                            quint64 generation, std::shared_ptr<KeysJob> job)
{
    KeysResult r;
    r.generation = generation;
    r.error = onOwnConnection(source, *job, [&](QSqlQuery& q) {
        job->waitForFirst();
        if (!execWith(q, text, params, *job))
            return q.lastError();
        readKeys(q, r, checkRepeats, &job->cancelled);
        return QSqlError();
    });
    return r;
}

// The number of rows of a list, which a count answers sooner than the keys arrive; -1 when it
// could not be read (the keys then bring it).
qint64 countInBackground(const QString& source, const QString& text, const QVariantHash& params, std::shared_ptr<KeysJob> job)
{
    qint64 count = -1;
    onOwnConnection(source, *job, [&](QSqlQuery& q) {
        if (execWith(q, text, params, *job) && q.next())
            count = q.value(0).toLongLong();
        return QSqlError();
    });
    job->done.store(true);
    return count;
}

int g_windowRows = 200;

bool isIntegerKey(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::Short: case QMetaType::Char:
    case QMetaType::UInt: case QMetaType::ULongLong: case QMetaType::UShort: case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

// The position of each key of a list, to place the values of a column read by key. Keys are
// compared as the statement's rows give them: whole numbers as numbers, anything else as text.
class KeyPositions {
public:
    void clear()
    {
        built_ = false;
        numbers_.clear();
        texts_.clear();
    }

    // -1 when the key is not one of the list's.
    int find(const QVector<QVariant>& keys, const QVariant& key)
    {
        if (!built_)
            build(keys);
        if (numeric_)
            return isIntegerKey(key) ? numbers_.value(key.toLongLong(), -1) : -1;
        return texts_.value(key.toString(), -1);
    }

    static bool same(const QVariant& a, const QVariant& b)
    {
        if (isIntegerKey(a) && isIntegerKey(b))
            return a.toLongLong() == b.toLongLong();
        return a.toString() == b.toString();
    }

private:
    void build(const QVector<QVariant>& keys)
    {
        built_ = true;
        numeric_ = std::all_of(keys.cbegin(), keys.cend(), isIntegerKey);
        if (numeric_) {
            numbers_.reserve(keys.size());
            for (int p = 0; p < keys.size(); ++p)
                numbers_.insert(keys[p].toLongLong(), p);
        } else {
            texts_.reserve(keys.size());
            for (int p = 0; p < keys.size(); ++p)
                texts_.insert(keys[p].toString(), p);
        }
    }

    bool built_ = false;
    bool numeric_ = false;
    QHash<qint64, int> numbers_;
    QHash<QString, int> texts_;
};

}  // namespace

struct Dataset::Window {
    bool enabled = true;
    bool background = false;
    QString keyColumn;  // declared by the screen
    bool keyColumnUnique = false;

    // The list now open.
    bool active = false;
    Statement statement;
    QString text;           // the statement as opened
    QVariantHash params;    // its parameters as opened
    QString keyExpression;  // the key as the statement's tables name it
    bool keyUnique = false; // the key is the table's own: no two rows share it
    int keyIndex = -1;
    bool keysKnown = false;
    QVector<QVector<QVariant>> page;       // the first rows, until the keys arrive
    QVector<QVariant> keys;                // every row's key, in order
    QHash<int, QVector<QVariant>> rows;    // rows read by key, by position
    QHash<int, QVector<QVariant>> columns; // whole columns read for a filter or a search
    KeyPositions positions;                // position of each key, built when a column is read
    // Columns read ahead, as (key, value) pairs, while the keys of the same reading were still
    // on their way; good only for that reading (its generation).
    struct Ahead {
        bool ok = false;
        QVector<QVariant> keys, values;
    };
    QHash<int, Ahead> ahead;
    quint64 aheadGeneration = 0;
    int likeColumn = -1;  // the column of the last "like" filter made for this list, until applied
    bool failureReported = false;

    // The keys being read in the background.
    quint64 generation = 0;
    std::shared_ptr<KeysJob> job;
    QPointer<QFutureWatcher<KeysResult>> watcher;
    bool applied = false;
    // The count read beside the keys, shown until they arrive.
    std::shared_ptr<KeysJob> countJob;
    QPointer<QFutureWatcher<qint64>> countWatcher;
    qint64 serverCount = -1;  // the keys arrived and were taken while someone waited for them

    bool counting() const { return active && !keysKnown; }

    // The key's column of the statement's rows: the declared one, the update target's, or the
    // single table's own primary key.
    static QString keyName(Dataset& d)
    {
        Window& w = *d.win_;
        // A table's own key names one row each; any other key is checked for repeats.
        w.keyUnique = false;
        if (!w.keyColumn.isEmpty()) {
            w.keyUnique = w.keyColumnUnique;
            return w.keyColumn;
        }
        if (!d.keyField_.isEmpty()) {
            w.keyUnique = !w.statement.table.isEmpty() && w.statement.table.compare(d.updateTable_, Qt::CaseInsensitive) == 0;
            return d.keyField_;
        }
        if (w.statement.table.isEmpty())
            return {};
        w.keyUnique = true;
        return primaryKey(d);
    }

    // The primary key of the statement's one table, when it is a single column.
    static QString primaryKey(Dataset& d)
    {
        Window& w = *d.win_;
        static QHash<QString, QString> primaryKeys;  // by database and table
        const QString id = d.db_.databaseName().toLower() + '.' + w.statement.table.toLower();
        const auto it = primaryKeys.constFind(id);
        if (it != primaryKeys.cend())
            return *it;
        QSqlQuery q(d.db_);
        q.prepare(QStringLiteral("select column_name from information_schema.key_column_usage where table_schema = database()"
                                 " and table_name = ? and constraint_name = 'PRIMARY'"));
        q.addBindValue(w.statement.table);
        if (!q.exec())
            return {};
        QStringList columns;
        while (q.next())
            columns << q.value(0).toString();
        const QString key = columns.size() == 1 ? columns.first() : QString();
        primaryKeys.insert(id, key);
        return key;
    }

    // Runs a statement on the dataset's connection with its parameters; null (reported) on failure.
    static std::unique_ptr<QSqlQuery> run(Dataset& d, const QString& text, bool forwardOnly, bool report = true)
    {
        if (!d.db_.isOpen() && d.db_.connectionName() == Db::kConnectionName && !Db::open()) {
            const QSqlError e = Db::lastOpenError();
            const bool lost = !e.isValid() || Db::isConnectionLost(e);
            const QString message = lost ? QString::fromUtf8(Db::kNoConnectionMessage) : Db::errorText(e);
            if (report)
                d.fail(message, Db::errorText(e));
            else
                d.lastError_ = message;
            return nullptr;
        }
        auto q = std::make_unique<QSqlQuery>(d.db_);
        q->setForwardOnly(forwardOnly);
        bool ok = q->prepare(text);
        if (ok) {
            bindParams(*q, text, d.params_);
            ok = q->exec();
        }
        if (!ok) {
            if (report)
                d.fail(q->lastError());
            else
                d.lastError_ = Db::errorText(q->lastError());
            return nullptr;
        }
        return q;
    }

    // Stops the reading in flight; its result will not be shown.
    static void supersede(Dataset& d)
    {
        Window& w = *d.win_;
        ++w.generation;
        if (w.watcher) {
            w.watcher->disconnect();
            w.watcher->deleteLater();
            w.watcher = nullptr;
        }
        if (w.countWatcher) {
            w.countWatcher->disconnect();
            w.countWatcher->deleteLater();
            w.countWatcher = nullptr;
        }
        for (std::shared_ptr<KeysJob>* job : {&w.job, &w.countJob}) {
            if (!*job)
                continue;
            (*job)->cancelled.store(true);
            const qulonglong id = (*job)->connectionId.load();
            if (id != 0 && d.db_.isOpen()) {
                QSqlQuery kill(d.db_);
                kill.exec(QStringLiteral("kill query %1").arg(id));
            }
            job->reset();
        }
    }

    static void reset(Dataset& d)
    {
        Window& w = *d.win_;
        const bool wasCounting = w.counting();
        supersede(d);
        w.active = false;
        w.keysKnown = false;
        w.applied = false;
        w.failureReported = false;
        w.serverCount = -1;
        w.keyIndex = -1;
        w.page.clear();
        w.keys.clear();
        w.rows.clear();
        w.columns.clear();
        w.positions.clear();
        if (wasCounting)
            Q_EMIT d.countingChanged(false);
    }

    // Reads the statement: a short result whole, a long one by window. False when the server
    // refused it (reported).
    static bool load(Dataset& d)
    {
        reset(d);
        Window& w = *d.win_;
        const QString text = statementText(d.sql_);
        w.statement = w.enabled ? takeApart(text) : Statement();
        if (!w.statement.windowable)
            return loadWhole(d);
        if (w.statement.inKeyOrder) {
            // Named by the table's own key: the update target's key must be that same column.
            const QString primary = primaryKey(d);
            if (primary.isEmpty() || keyName(d).compare(primary, Qt::CaseInsensitive) != 0 || !w.keyUnique)
                return loadWhole(d);
            w.statement.order = "`" + primary + "`";
        }
        if (!orderReadsTables(w.statement))
            return loadWhole(d);
        const QString key = keyName(d);
        w.keyExpression = key.isEmpty() ? QString() : expressionOf(w.statement, key);
        auto first = firstRows(d, text);
        if (!first)
            return false;
        if (first->size() < g_windowRows) {
            // The whole list fits in its first rows.
            adopt(d, std::move(first));
            return true;
        }
        if (w.keyExpression.isEmpty())
            return loadWhole(d);
        d.query_ = std::move(first);
        d.readFields();
        w.keyIndex = d.fieldIndex(key);
        if (w.keyIndex < 0)
            return loadWhole(d);
        QVector<QVector<QVariant>> page;
        page.reserve(g_windowRows);
        while (d.query_->next()) {
            QVector<QVariant> row(d.fieldNames_.size());
            for (int i = 0; i < row.size(); ++i)
                row[i] = d.query_->value(i);
            page.push_back(std::move(row));
        }
        d.query_.reset();
        d.queryPos_ = -1;
        d.detached_.clear();
        d.columnTexts_.clear();
        w.text = text;
        w.params = d.params_;
        w.page = std::move(page);
        w.active = true;
        d.resultRows_ = int(w.page.size());
        if (w.background) {
            startCount(d);
            return true;
        }
        KeysResult r;
        auto q = run(d, keysStatement(w), true, false);
        if (!q)
            return loadWhole(d);
        readKeys(*q, r, !w.keyUnique, nullptr);
        if (!r.usable)
            return loadWhole(d);
        takeKeys(d, std::move(r.keys));
        return true;
    }

    // The first rows of a list, at most a window's worth. With the table's own key, the keys of
    // those rows come first, from the key statement with a limit: an index covering the search
    // answers it without reading rows, where the statement itself would read every row it passes
    // (a search matching few of a million rows took most of a minute). The rows are then read by
    // key, in the statement's order.
    static std::unique_ptr<QSqlQuery> firstRows(Dataset& d, const QString& text)
    {
        Window& w = *d.win_;
        const QString limit = QStringLiteral("\nlimit %1").arg(g_windowRows);
        if (w.keyExpression.isEmpty() || !w.keyUnique)
            return run(d, text + limit, false);
        auto keys = run(d, keysStatement(w) + limit, true, false);
        if (!keys)
            return run(d, text + limit, false);
        QStringList literals;
        bool nullKey = false;
        while (!nullKey && keys->next()) {
            nullKey = keys->value(0).isNull();
            literals << keyLiteral(keys->value(0));
        }
        keys.reset();  // its result is let go before the next statement
        if (nullKey)
            return run(d, text + limit, false);
        const QString inKeys = w.keyExpression + " in (" + (literals.isEmpty() ? QStringLiteral("null") : literals.join(',')) + ")";
        return run(d, readOf(w, w.statement.select, inKeys) + "\norder by " + w.statement.order, false);
    }

    static void adopt(Dataset& d, std::unique_ptr<QSqlQuery> q)
    {
        d.query_ = std::move(q);
        d.queryPos_ = -1;
        d.detached_.clear();
        d.columnTexts_.clear();
        d.resultRows_ = qMax(0, d.query_->size());
        d.readFields();
    }

    static bool loadWhole(Dataset& d)
    {
        reset(d);
        if (!d.runQuery())
            return false;
        if (!d.query_->isSelect()) {
            d.query_.reset();
            d.fail(QStringLiteral("A consulta não retornou registros"));
            return false;
        }
        adopt(d, std::move(d.query_));
        return true;
    }

    // A read of the list's tables and condition with a select list of its own, the condition
    // narrowed further when given.
    static QString readOf(const Window& w, const QString& select, const QString& narrowed = {})
    {
        QString text = "select " + select + "\nfrom " + w.statement.from;
        if (!w.statement.where.isEmpty() && !narrowed.isEmpty())
            return text + "\nwhere (" + w.statement.where + ") and " + narrowed;
        if (!w.statement.where.isEmpty() || !narrowed.isEmpty())
            text += "\nwhere " + (narrowed.isEmpty() ? w.statement.where : narrowed);
        return text;
    }

    static QString keysStatement(const Window& w) { return readOf(w, w.keyExpression) + "\norder by " + w.statement.order; }

    // The keys arrived: positions become places in the key list. The first rows already read
    // keep their values, and the current row stays the same row.
    static void takeKeys(Dataset& d, QVector<QVariant> keys)
    {
        Window& w = *d.win_;
        const int current = d.current_;
        const QString currentKey = current >= 0 && current < w.page.size() ? w.page[current][w.keyIndex].toString() : QString();
        QHash<QString, int> inPage;
        for (int j = 0; j < w.page.size(); ++j)
            inPage.insert(w.page[j][w.keyIndex].toString(), j);
        int moved = -1;
        const int look = qMin(int(keys.size()), int(w.page.size()) * 2);
        for (int p = 0; p < look; ++p) {
            const auto it = inPage.constFind(keys[p].toString());
            if (it == inPage.cend())
                continue;
            w.rows.insert(p, w.page[*it]);
            if (*it == current)
                moved = p;
        }
        for (int p = look; moved < 0 && !currentKey.isEmpty() && p < keys.size(); ++p)
            if (keys[p].toString() == currentKey)
                moved = p;
        w.page.clear();
        w.keys = std::move(keys);
        w.keysKnown = true;
        d.resultRows_ = int(w.keys.size());
        d.columnTexts_.clear();
        d.rebuildView();
        if (current >= 0)
            d.current_ = moved >= 0 ? moved : qMin(current, d.knownCount() - 1);
    }

    // Runs a reading on the background threads; the watcher learns its result.
    template <typename T, typename Read>
    static void inBackground(QFutureWatcher<T>* watcher, Read read)
    {
        auto promise = std::make_shared<QPromise<T>>();
        watcher->setFuture(promise->future());
        promise->start();
        backgroundReaders().start([promise, read = std::move(read)] {
            promise->addResult(read());
            promise->finish();
        });
    }

    // Starts reading the keys in the background after an open that showed the first rows.
    static void startCount(Dataset& d)
    {
        Window& w = *d.win_;
        if (!w.counting())
            return;
        const quint64 generation = w.generation;
        w.countJob = std::make_shared<KeysJob>();
        w.job = std::make_shared<KeysJob>();
        w.job->first = w.countJob;
        w.applied = false;
        auto* watcher = new QFutureWatcher<KeysResult>(&d);
        w.watcher = watcher;
        QObject::connect(watcher, &QFutureWatcherBase::finished, &d, [&d, watcher, generation] {
            watcher->deleteLater();
            Window& w = *d.win_;
            if (w.generation != generation)
                return;
            w.watcher = nullptr;
            const int before = d.current_;
            if (!w.applied)
                arrived(d, watcher->result());
            w.job.reset();
            w.applied = false;
            if (!d.isActive())
                return;
            Q_EMIT d.dataChanged();
            if (d.current_ != before) {
                const int row = d.current_;
                d.current_ = -2;
                d.setCurrent(row);
            }
            Q_EMIT d.countingChanged(false);
        });
        inBackground(watcher, [source = d.db_.connectionName(), text = keysStatement(w), params = w.params,
                               repeats = !w.keyUnique, generation, job = w.job] {
            return keysInBackground(source, text, params, repeats, generation, job);
        });
        startServerCount(d);
        Q_EMIT d.countingChanged(true);
    }

    // The count of a long list, read beside its keys: the server counts from an index sooner
    // than the keys come over the wire.
    static void startServerCount(Dataset& d)
    {
        Window& w = *d.win_;
        const quint64 generation = w.generation;
        auto* watcher = new QFutureWatcher<qint64>(&d);
        w.countWatcher = watcher;
        QObject::connect(watcher, &QFutureWatcherBase::finished, &d, [&d, watcher, generation] {
            watcher->deleteLater();
            Window& w = *d.win_;
            if (w.generation != generation)
                return;
            w.countWatcher = nullptr;
            w.countJob.reset();
            const qint64 count = watcher->result();
            if (count < 0 || !w.counting())
                return;
            w.serverCount = count;
            Q_EMIT d.countArrived();
        });
        const QString text = readOf(w, QStringLiteral("count(*)"));
        inBackground(watcher, [source = d.db_.connectionName(), text, params = w.params, job = w.countJob] {
            return countInBackground(source, text, params, job);
        });
    }

    // What the background reading brought: the keys, or a list that must be read whole.
    static void arrived(Dataset& d, KeysResult r)
    {
        Window& w = *d.win_;
        if (!r.error.isValid() && r.usable) {
            takeKeys(d, std::move(r.keys));
            return;
        }
        if (r.error.isValid() && Db::isConnectionLost(r.error)) {
            // The first rows stay; the rest cannot be read now.
            w.page.squeeze();
            w.keys.clear();
            for (const auto& row : std::as_const(w.page))
                w.keys << row[w.keyIndex];
            w.keysKnown = true;
            w.rows.clear();
            for (int p = 0; p < w.page.size(); ++p)
                w.rows.insert(p, w.page[p]);
            w.page.clear();
            d.fail(r.error);
            return;
        }
        // Keys that do not name one row each, or a statement whose key the server did not take:
        // the list is read whole, as it always could be.
        const int row = d.current_;
        if (!loadWhole(d)) {
            d.close();
            return;
        }
        d.rebuildView();
        d.current_ = qMin(row, d.knownCount() - 1);
    }

    // Waits for the keys being read: whatever needs the whole list (its count, its last row, a
    // filter, an edit) cannot go on without them.
    static void settle(const Dataset& cd)
    {
        Dataset& d = const_cast<Dataset&>(cd);
        Window& w = *d.win_;
        if (!w.counting() || w.applied || !w.watcher)
            return;
        QFuture<KeysResult> future = w.watcher->future();
        future.waitForFinished();
        w.applied = true;
        const quint64 generation = w.generation;
        arrived(d, future.result());
        // Read whole instead: the views learn it once the caller is done.
        if (w.generation != generation)
            QMetaObject::invokeMethod(&d, [&d] { Q_EMIT d.dataChanged(); }, Qt::QueuedConnection);
    }

    // The connection is about to go: a list short enough is read into memory now and kept there,
    // like a short result; a long one goes on reading by key on the connection that replaces it.
    static void detach(Dataset& d)
    {
        Window& w = *d.win_;
        settle(d);
        if (!w.active || !w.keysKnown || w.keys.size() > 20000)
            return;
        QVector<QVector<QVariant>> all(w.keys.size());
        for (int p = 0; p < w.keys.size(); ++p) {
            if (!w.rows.contains(p))
                readAround(d, p);
            all[p] = w.rows.value(p);
        }
        w.active = false;
        w.rows.clear();
        w.columns.clear();
        w.keys.clear();
        d.detached_ = std::move(all);
    }

    // Reads the rows around a position by key.
    static void readAround(Dataset& d, int pos)
    {
        Window& w = *d.win_;
        const int chunk = qMax(1, g_windowRows);
        const int begin = pos - pos % chunk;
        const int end = qMin(int(w.keys.size()), begin + chunk);
        if (w.rows.size() + chunk > qMax(2000, chunk * 8))
            w.rows.clear();
        QHash<QString, int> wanted;
        QStringList literals;
        for (int p = begin; p < end; ++p) {
            if (w.rows.contains(p))
                continue;
            wanted.insert(w.keys[p].toString(), p);
            literals << keyLiteral(w.keys[p]);
        }
        if (literals.isEmpty())
            return;
        const QString text = readOf(w, w.statement.select, w.keyExpression + " in (" + literals.join(',') + ")");
        QSqlQuery q(d.db_);
        q.setForwardOnly(true);
        bool ok = q.prepare(text);
        if (ok) {
            bindParams(q, text, w.params);
            ok = q.exec();
        }
        if (ok) {
            while (q.next()) {
                const auto found = wanted.find(q.value(w.keyIndex).toString());
                if (found == wanted.end())
                    continue;
                const int p = found.value();
                wanted.erase(found);
                QVector<QVariant> row(d.fieldNames_.size());
                for (int i = 0; i < row.size(); ++i)
                    row[i] = q.value(i);
                w.rows.insert(p, std::move(row));
            }
        }
        // Rows deleted by another copy since the keys were read show empty; a failed read is
        // reported once.
        for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
            QVector<QVariant> row(d.fieldNames_.size());
            row[w.keyIndex] = w.keys[it.value()];
            w.rows.insert(it.value(), row);
        }
        if (!ok && !w.failureReported) {
            w.failureReported = true;
            const QSqlError e = q.lastError();
            QMetaObject::invokeMethod(&d, [&d, e] { d.fail(e); }, Qt::QueuedConnection);
        }
    }

    static QVariant value(const Dataset& cd, int pos, int index)
    {
        Dataset& d = const_cast<Dataset&>(cd);
        Window& w = *d.win_;
        if (!w.keysKnown)
            return w.page.value(pos).value(index);
        if (pos < 0 || pos >= w.keys.size())
            return {};
        if (index == w.keyIndex)
            return w.keys[pos];
        auto it = w.rows.constFind(pos);
        if (it == w.rows.cend()) {
            const auto col = w.columns.constFind(index);
            if (col != w.columns.cend())
                return col->value(pos);
            readAround(d, pos);
            it = w.rows.constFind(pos);
        }
        return it == w.rows.cend() ? QVariant() : it->value(index);
    }

    // Reads one column of every row with each row's key, in the order the server gives them.
    static Window::Ahead readColumn(Dataset& d, const QString& expression, int expectedRows)
    {
        Window& w = *d.win_;
        Ahead a;
        a.keys.reserve(expectedRows);
        a.values.reserve(expectedRows);
        const QString text = readOf(w, w.keyExpression + ", " + expression);
        QSqlQuery q(d.db_);
        q.setForwardOnly(true);
        a.ok = q.prepare(text);
        if (a.ok) {
            bindParams(q, text, w.params);
            a.ok = q.exec();
        }
        if (a.ok && readStoredColumnValues(q, 0, &a.keys) && readStoredColumnValues(q, 1, &a.values))
            return a;
        a.keys.clear();
        a.values.clear();
        while (a.ok && q.next()) {
            a.keys.push_back(q.value(0));
            a.values.push_back(q.value(1));
        }
        return a;
    }

    // The columns a filter reads, read while the keys of a new reading of the list are read in
    // the background: the filter needs both, and the server gives them at the same time.
    static void readAhead(Dataset& d, const QList<int>& indexes, int expectedRows)
    {
        Window& w = *d.win_;
        w.ahead.clear();
        if (!w.counting())
            return;
        w.aheadGeneration = w.generation;
        for (int index : indexes) {
            const QString expression = expressionOf(w.statement, d.fieldNames_.value(index));
            if (index != w.keyIndex && !expression.isEmpty())
                w.ahead.insert(index, readColumn(d, expression, expectedRows));
        }
    }

    // One column of every row, for a filter or a search: read in one statement by key.
    static const QVector<QVariant>& column(const Dataset& cd, int index)
    {
        Dataset& d = const_cast<Dataset&>(cd);
        Window& w = *d.win_;
        settle(d);
        static const QVector<QVariant> none;
        if (index < 0 || index >= d.fieldNames_.size() || !w.active)
            return none;
        auto it = w.columns.find(index);
        if (it != w.columns.end())
            return *it;
        QVector<QVariant> values(w.keys.size());
        if (index == w.keyIndex) {
            values = w.keys;
            return *w.columns.insert(index, std::move(values));
        }
        const QString expression = expressionOf(w.statement, d.fieldNames_.value(index));
        bool ok = false;
        if (!expression.isEmpty()) {
            Ahead read;
            const auto ahead = w.ahead.find(index);
            if (ahead != w.ahead.end() && w.aheadGeneration == w.generation) {
                read = std::move(*ahead);
                w.ahead.erase(ahead);
            } else {
                read = readColumn(d, expression, int(w.keys.size()));
            }
            ok = read.ok;
            // The server often gives the rows in the list's order (read along the same index):
            // each key is first compared with the one after the last placed, and looked up only
            // when it differs.
            int next = 0;
            for (int r = 0; ok && r < read.keys.size(); ++r) {
                const QVariant& key = read.keys[r];
                const int p = next < w.keys.size() && KeyPositions::same(key, w.keys[next]) ? next : w.positions.find(w.keys, key);
                if (p < 0)
                    continue;
                values[p] = std::move(read.values[r]);
                next = p + 1;
            }
        }
        if (!ok) {
            // Read through the rows, window by window.
            for (int p = 0; p < w.keys.size(); ++p)
                values[p] = value(d, p, index);
        }
        // Rows already read show what they held when read.
        for (auto r = w.rows.cbegin(); r != w.rows.cend(); ++r)
            values[r.key()] = r->value(index);
        return *w.columns.insert(index, std::move(values));
    }
};

void Dataset::setKeyColumn(const QString& field, bool unique)
{
    win_->keyColumn = field;
    win_->keyColumnUnique = unique;
}
void Dataset::setWindowed(bool on) { win_->enabled = on; }
bool Dataset::isWindowed() const { return win_->active; }
void Dataset::setWindowRows(int rows) { g_windowRows = qMax(2, rows); }
int Dataset::windowRows() { return g_windowRows; }
void Dataset::setBackgroundCount(bool on) { win_->background = on; }
bool Dataset::isCounting() const { return win_->counting(); }

int Dataset::exactCount() const
{
    if (!win_->counting())
        return recordCount();
    return win_->serverCount >= 0 ? int(win_->serverCount) : -1;
}


Dataset::Dataset(QObject* parent, QSqlDatabase db)
    : QObject(parent)
    , db_(db.isValid() ? db : Db::connection())
    , win_(std::make_unique<Window>())
{
    Db::watchConnection(this, db_.connectionName(), [this] { detachFromConnection(); });
}

Dataset::~Dataset()
{
    Db::unwatchConnection(this);
    Window::reset(*this);
}

QString Dataset::conflictMessage() { return QStringLiteral("O registro foi alterado ou excluído por outro usuário."); }

// The connection is about to be closed or replaced: the rows still in the driver's result are
// read now, while its handle is valid, and the dataset keeps working from memory.
void Dataset::detachFromConnection()
{
    if (win_->active)
        Window::detach(*this);
    if (!query_)
        return;
    if (isActive() && query_->isSelect() && detached_.isEmpty()) {
        QVector<QVector<QVariant>> rows(resultRows_);
        for (int r = 0; r < resultRows_; ++r) {
            if (!seekResult(r))
                continue;
            QVector<QVariant> row(fieldNames_.size());
            for (int i = 0; i < row.size(); ++i)
                row[i] = query_->value(i);
            rows[r] = std::move(row);
        }
        detached_ = std::move(rows);
    }
    query_.reset();
    queryPos_ = -1;
}

void Dataset::setSql(const QString& text) { sql_ = text.split('\n'); }
void Dataset::setSql(const QStringList& lines) { sql_ = lines; }

void Dataset::setParam(const QString& name, const QVariant& value) { params_.insert(name.startsWith(':') ? name.mid(1) : name, value); }

void Dataset::setUpdateTarget(const QString& table, const QString& keyField)
{
    updateTable_ = table;
    keyField_ = keyField;
    tableColumns_.clear();
    if (isActive())
        loadTableColumns();
}

void Dataset::fail(const QString& error, const QString& detail)
{
    lastError_ = error;
    if (reportErrors_)
        Db::reportError(error, detail);
}

void Dataset::fail(const QSqlError& error)
{
    const bool lost = Db::isConnectionLost(error);
    fail(Db::userMessage(error), lost ? Db::errorText(error) : QString());
    if (lost && db_.connectionName() == Db::kConnectionName)
        Db::reconnect();
}

// ---------------------------------------------------------------- lifecycle

namespace {
DatasetObserver::Observer& openObserver()
{
    static DatasetObserver::Observer observer;
    return observer;
}
}  // namespace

void DatasetObserver::set(Observer observer) { openObserver() = std::move(observer); }

bool Dataset::runQuery()
{
    auto q = Window::run(*this, statementText(sql_), false);
    if (!q)
        return false;
    query_ = std::move(q);
    queryPos_ = -1;
    detached_.clear();
    columnTexts_.clear();
    return true;
}

bool Dataset::open()
{
    if (isActive())
        close();
    lastError_.clear();
    QElapsedTimer clock;
    clock.start();
    if (!Window::load(*this))
        return false;
    if (openObserver())
        openObserver()(*this, statementText(sql_), params_, clock.elapsed());
    overlay_.clear();
    appended_.clear();
    deleted_.clear();
    pending_.clear();
    rebuildView();
    setState(Browse);
    current_ = -2;  // force the scroll notification
    setCurrent(knownCount() > 0 ? 0 : -1);
    bof_ = true;
    Q_EMIT dataChanged();
    Q_EMIT afterOpen();
    return true;
}

void Dataset::close()
{
    if (!isActive())
        return;
    Window::reset(*this);
    query_.reset();
    queryPos_ = -1;
    detached_.clear();
    columnTexts_.clear();
    resultRows_ = 0;
    overlay_.clear();
    appended_.clear();
    deleted_.clear();
    pending_.clear();
    view_.clear();
    useView_ = false;
    buffer_.clear();
    modified_.clear();
    editingBase_ = -1;
    current_ = -1;
    bof_ = eof_ = true;
    setState(Inactive);
    Q_EMIT dataChanged();
    Q_EMIT afterClose();
}

bool Dataset::refresh()
{
    if (!isActive())
        return open();
    if (isEditing())
        cancel();
    const int keyIdx = fieldIndex(keyField_);
    const QVariant key = keyIdx >= 0 && current_ >= 0 ? value(keyIdx) : QVariant();
    const int oldRow = current_;
    // The filter is applied once, to the list read again: not on the way.
    RowPredicate filter = std::move(filter_);
    filter_ = {};
    // The columns the filter read, to be read again for the new reading.
    const QList<int> filtered = filter && win_->active ? win_->columns.keys() : QList<int>();
    const int rowsBefore = resultRows_;
    if (!Window::load(*this)) {
        filter_ = std::move(filter);
        return false;
    }
    overlay_.clear();
    appended_.clear();
    deleted_.clear();
    pending_.clear();
    // A filter reads every row: the whole list is needed first, and the filter's columns are
    // read meanwhile.
    if (filter && win_->counting()) {
        Window::readAhead(*this, filtered, rowsBefore);
        Window::settle(*this);
    }
    filter_ = std::move(filter);
    rebuildView();
    win_->ahead.clear();
    current_ = -2;
    Q_EMIT dataChanged();
    if (!key.isNull() && locate(keyField_, key))
        return true;
    setCurrent(knownCount() == 0 ? -1 : qBound(0, oldRow, knownCount() - 1));
    return true;
}

bool Dataset::execSql()
{
    lastError_.clear();
    if (!runQuery())
        return false;
    rowsAffected_ = query_->numRowsAffected();
    query_.reset();
    return true;
}

void Dataset::readFields()
{
    if (query_)
        record_ = query_->record();
    fieldNames_.clear();
    fieldIndex_.clear();
    for (int i = 0; i < record_.count(); ++i) {
        fieldNames_ << record_.fieldName(i);
        // The first of two columns with one name wins, as a lookup by name does elsewhere.
        if (!fieldIndex_.contains(record_.fieldName(i).toLower()))
            fieldIndex_.insert(record_.fieldName(i).toLower(), i);
    }
    loadTableColumns();
}

bool Dataset::loadTableColumns()
{
    writable_.fill(false, fieldNames_.size());
    if (updateTable_.isEmpty())
        return true;
    if (tableColumns_.isEmpty()) {
        columnsError_ = QSqlError();
        QSqlQuery q(db_);
        q.prepare("select column_name from information_schema.columns where table_schema = database() and table_name = ?");
        q.addBindValue(updateTable_);
        if (!q.exec()) {
            columnsError_ = q.lastError();
            return false;
        }
        while (q.next())
            tableColumns_.insert(q.value(0).toString().toLower());
        if (tableColumns_.isEmpty()) {
            columnsError_ = QSqlError(QString(), QStringLiteral("A tabela %1 não foi encontrada no banco de dados").arg(updateTable_),
                                      QSqlError::StatementError);
            return false;
        }
    }
    for (int i = 0; i < fieldNames_.size(); ++i) {
        const QString origin = record_.field(i).tableName();
        const bool fromTarget = origin.isEmpty() || origin.compare(updateTable_, Qt::CaseInsensitive) == 0;
        writable_[i] = fromTarget && tableColumns_.contains(fieldNames_[i].toLower()) && fieldIndex_.value(fieldNames_[i].toLower()) == i;
    }
    return true;
}

// ---------------------------------------------------------------- rows

int Dataset::recordCount() const
{
    Window::settle(*this);
    return knownCount();
}

int Dataset::knownCount() const { return useView_ ? int(view_.size()) : resultRows_; }

int Dataset::baseOf(int row) const
{
    if (row < 0 || row >= knownCount())
        return -1;
    return useView_ ? view_[row] : row;
}

int Dataset::rowOf(int baseRow) const
{
    if (!useView_)
        return baseRow < resultRows_ ? baseRow : -1;
    return int(view_.indexOf(baseRow));
}

bool Dataset::seekResult(int resultRow) const
{
    if (!query_ || resultRow < 0 || resultRow >= resultRows_)
        return false;
    if (queryPos_ == resultRow)
        return true;
    const bool ok = resultRow == queryPos_ + 1 ? query_->next() : query_->seek(resultRow);
    queryPos_ = ok ? resultRow : -1;
    return ok;
}

QVariant Dataset::baseValue(int baseRow, int index) const
{
    if (index < 0 || index >= fieldNames_.size())
        return {};
    if (isEditing() && baseRow == editingBase_)
        return buffer_.value(index);
    if (baseRow >= resultRows_)
        return appended_.value(baseRow - resultRows_).value(index);
    const auto it = overlay_.constFind(baseRow);
    if (it != overlay_.cend())
        return it->value(index);
    if (win_->active)
        return Window::value(*this, baseRow, index);
    if (!query_)
        return detached_.value(baseRow).value(index);
    return seekResult(baseRow) ? query_->value(index) : QVariant();
}

QString Dataset::baseText(int baseRow, int index) const
{
    const bool fromResult = baseRow >= 0 && baseRow < resultRows_ && !(isEditing() && baseRow == editingBase_)
                            && !overlay_.contains(baseRow);
    if (fromResult && win_->active && index >= 0 && index < fieldNames_.size()) {
        Window::settle(*this);
        if (win_->active)
            return Window::column(*this, index).value(baseRow).toString();
    }
    if (!fromResult || !query_ || index < 0 || index >= fieldNames_.size())
        return baseValue(baseRow, index).toString();
    auto it = columnTexts_.find(index);
    if (it == columnTexts_.end()) {
        QVector<QString> texts;
        if (!readStoredColumnTexts(*query_, index, resultRows_, &texts)) {
            texts.resize(resultRows_);
            for (int r = 0; r < resultRows_; ++r)
                if (seekResult(r))
                    texts[r] = query_->value(index).toString();
        }
        it = columnTexts_.insert(index, std::move(texts));
    }
    return it->at(baseRow);
}

QVector<QVariant> Dataset::readBaseRow(int baseRow) const
{
    QVector<QVariant> row(fieldNames_.size());
    for (int i = 0; i < row.size(); ++i)
        row[i] = baseValue(baseRow, i);
    return row;
}

QVariant Dataset::valueAt(int row, int index) const { return baseValue(baseOf(row), index); }

void Dataset::rebuildView()
{
    const int total = resultRows_ + int(appended_.size());
    useView_ = bool(filter_) || !deleted_.isEmpty() || !appended_.isEmpty();
    view_.clear();
    if (!useView_)
        return;
    view_.reserve(total);
    for (int b = 0; b < total; ++b) {
        if (deleted_.contains(b))
            continue;
        // A row being inserted stays visible whatever the filter says.
        if (filter_ && !(isEditing() && b == editingBase_) && !filter_(*this, b))
            continue;
        view_.push_back(b);
    }
}

void Dataset::setCurrent(int row)
{
    const int count = knownCount();
    if (count == 0)
        row = -1;
    else
        row = qBound(0, row, count - 1);
    // As in a scan "while not eof: ...; next()": eof only after moving past the last row (or on
    // an empty result), bof only after moving before the first.
    bof_ = row < 0;
    eof_ = row < 0;
    if (row == current_)
        return;
    current_ = row;
    Q_EMIT afterScroll();
}

void Dataset::first()
{
    if (isEditing() && !post())
        return;
    setCurrent(0);
    bof_ = true;
}

void Dataset::last()
{
    if (isEditing() && !post())
        return;
    Window::settle(*this);
    setCurrent(recordCount() - 1);
    eof_ = true;
}

void Dataset::next()
{
    if (isEditing() && !post())
        return;
    if (current_ >= knownCount() - 1)
        Window::settle(*this);
    if (current_ >= knownCount() - 1) {
        eof_ = true;
        return;
    }
    setCurrent(current_ + 1);
    bof_ = false;
}

void Dataset::prior()
{
    if (isEditing() && !post())
        return;
    if (current_ <= 0) {
        bof_ = true;
        return;
    }
    setCurrent(current_ - 1);
    eof_ = false;
}

void Dataset::moveTo(int row)
{
    if (row == current_)
        return;
    if (isEditing() && !post())
        return;
    if (row >= knownCount())
        Window::settle(*this);
    setCurrent(row);
}

bool Dataset::locate(const QString& field, const QVariant& value, bool caseInsensitive, bool partial)
{
    const int idx = fieldIndex(field);
    if (idx < 0 || !isActive())
        return false;
    if (isEditing() && !post())
        return false;
    const QString wanted = value.toString();
    const bool numeric = isNumericField(idx);
    const Qt::CaseSensitivity cs = caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const auto hit = [&](int row) {
        const QVariant v = valueAt(row, idx);
        if (v.isNull())
            return value.isNull() || wanted.isEmpty();
        if (numeric && !partial)
            return v.toString() == wanted || (v.toDouble() == value.toDouble() && !wanted.isEmpty());
        return partial ? v.toString().startsWith(wanted, cs) : v.toString().compare(wanted, cs) == 0;
    };
    // While a long list's keys are on their way, the rows shown are its first rows: a match among
    // them is the list's first match, found without waiting for the rest.
    if (win_->active && win_->counting()) {
        for (int row = 0; row < knownCount(); ++row)
            if (hit(row)) {
                setCurrent(row);
                return true;
            }
    }
    // A long list is searched in the column read whole, not row by row.
    if (win_->active)
        Window::column(*this, idx);
    for (int row = 0; row < recordCount(); ++row)
        if (hit(row)) {
            setCurrent(row);
            return true;
        }
    return false;
}

// ---------------------------------------------------------------- fields

int Dataset::fieldIndex(const QString& name) const { return fieldIndex_.value(name.toLower(), -1); }

bool Dataset::isNumericField(int index) const
{
    switch (record_.field(index).metaType().id()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Short: case QMetaType::UShort: case QMetaType::Char:
    case QMetaType::UChar: case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

bool Dataset::isFloatField(int index) const
{
    const int t = record_.field(index).metaType().id();
    return t == QMetaType::Double || t == QMetaType::Float;
}

bool Dataset::isDateField(int index) const
{
    const int t = record_.field(index).metaType().id();
    return t == QMetaType::QDate || t == QMetaType::QDateTime;
}

int Dataset::fieldLength(int index) const
{
    if (index < 0 || index >= record_.count() || record_.field(index).metaType().id() != QMetaType::QString)
        return 0;
    // The server reports the length in bytes of the connection's character set (utf8mb4: 4 a character).
    const int bytes = record_.field(index).length();
    return bytes > 0 ? bytes / 4 : 0;
}

QVariant Dataset::value(int index) const
{
    if (current_ < 0)
        return {};
    return valueAt(current_, index);
}

QVariant Dataset::value(const QString& field) const { return value(fieldIndex(field)); }

QString Dataset::text(const QString& field) const
{
    const int idx = fieldIndex(field);
    return idx < 0 || current_ < 0 ? QString() : displayText(current_, idx);
}

QString Dataset::displayText(int row, int index) const
{
    const QVariant v = valueAt(row, index);
    if (v.isNull())
        return {};
    switch (v.metaType().id()) {
    case QMetaType::QDate: return formatDate(v.toDate());
    case QMetaType::QDateTime: return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    case QMetaType::QTime: return v.toTime().toString(QStringLiteral("hh:mm:ss"));
    default: break;
    }
    if (!floatFormat_.isEmpty() && isFloatField(index))
        return formatFloat(floatFormat_, v.toDouble());
    return v.toString();
}

bool Dataset::setValue(int index, const QVariant& value)
{
    if (!isEditing() || index < 0 || index >= buffer_.size())
        return false;
    if (buffer_[index] == value && buffer_[index].isNull() == value.isNull())
        return true;
    buffer_[index] = value;
    modified_.insert(index);
    if (state_ == Insert)
        appended_[editingBase_ - resultRows_] = buffer_;
    Q_EMIT fieldChanged(index);
    Q_EMIT rowChanged(current_);
    return true;
}

bool Dataset::setValue(const QString& field, const QVariant& value) { return setValue(fieldIndex(field), value); }

// ---------------------------------------------------------------- editing

void Dataset::setState(State s)
{
    if (state_ == s)
        return;
    state_ = s;
    Q_EMIT stateChanged();
}

bool Dataset::append(const QVariantHash& defaults)
{
    if (!isActive())
        return false;
    Window::settle(*this);
    if (isEditing() && !post())
        return false;
    buffer_ = QVector<QVariant>(fieldNames_.size());
    modified_.clear();
    for (const QVariantHash* d : std::initializer_list<const QVariantHash*>{&defaults_, &defaults})
        for (auto it = d->cbegin(); it != d->cend(); ++it) {
            const int idx = fieldIndex(it.key());
            if (idx >= 0) {
                buffer_[idx] = it.value();
                modified_.insert(idx);
            }
        }
    editingBase_ = resultRows_ + int(appended_.size());
    appended_.push_back(buffer_);
    if (!useView_) {
        view_.resize(resultRows_);
        for (int i = 0; i < resultRows_; ++i)
            view_[i] = i;
        useView_ = true;
    }
    view_.push_back(editingBase_);
    setState(Insert);
    Q_EMIT dataChanged();
    setCurrent(recordCount() - 1);
    return true;
}

bool Dataset::edit()
{
    if (state_ == Edit || state_ == Insert)
        return true;
    if (state_ != Browse || current_ < 0)
        return false;
    Window::settle(*this);
    editingBase_ = baseOf(current_);
    buffer_ = readBaseRow(editingBase_);
    modified_.clear();
    setState(Edit);
    return true;
}

void Dataset::setPostCheck(QObject* owner, std::function<bool()> check)
{
    removePostCheck(owner);
    postChecks_.append({owner, std::move(check)});
}

void Dataset::removePostCheck(QObject* owner)
{
    postChecks_.removeIf([owner](const auto& c) { return !c.first || c.first == owner; });
}

bool Dataset::writable(int index) const { return index >= 0 && index < writable_.size() && writable_[index]; }

Dataset::Write Dataset::writeRow(Pending& p, QSqlError* error)
{
    const auto refuse = [error](const QString& text) {
        *error = QSqlError(QString(), text, QSqlError::StatementError);
        return Write::Failed;
    };
    if (updateTable_.isEmpty())
        return refuse(QStringLiteral("Nenhuma tabela de gravação definida para esta consulta"));
    // Without the table's columns nothing would be written, yet the write would look done.
    if (tableColumns_.isEmpty() && !loadTableColumns()) {
        *error = columnsError_;
        return Write::Failed;
    }
    const int keyIdx = fieldIndex(keyField_);
    QSqlQuery q(db_);
    QString text;
    QVariantList binds;
    if (p.kind == Pending::Insert) {
        QStringList cols, marks;
        for (int i = 0; i < p.values.size(); ++i) {
            if (!writable(i) || (p.values[i].isNull() && !p.fields.contains(i)))
                continue;
            cols << "`" + fieldNames_[i] + "`";
            marks << "?";
            binds << p.values[i];
        }
        text = cols.isEmpty() ? "insert into `" + updateTable_ + "` () values ()"
                              : "insert into `" + updateTable_ + "` (" + cols.join(", ") + ") values (" + marks.join(", ") + ")";
    } else {
        if (keyIdx < 0 || p.values.value(keyIdx).isNull())
            return refuse(QStringLiteral("Registro sem chave: não é possível gravar"));
        if (p.kind == Pending::Update) {
            QStringList sets;
            for (int i : p.fields) {
                if (!writable(i))
                    continue;
                sets << "`" + fieldNames_[i] + "` = ?";
                binds << p.values[i];
            }
            if (sets.isEmpty())
                return Write::Done;
            text = "update `" + updateTable_ + "` set " + sets.join(", ") + " where `" + keyField_ + "` = ?";
        } else {
            text = "delete from `" + updateTable_ + "` where `" + keyField_ + "` = ?";
        }
        binds << p.values[keyIdx];
    }
    q.prepare(text);
    for (const QVariant& b : binds)
        q.addBindValue(b);
    if (!q.exec()) {
        *error = q.lastError();
        // A refusal the screen answers itself (a duplicate key, say) gets no error box.
        if (writeErrorHandler_ && writeErrorHandler_(*error))
            return Write::Handled;
        return Write::Failed;
    }
    rowsAffected_ = q.numRowsAffected();
    if (p.kind != Pending::Insert && rowsAffected_ == 0) {
        // The server counts changed rows: an update that changed nothing also counts 0, so it is
        // a conflict only when the row is gone.
        if (p.kind == Pending::Delete)
            return Write::Conflict;
        QSqlQuery exists(db_);
        exists.prepare("select count(*) from `" + updateTable_ + "` where `" + keyField_ + "` = ?");
        exists.addBindValue(p.values[keyIdx]);
        if (!exists.exec() || !exists.next()) {
            *error = exists.lastError();
            return Write::Failed;
        }
        if (exists.value(0).toInt() == 0)
            return Write::Conflict;
    }
    if (p.kind == Pending::Insert && keyIdx >= 0 && p.values[keyIdx].isNull()) {
        const QVariant id = q.lastInsertId();
        if (id.isValid())
            p.values[keyIdx] = id;
    }
    return Write::Done;
}

bool Dataset::writeNow(Pending& p)
{
    QSqlError error;
    switch (writeRow(p, &error)) {
    case Write::Done:
        return true;
    case Write::Failed:
        fail(error);
        return false;
    case Write::Handled:
        lastError_ = Db::errorText(error);
        return false;
    case Write::Conflict:
        fail(conflictMessage());
        // What the table holds now replaces what the screen showed.
        refresh();
        return false;
    }
    return false;
}

bool Dataset::post()
{
    if (!isEditing())
        return true;
    for (const auto& [owner, check] : std::as_const(postChecks_))
        if (owner && !check())
            return false;
    if (beforePost_ && !beforePost_(*this))
        return false;
    Pending p{state_ == Insert ? Pending::Insert : Pending::Update, editingBase_, buffer_, modified_};
    if (cached_) {
        // An edit of a row inserted in this cache stays one insert.
        auto same = std::find_if(pending_.begin(), pending_.end(), [&](const Pending& o) {
            return o.baseRow == p.baseRow && o.kind != Pending::Delete;
        });
        if (same != pending_.end()) {
            same->values = p.values;
            same->fields += p.fields;
        } else if (p.kind == Pending::Insert || !p.fields.isEmpty()) {
            pending_.append(p);
        }
    } else if (!writeNow(p)) {
        return false;
    }
    if (p.baseRow >= resultRows_)
        appended_[p.baseRow - resultRows_] = p.values;
    else
        overlay_.insert(p.baseRow, p.values);
    buffer_.clear();
    modified_.clear();
    editingBase_ = -1;
    setState(Browse);
    Q_EMIT rowChanged(current_);
    return true;
}

void Dataset::cancel()
{
    if (!isEditing())
        return;
    const bool wasInsert = state_ == Insert;
    const int base = editingBase_;
    buffer_.clear();
    modified_.clear();
    editingBase_ = -1;
    if (wasInsert) {
        appended_.removeLast();
        view_.removeAll(base);
        setState(Browse);
        Q_EMIT dataChanged();
        current_ = -2;
        setCurrent(recordCount() - 1);
    } else {
        setState(Browse);
        Q_EMIT rowChanged(current_);
    }
}

bool Dataset::remove()
{
    if (state_ == Insert) {
        cancel();
        return true;
    }
    if (isEditing())
        cancel();
    if (current_ < 0)
        return false;
    Window::settle(*this);
    const int base = baseOf(current_);
    Pending p{Pending::Delete, base, readBaseRow(base), {}};
    if (cached_) {
        auto ins = std::find_if(pending_.begin(), pending_.end(), [&](const Pending& o) { return o.baseRow == base; });
        const bool wasPendingInsert = ins != pending_.end() && ins->kind == Pending::Insert;
        if (ins != pending_.end())
            pending_.erase(ins);
        if (!wasPendingInsert)
            pending_.append(p);
    } else if (!writeNow(p)) {
        return false;
    }
    deleted_.insert(base);
    if (!useView_) {
        view_.resize(resultRows_);
        for (int i = 0; i < resultRows_; ++i)
            view_[i] = i;
        useView_ = true;
    }
    view_.removeAll(base);
    const int row = current_;
    current_ = -2;
    Q_EMIT dataChanged();
    setCurrent(qMin(row, recordCount() - 1));
    return true;
}

bool Dataset::applyUpdates() { return applyUpdates(QList<Dataset*>{this}); }

bool Dataset::applyUpdates(const QList<Dataset*>& datasets)
{
    QList<Dataset*> held;
    for (Dataset* d : datasets) {
        if (d->isEditing() && !d->post())
            return false;
        if (!d->pending_.isEmpty())
            held << d;
    }
    if (held.isEmpty())
        return true;
    // Written from copies: a refusal rolls back and leaves every dataset's held changes as they were.
    QList<QList<Pending>> work;
    Dataset* refused = nullptr;
    bool conflict = false;
    QSqlError failure;
    const auto unit = [&](Db::Work& tx) {
        work.clear();
        refused = nullptr;
        conflict = false;
        failure = QSqlError();
        for (Dataset* d : held) {
            QList<Pending> rows = d->pending_;
            for (Pending& p : rows) {
                QSqlError error;
                const Write w = d->writeRow(p, &error);
                if (w == Write::Done)
                    continue;
                refused = d;
                conflict = w == Write::Conflict;
                if (w == Write::Failed) {
                    failure = error;
                    tx.fail(error);
                }
                return false;
            }
            work << rows;
        }
        return true;
    };
    const Db::TxResult result = Db::transact(unit, held.first()->db_);
    if (conflict) {
        refused->fail(conflictMessage());
        return false;
    }
    if (result != Db::TxResult::Committed) {
        Dataset* d = refused ? refused : held.first();
        d->lastError_ = result == Db::TxResult::Unknown ? QString::fromUtf8(Db::kCommitUnknownMessage)
                        : failure.isValid()              ? Db::userMessage(failure)
                                                         : QString::fromUtf8(Db::kNoConnectionMessage);
        // After a commit whose answer was lost, the rows are shown as the table holds them now.
        if (result == Db::TxResult::Unknown)
            for (Dataset* h : held)
                h->refresh();
        return false;
    }
    for (int i = 0; i < held.size(); ++i) {
        Dataset* d = held[i];
        // Keys given by the server to inserted rows become visible.
        for (const Pending& p : std::as_const(work[i])) {
            if (p.kind != Pending::Insert)
                continue;
            if (p.baseRow >= d->resultRows_)
                d->appended_[p.baseRow - d->resultRows_] = p.values;
            else
                d->overlay_.insert(p.baseRow, p.values);
            Q_EMIT d->rowChanged(d->rowOf(p.baseRow));
        }
        d->pending_.clear();
    }
    return true;
}

void Dataset::cancelUpdates()
{
    if (isEditing())
        cancel();
    Window::settle(*this);
    pending_.clear();
    overlay_.clear();
    appended_.clear();
    deleted_.clear();
    rebuildView();
    current_ = -2;
    Q_EMIT dataChanged();
    setCurrent(0);
}

// ---------------------------------------------------------------- filter

void Dataset::setFilter(RowPredicate predicate)
{
    if (isEditing() && !post())
        return;
    filter_ = std::move(predicate);
    const int likeColumn = std::exchange(win_->likeColumn, -1);
    if (!isActive())
        return;
    // A "like" filter made for this list reads its column while the keys are still coming.
    if (filter_ && likeColumn >= 0 && win_->counting())
        Window::readAhead(*this, {likeColumn}, 0);
    Window::settle(*this);
    rebuildView();
    win_->ahead.clear();
    current_ = -2;
    Q_EMIT dataChanged();
    setCurrent(0);
}

namespace {

bool isSurrogate(char16_t c) { return c >= 0xD800 && c < 0xE000; }

// One UTF-16 unit case folded, as a comparison without regard to case folds it.
char16_t folded(char16_t c)
{
    if (c < 128)
        return c >= 'A' && c <= 'Z' ? char16_t(c + 32) : c;
    return char16_t(QChar::toCaseFolded(char32_t(c)));
}

// A typed text searched for in every row of a list at each keystroke: the same answer as
// QString::contains without regard to case, in one pass over the row without looking each letter
// up in the character tables (a filter over 100,000 rows spent most of its time there).
class FoldedSearch {
public:
    explicit FoldedSearch(const QString& text)
        : text_(text)
    {
        fast_ = std::none_of(text.cbegin(), text.cend(), [](QChar c) { return isSurrogate(c.unicode()); });
        folded_.reserve(text.size());
        for (QChar c : text)
            folded_ += QChar(folded(c.unicode()));
    }

    bool in(const QString& row) const
    {
        const qsizetype n = folded_.size(), h = row.size();
        if (n == 0)
            return true;
        if (!fast_)
            return row.contains(text_, Qt::CaseInsensitive);
        const char16_t* s = reinterpret_cast<const char16_t*>(row.utf16());
        const char16_t* k = reinterpret_cast<const char16_t*>(folded_.utf16());
        const char16_t first = k[0];
        for (qsizetype i = 0; i < h; ++i) {
            const char16_t c = s[i];
            // Letters outside the basic plane are folded as pairs: left to the string's own search.
            if (c >= 0xD800 && isSurrogate(c))
                return row.contains(text_, Qt::CaseInsensitive);
            if (i + n > h || folded(c) != first)
                continue;
            qsizetype j = 1;
            while (j < n && !isSurrogate(s[i + j]) && folded(s[i + j]) == k[j])
                ++j;
            if (j == n)
                return true;
        }
        return false;
    }

private:
    QString text_, folded_;
    bool fast_ = true;
};

}  // namespace

Dataset::RowPredicate Dataset::likeFilter(const Dataset& ds, const QString& field, const QString& text)
{
    const int idx = ds.fieldIndex(field);
    ds.win_->likeColumn = idx;
    // A search box's text means here what it means to the server's LIKE (see sqlLike).
    if (!text.contains('%') && !text.contains('_')) {  // the usual case, at every keystroke
        const FoldedSearch search(text);
        return [idx, search](const Dataset& d, int base) { return search.in(d.baseText(base, idx)); };
    }
    const QRegularExpression rx = likeExpression(text);
    return [idx, rx](const Dataset& d, int base) { return rx.match(d.baseText(base, idx)).hasMatch(); };
}

Dataset::RowPredicate Dataset::equalsFilter(const Dataset& ds, const QString& field, const QVariant& value)
{
    const int idx = ds.fieldIndex(field);
    const QString wanted = value.toString();
    const double number = value.toDouble();
    const bool numeric = ds.isNumericField(idx);
    // Through the column's texts, read once for every row. A null number may read as "0": a
    // zero's own value tells whether it is one.
    return [idx, wanted, number, numeric](const Dataset& d, int base) {
        const QString v = d.baseText(base, idx);
        if (!numeric)
            return v == wanted;
        if (v.isEmpty() || v.toDouble() != number)
            return false;
        return number != 0 || !d.baseValue(base, idx).isNull();
    };
}

