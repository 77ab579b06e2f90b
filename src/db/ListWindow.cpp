/*
 * Reads a long select result by window: the first rows are read at once, then the keys of the
 * whole list, and later rows are fetched by key a chunk at a time as they are asked for. When the
 * statement cannot be taken apart, has no key, or its keys are not each present and different, the
 * list is read whole instead. All state lives in the dataset's Window (d.win_), and each
 * background reading (keys, server count, a search's first window) carries the generation it
 * started under. supersede bumps that generation so older results are dropped, and settle blocks
 * until pending readings are applied before whole columns or detaching are served.
 */
#include "db/ListWindow.h"

#include "db/SqlHelpers.h"
#include "db/StoredColumn.h"

#include <QFutureWatcher>
#include <QPromise>
#include <QSqlError>
#include <QSqlQuery>
#include <QThreadPool>

#include <limits>

// How a long list is read by window: see ListWindow.h.

using ListKeys::backgroundReaders;
using ListKeys::countInBackground;
using ListKeys::KeyPositions;
using ListKeys::KeysJob;
using ListKeys::keysInBackground;
using ListKeys::KeysResult;
using ListKeys::readKeys;
using StatementParts::bindParams;
using StatementParts::expressionOf;
using StatementParts::orderReadsTables;
using StatementParts::Statement;
using StatementParts::statementText;
using StatementParts::takeApart;

namespace {

// Rows per window, shared by every dataset; setWindowRows keeps it at 2 or more, and it is also
// the chunk size of readAround and detach.
int g_windowRows = 200;

}  // namespace

// Picks the key by priority: an explicit key column (uniqueness as given), then the dataset's key
// field, then the statement table's primary key. Returns empty when none applies, which makes
// callers read the list whole.
QString Dataset::Window::keyName(Dataset& d, const Statement& s, bool* unique)
{
    Window& w = *d.win_;
    // A table's own key names one row each; any other key is checked for repeats.
    *unique = false;
    if (!w.keyColumn.isEmpty()) {
        *unique = w.keyColumnUnique;
        return w.keyColumn;
    }
    if (!d.keyField_.isEmpty()) {
        *unique = !s.table.isEmpty() && s.table.compare(d.updateTable_, Qt::CaseInsensitive) == 0;
        return d.keyField_;
    }
    if (s.table.isEmpty())
        return {};
    *unique = true;
    return primaryKey(d, s.table);
}

QString Dataset::Window::primaryKey(Dataset& d, const QString& table)
{
    // Cached for the program's lifetime and shared by all datasets. A table with no primary key,
    // or one of several columns, is cached as empty so it is not asked again. A failed lookup
    // returns before the insert and is retried next time.
    static QHash<QString, QString> primaryKeys;  // by database and table
    const QString id = d.db_.databaseName().toLower() + '.' + table.toLower();
    const auto it = primaryKeys.constFind(id);
    if (it != primaryKeys.cend())
        return *it;
    QSqlQuery q(d.db_);
    q.prepare(QStringLiteral("select column_name from information_schema.key_column_usage where table_schema = database()"
                             " and table_name = ? and constraint_name = 'PRIMARY'"));
    q.addBindValue(table);
    if (!q.exec())
        return {};
    QStringList columns;
    while (q.next())
        columns << q.value(0).toString();
    // For example, a key of two columns gives two rows here and so an empty key: such tables are
    // not windowed by primary key.
    const QString key = columns.size() == 1 ? columns.first() : QString();
    primaryKeys.insert(id, key);
    return key;
}

std::unique_ptr<QSqlQuery> Dataset::Window::run(Dataset& d, const QString& text, bool forwardOnly, bool report)
{
    // Only the program's shared connection is reopened here. Another closed connection goes on to
    // prepare, which fails and is reported below.
    if (!d.db_.isOpen() && d.db_.connectionName() == Db::kConnectionName && !Db::open()) {
        const QSqlError e = Db::lastOpenError();
        // An open error that carries no error at all is treated as a lost connection, so the user
        // sees the no-connection message.
        const bool lost = !e.isValid() || Db::isConnectionLost(e);
        const QString message = lost ? QString::fromUtf8(Db::kNoConnectionMessage) : Db::userMessage(e);
        // With report false, nothing is signalled: the message only waits in lastError_ for the
        // caller, as for the key reads that may fail without harm.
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
            d.lastError_ = Db::userMessage(q->lastError());
        return nullptr;
    }
    return q;
}

// Ends every reading in flight. Bumping the generation first makes their finished handlers return
// early if already queued. Watchers are disconnected and deleted later, since this may run inside
// one of their signals. Each job is flagged cancelled and its statement stopped on the server by
// the connection id it recorded. Dropping the shared pointer here leaves the background task its
// own copy.
void Dataset::Window::supersede(Dataset& d)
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
    if (w.searchWatcher) {
        w.searchWatcher->disconnect();
        w.searchWatcher->deleteLater();
        w.searchWatcher = nullptr;
    }
    for (std::shared_ptr<KeysJob>* job : {&w.job, &w.countJob, &w.searchJob}) {
        if (!*job)
            continue;
        (*job)->cancelled.store(true);
        ListKeys::stopStatement(d.db_, (*job)->connectionId.load());
        job->reset();
    }
}

// Returns the window to its unloaded state. Whether a count was under way is read before anything
// is cleared, so countingChanged(false) fires only when a count had been announced.
void Dataset::Window::reset(Dataset& d)
{
    Window& w = *d.win_;
    const bool wasCounting = w.counting();
    supersede(d);
    w.active = false;
    w.keysKnown = false;
    w.applied = false;
    w.broken = false;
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

// Fills the plan for reading by window; false means the list must be read whole. With windowing
// disabled the default Statement is not windowable, so this always returns false.
bool Dataset::Window::plan(Dataset& d, Plan* p)
{
    Window& w = *d.win_;
    p->text = statementText(d.sql_);
    p->params = d.params_;
    p->rows = g_windowRows;
    p->statement = w.enabled ? takeApart(p->text) : Statement();
    if (!p->statement.windowable)
        return false;
    // A statement ordered by the table's own key has that key written out as its order, but only
    // when the dataset's key is that same primary column and unique. Otherwise keys and rows could
    // disagree on order.
    if (p->statement.inKeyOrder) {
        // Named by the table's own key: the update target's key must be that same column.
        const QString primary = primaryKey(d, p->statement.table);
        bool unique = false;
        if (primary.isEmpty() || keyName(d, p->statement, &unique).compare(primary, Qt::CaseInsensitive) != 0 || !unique)
            return false;
        p->statement.order = "`" + primary + "`";
    }
    if (!orderReadsTables(p->statement))
        return false;
    p->key = keyName(d, p->statement, &p->keyUnique);
    p->keyExpression = p->key.isEmpty() ? QString() : expressionOf(p->statement, p->key);
    return true;
}

// Opens the list: plans, reads the first rows (recording each statement run), and keeps a short
// result as the query itself. A long one has its rows copied into the page and is handed to
// takeFirstWindow. If that refuses, loadWhole runs the statement again whole.
bool Dataset::Window::load(Dataset& d, const QList<int>& wholeColumns)
{
    reset(d);
    Window& w = *d.win_;
    Plan p;
    if (!plan(d, &p))
        return loadWhole(d);
    // Without a key a list cannot be read by window: its first rows would be read for nothing
    // before the whole of it (a list of a few thousand rows spent half its opening so).
    if (p.keyExpression.isEmpty())
        return loadWhole(d);
    w.firstStatements.clear();
    auto first = firstRows(p, [&d, &w](const QString& text, bool forwardOnly, bool report) {
        w.firstStatements << text;
        return run(d, text, forwardOnly, report);
    });
    // The runner reported the failure already: each read of rows is run with report set.
    if (!first)
        return false;
    // For example, with 200 rows per window a result of 150 rows is the whole list and is kept as
    // an ordinary query.
    if (first->size() < p.rows) {
        // The whole list fits in its first rows.
        adopt(d, std::move(first));
        return true;
    }
    d.query_ = std::move(first);
    d.readFields();
    QVector<QVector<QVariant>> page;
    page.reserve(p.rows);
    while (d.query_->next()) {
        QVector<QVariant> row(d.fieldNames_.size());
        for (int i = 0; i < row.size(); ++i)
            row[i] = d.query_->value(i);
        page.push_back(std::move(row));
    }
    return takeFirstWindow(d, p, std::move(page), wholeColumns) || loadWhole(d);
}

// Makes the first page the visible list and stores the plan in the window. Until keys arrive, the
// row count is the page size. The keys then come either with the requested whole columns, from a
// background reading, or from a synchronous read here. False sends the caller to loadWhole.
bool Dataset::Window::takeFirstWindow(Dataset& d, const Plan& p, QVector<QVector<QVariant>> page,
                                      const QList<int>& wholeColumns)
{
    Window& w = *d.win_;
    w.keyIndex = d.fieldIndex(p.key);
    if (w.keyIndex < 0)
        return false;
    d.query_.reset();
    d.queryPos_ = -1;
    d.detached_.clear();
    d.columnTexts_.clear();
    w.statement = p.statement;
    w.keyExpression = p.keyExpression;
    w.keyUnique = p.keyUnique;
    w.text = p.text;
    w.params = p.params;
    w.page = std::move(page);
    w.active = true;
    d.resultRows_ = int(w.page.size());
    if (!wholeColumns.isEmpty() && keysWithColumns(d, wholeColumns))
        return true;
    // The keys arrive later through startCount; until then value() answers from the page.
    if (w.background) {
        startCount(d);
        return true;
    }
    KeysResult r;
    auto q = run(d, keysStatement(w), true, false);
    if (!q)
        return false;
    // Repeats are only checked for keys that do not name one row each. There is no cancel flag on
    // the interface thread.
    readKeys(*q, r, !w.keyUnique, nullptr);
    if (!r.usable)
        return false;
    takeKeys(d, std::move(r.keys));
    return true;
}

// Reads the keys and the given columns in one statement in list order, so the columns are in place
// with the keys. The key column, columns without an expression and repeated indexes are left out.
// With nothing left to read it returns false, and the caller goes on to read the keys alone.
bool Dataset::Window::keysWithColumns(Dataset& d, const QList<int>& indexes)
{
    Window& w = *d.win_;
    QStringList select{w.keyExpression};
    QList<int> wanted;
    for (int index : indexes) {
        const QString expression = expressionOf(w.statement, d.fieldNames_.value(index));
        if (index != w.keyIndex && !expression.isEmpty() && !wanted.contains(index)) {
            select << expression;
            wanted << index;
        }
    }
    if (wanted.isEmpty())
        return false;
    auto q = run(d, readOf(w, select.join(", ")) + "\norder by " + w.statement.order, true, false);
    if (!q)
        return false;
    QVector<QVariant> keys;
    QVector<QVector<QVariant>> values(wanted.size());
    bool stored = readStoredColumnValues(*q, 0, &keys);
    for (int i = 0; stored && i < wanted.size(); ++i)
        stored = readStoredColumnValues(*q, i + 1, &values[i]);
    // Reading stored columns failed: what they held is dropped and every row is read value by
    // value instead.
    if (!stored) {
        keys.clear();
        for (auto& column : values)
            column.clear();
        while (q->next()) {
            keys.push_back(q->value(0));
            for (int i = 0; i < wanted.size(); ++i)
                values[i].push_back(q->value(i + 1));
        }
    }
    if (!ListKeys::keysUsable(keys, !w.keyUnique))
        return false;
    // The filter waits for the columns: taking the keys would otherwise apply it through columns
    // not yet in place, and read them again. The caller applies it.
    RowPredicate filter = std::exchange(d.filter_, {});
    takeKeys(d, std::move(keys));
    for (int i = 0; i < wanted.size(); ++i) {
        QVector<QVariant>& column = values[i];
        // Rows already read show what they held when read, as a column read later would.
        for (auto r = w.rows.cbegin(); r != w.rows.cend(); ++r)
            column[r.key()] = r->value(wanted[i]);
        w.columns.insert(wanted[i], std::move(column));
    }
    d.filter_ = std::move(filter);
    return true;
}

// Reads the list's first rows. For a whole plan the statement runs as it is. Without a key that
// names one row each, a limit is added. Otherwise the first keys are read on their own, then the
// rows with those keys in list order. A failed key read or a null key goes back to the limit.
std::unique_ptr<QSqlQuery> Dataset::Window::firstRows(const Plan& p, const Runner& run)
{
    if (p.whole)
        return run(p.text, false, true);
    const QString limit = QStringLiteral("\nlimit %1").arg(p.rows);
    if (p.keyExpression.isEmpty() || !p.keyUnique)
        return run(p.text + limit, false, true);
    auto keys = run(keysStatement(p.statement, p.keyExpression) + limit, true, false);
    if (!keys)
        return run(p.text + limit, false, true);
    QStringList literals;
    bool nullKey = false;
    // A null key stops the loop: an "in" list never matches null, so that row would be lost.
    while (!nullKey && keys->next()) {
        nullKey = keys->value(0).isNull();
        literals << sqlLiteral(keys->value(0));
    }
    keys.reset();  // its result is let go before the next statement
    if (nullKey)
        return run(p.text + limit, false, true);
    // With no keys at all, "in (null)" is written, which matches no row, so the result is empty
    // rather than malformed.
    const QString inKeys = p.keyExpression + " in (" + (literals.isEmpty() ? QStringLiteral("null") : literals.join(',')) + ")";
    return run(readOf(p.statement, p.statement.select, inKeys) + "\norder by " + p.statement.order, false, true);
}

// The query becomes the dataset's cursor, before its first row. A driver that cannot tell the size
// (-1) is counted as 0 rows.
void Dataset::Window::adopt(Dataset& d, std::unique_ptr<QSqlQuery> q)
{
    d.query_ = std::move(q);
    d.queryPos_ = -1;
    d.detached_.clear();
    d.columnTexts_.clear();
    d.resultRows_ = qMax(0, d.query_->size());
    d.readFields();
}

// Reads the statement whole as an ordinary query, after dropping any windowed state. A statement
// that returns no rows is reported as a failure.
bool Dataset::Window::loadWhole(Dataset& d)
{
    reset(d);
    d.win_->firstStatements = QStringList{statementText(d.sql_)};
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

// Builds a select over the statement's from and where, narrowed when asked: where "a = 1 or b = 2"
// and narrowed "id in (3,4)" give "where (a = 1 or b = 2) and id in (3,4)". The brackets keep the
// or from swallowing the narrowing.
QString Dataset::Window::readOf(const Statement& s, const QString& select, const QString& narrowed)
{
    QString text = "select " + select + "\nfrom " + s.from;
    if (!s.where.isEmpty() && !narrowed.isEmpty())
        return text + "\nwhere (" + s.where + ") and " + narrowed;
    if (!s.where.isEmpty() || !narrowed.isEmpty())
        text += "\nwhere " + (narrowed.isEmpty() ? s.where : narrowed);
    return text;
}

QString Dataset::Window::keysStatement(const Statement& s, const QString& keyExpression)
{
    return readOf(s, keyExpression) + "\norder by " + s.order;
}

// Replaces the first page by the full key list. Page rows are placed at the position of their key
// among the first keys, and the current row follows its key. Keys are compared as text here. The
// row count becomes the number of keys, and the view is rebuilt.
void Dataset::Window::takeKeys(Dataset& d, QVector<QVariant> keys)
{
    Window& w = *d.win_;
    const int current = d.current_;
    const QString currentKey = current >= 0 && current < w.page.size() ? w.page[current][w.keyIndex].toString() : QString();
    QHash<QString, int> inPage;
    for (int j = 0; j < w.page.size(); ++j)
        inPage.insert(w.page[j][w.keyIndex].toString(), j);
    int moved = -1;
    // Only the first twice-page-size keys are searched for page rows: for a page of 200 and 10000
    // keys, positions 0 to 399.
    const int look = qMin(int(keys.size()), int(w.page.size()) * 2);
    for (int p = 0; p < look; ++p) {
        const auto it = inPage.constFind(keys[p].toString());
        if (it == inPage.cend())
            continue;
        w.rows.insert(p, w.page[*it]);
        if (*it == current)
            moved = p;
    }
    // A current row not found near the start is looked for through the rest of the keys. If it is
    // missing there too, it keeps its index, clamped to the list.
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

// Runs read on the background pool and gives its result to the watcher. The promise is started and
// attached before the task is queued, and is shared with the task so it outlives this call.
// Finishing it lets the watcher signal finished on its own thread.
template <typename T, typename Read>
void Dataset::Window::inBackground(QFutureWatcher<T>* watcher, Read read)
{
    auto promise = std::make_shared<QPromise<T>>();
    watcher->setFuture(promise->future());
    promise->start();
    backgroundReaders().start([promise, read = std::move(read)] {
        promise->addResult(read());
        promise->finish();
    });
}

// Starts the background keys reading and the server count, each with its own job. The keys job
// names the count job as first, so the keys wait for the count. It does nothing unless counting()
// holds.
void Dataset::Window::startCount(Dataset& d)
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
        // settle may already have applied this result on the interface thread; applied keeps it
        // from being applied twice.
        if (!w.applied)
            arrived(d, watcher->result());
        w.job.reset();
        w.applied = false;
        if (!d.isActive())
            return;
        Q_EMIT d.dataChanged();
        if (d.current_ != before) {
            const int row = d.current_;
            // The current row is first set to -2, so that setCurrent is given a row that differs
            // from the one stored.
            d.current_ = -2;
            d.setCurrent(row);
        }
        Q_EMIT d.countingChanged(false);
    });
    // The task gets copies of the connection name, statement, parameters and job, and does not
    // reach into the dataset from the background thread.
    inBackground(watcher, [source = d.db_.connectionName(), text = keysStatement(w), params = w.params,
                           repeats = !w.keyUnique, generation, job = w.job] {
        return keysInBackground(source, text, params, repeats, generation, job);
    });
    startServerCount(d);
    Q_EMIT d.countingChanged(true);
}

// Counts the list's rows with count(*) over the same from and where. A count of -1 (unreadable) or
// one arriving once counting is over is ignored. Otherwise it is kept for exactCount and
// announced.
void Dataset::Window::startServerCount(Dataset& d)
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

// Applies a keys reading. Good keys are taken. On a lost connection the first page becomes the
// whole list, keyed and stored as rows, and the error is reported. Any other failure reads the
// list whole, closing it if that fails too, and keeps the current row within the new count.
void Dataset::Window::arrived(Dataset& d, KeysResult r)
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

// Blocks the interface thread until pending background work is applied. A search in flight is
// waited for and taken first, then a keys reading still unapplied. applied tells that reading's
// finished handler to skip it.
void Dataset::Window::settle(const Dataset& cd)
{
    Dataset& d = const_cast<Dataset&>(cd);
    Window& w = *d.win_;
    if (w.searchWatcher) {
        // A search in flight: what comes next is about its rows, not those still shown.
        QFutureWatcher<FirstWindow>* watcher = w.searchWatcher;
        QFuture<FirstWindow> future = watcher->future();
        future.waitForFinished();
        watcher->disconnect();
        watcher->deleteLater();
        w.searchWatcher = nullptr;
        takeSearch(d, future.result());
    }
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

// Turns a windowed list of at most 20000 keys into rows held in memory, reading missing rows chunk
// by chunk. Any failed read leaves the list windowed as it was. It is skipped while the shared
// connection is being reopened.
void Dataset::Window::detach(Dataset& d)
{
    Window& w = *d.win_;
    settle(d);
    if (!w.active || !w.keysKnown || w.keys.size() > 20000 || w.reconnecting)
        return;
    const int chunk = qMax(1, g_windowRows);
    QVector<QVector<QVariant>> all(w.keys.size());
    for (int p = 0; p < w.keys.size(); ++p) {
        // A connection already lost reads nothing: the list goes on reading by key on the one
        // that replaces it, as a long list does.
        if (!w.rows.contains(p) && !readRows(d, p - p % chunk, qMin(int(w.keys.size()), p - p % chunk + chunk), nullptr))
            return;
        all[p] = w.rows.value(p);
    }
    w.active = false;
    w.rows.clear();
    w.columns.clear();
    w.keys.clear();
    d.detached_ = std::move(all);
}

// Reads the rows of positions begin to end not yet held, by an "in" list of their keys, and places
// each result row by the text of its key column. A key is taken from wanted at its first match, so
// a second row with the same key is ignored. False with the error when the connection is closed or
// the statement fails.
bool Dataset::Window::readRows(Dataset& d, int begin, int end, QSqlError* error)
{
    Window& w = *d.win_;
    QHash<QString, int> wanted;
    QStringList literals;
    for (int p = begin; p < end; ++p) {
        if (w.rows.contains(p))
            continue;
        wanted.insert(w.keys[p].toString(), p);
        literals << sqlLiteral(w.keys[p]);
    }
    if (literals.isEmpty())
        return true;
    if (!d.db_.isOpen()) {
        if (error)
            *error = QSqlError(QString(), QStringLiteral("connection closed"), QSqlError::ConnectionError);
        return false;
    }
    const QString text = readOf(w, w.statement.select, w.keyExpression + " in (" + literals.join(',') + ")");
    QSqlQuery q(d.db_);
    q.setForwardOnly(true);
    bool ok = q.prepare(text);
    if (ok) {
        bindParams(q, text, w.params);
        ok = q.exec();
    }
    if (!ok) {
        if (error)
            *error = q.lastError();
        return false;
    }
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
    // Rows deleted by another copy since the keys were read show empty.
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
        QVector<QVariant> row(d.fieldNames_.size());
        row[w.keyIndex] = w.keys[it.value()];
        w.rows.insert(it.value(), row);
    }
    return true;
}

// Reads the chunk holding pos. When held rows plus a chunk would pass the larger of 2000 and eight
// chunks, all held rows are dropped first: with chunks of 200, once more than 1800 rows are held.
void Dataset::Window::readAround(Dataset& d, int pos)
{
    Window& w = *d.win_;
    const int chunk = qMax(1, g_windowRows);
    const int begin = pos - pos % chunk;
    const int end = qMin(int(w.keys.size()), begin + chunk);
    if (w.rows.size() + chunk > qMax(2000, chunk * 8))
        w.rows.clear();
    QSqlError error;
    if (readRows(d, begin, end, &error))
        return;
    // The shared connection was lost (a server restart, an idle timeout): it is opened again and
    // the rows read on the new one. Reading again writes nothing, so it is safe to repeat.
    if (Db::isConnectionLost(error) && d.db_.connectionName() == Db::kConnectionName) {
        // reconnecting is set while the connection is reopened, so that detach, reached meanwhile,
        // does not read.
        w.reconnecting = true;
        const bool back = Db::reconnect();
        w.reconnecting = false;
        if (back && readRows(d, begin, end, &error))
            return;
    }
    // Rows that cannot be read are never shown as empty rows: the list stops reading and closes
    // (once the caller, perhaps a grid painting, is done), and the user is told why.
    w.broken = true;
    // The generation is captured so that a list opened again before this queued call runs is left
    // alone.
    QMetaObject::invokeMethod(&d, [&d, error, generation = w.generation] {
        if (d.win_->generation != generation)
            return;  // opened again meanwhile
        d.close();
        d.fail(error);
    }, Qt::QueuedConnection);
}

// The value at a position. Before the keys arrive it is read from the first page, with
// out-of-range giving an empty value. Afterwards the key column comes from the keys, then held
// rows, then whole columns, and only then is the surrounding chunk read.
QVariant Dataset::Window::value(const Dataset& cd, int pos, int index)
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
        if (w.broken)
            return {};
        readAround(d, pos);
        it = w.rows.constFind(pos);
    }
    return it == w.rows.cend() ? QVariant() : it->value(index);
}

// Reads the key and one expression for the whole list, without an order, so rows may come in any
// order and are placed by key by the caller. Stored columns are tried first, then row by row. ok
// is false only when prepare or exec fails.
Dataset::Window::Ahead Dataset::Window::readColumn(Dataset& d, const QString& expression, int expectedRows)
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

// Reads whole columns while the keys are still coming, to be placed once they arrive. The
// generation is recorded so column() uses these only if no newer reading began since.
void Dataset::Window::readAhead(Dataset& d, const QList<int>& indexes, int expectedRows)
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

// A whole column by position, built once and cached. settle runs first, so the keys are final. An
// index out of range or an inactive window gives the shared empty vector.
const QVector<QVariant>& Dataset::Window::column(const Dataset& cd, int index)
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
            // With keys [5, 6, 7] read back as 5, 6, 7, each matches the position after the last
            // placed and needs no lookup. A key out of step is looked up, and a key not in the
            // list is skipped.
            const int p = next < w.keys.size() && KeyPositions::same(key, w.keys[next]) ? next : w.positions.find(w.keys, key);
            if (p < 0)
                continue;
            values[p] = std::move(read.values[r]);
            next = p + 1;
        }
    }
    // The column could not be read in one statement, or has no expression: each position goes
    // through value(), reading chunk by chunk.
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

// Runs the statement again with new parameters while the list stays on screen. A closed or editing
// list, or one that becomes windowed when it was not, is simply opened. Otherwise the new first
// window, or the whole list, is read in the background and takeSearch swaps it in.
bool Dataset::Window::search(Dataset& d)
{
    Window& w = *d.win_;
    Plan p;
    if (!d.isActive() || d.isEditing())
        return d.open();
    // A list now read by window reads the new search's first window meanwhile, a list read whole
    // (a grouped report, say) the whole of it; a short list that the new search may make long
    // opens at once.
    const bool windowed = plan(d, &p) && !p.keyExpression.isEmpty();
    if (windowed && !w.active)
        return d.open();
    if (!windowed) {
        p = Plan();
        p.text = statementText(d.sql_);
        p.params = d.params_;
        // The largest row count makes any result shorter than the plan, so takeSearch keeps a list
        // read whole in memory.
        p.rows = std::numeric_limits<int>::max();
        p.whole = true;
    }
    d.lastError_.clear();
    // The readings of the list on screen, and an older search, are of no use any more.
    supersede(d);
    const quint64 generation = w.generation;
    w.searchJob = std::make_shared<KeysJob>();
    w.searchPlan = p;
    w.searchClock.start();
    auto* watcher = new QFutureWatcher<FirstWindow>(&d);
    w.searchWatcher = watcher;
    QObject::connect(watcher, &QFutureWatcherBase::finished, &d, [&d, watcher, generation] {
        watcher->deleteLater();
        Window& w = *d.win_;
        if (w.generation != generation)
            return;
        w.searchWatcher = nullptr;
        takeSearch(d, watcher->result());
    });
    inBackground(watcher, [source = d.db_.connectionName(), p, job = w.searchJob] { return firstInBackground(source, p, job); });
    return true;
}

// Reads a search's first rows on a connection of its own, with the statements run, the record and
// all rows. Before each statement the runner checks the cancel flag and returns no query, so a
// cancelled search ends with the "cancelled" error.
Dataset::Window::FirstWindow Dataset::Window::firstInBackground(const QString& source, const Plan& p, std::shared_ptr<KeysJob> job)
{
    FirstWindow r;
    r.error = ListKeys::onOwnConnection(source, *job, [&](QSqlDatabase& c) {
        QSqlError failed(QString(), QStringLiteral("cancelled"), QSqlError::UnknownError);
        auto q = firstRows(p, [&](const QString& text, bool forwardOnly, bool) -> std::unique_ptr<QSqlQuery> {
            r.statements << text;
            auto q = std::make_unique<QSqlQuery>(c);
            q->setForwardOnly(forwardOnly);
            if (job->cancelled.load())
                return nullptr;
            if (q->prepare(text)) {
                bindParams(*q, text, p.params);
                if (q->exec())
                    return q;
            }
            failed = q->lastError();
            return nullptr;
        });
        if (!q)
            return failed;
        r.record = q->record();
        while (q->next()) {
            QVector<QVariant> row(r.record.count());
            for (int i = 0; i < row.size(); ++i)
                row[i] = q->value(i);
            r.rows.push_back(std::move(row));
        }
        return QSqlError();
    });
    return r;
}

// Applies a finished search. An error closes the list and reports it. Otherwise the old state is
// dropped and the new record and fields installed. A short result is kept in memory, and a long
// one becomes the first window, with the list opened anew if that is refused. Then the opening is
// reported with its time.
void Dataset::Window::takeSearch(Dataset& d, FirstWindow r)
{
    Window& w = *d.win_;
    const Plan p = std::move(w.searchPlan);
    const qint64 ms = w.searchClock.elapsed();
    w.searchJob.reset();
    if (r.error.isValid()) {
        // As an opening that failed: the list closes and the user is told why.
        d.close();
        d.fail(r.error);
        return;
    }
    reset(d);
    d.query_.reset();
    d.queryPos_ = -1;
    d.detached_.clear();
    d.columnTexts_.clear();
    d.record_ = r.record;
    d.readFields();
    w.firstStatements = r.statements;
    if (r.rows.size() < p.rows) {
        // The whole list fits in its first rows: kept in memory, as a short result.
        d.resultRows_ = int(r.rows.size());
        d.detached_ = std::move(r.rows);
    } else if (!takeFirstWindow(d, p, std::move(r.rows))) {
        d.open();
        return;
    }
    d.opened(p.text, p.params, ms);
}

void Dataset::setKeyColumn(const QString& field, bool unique)
{
    win_->keyColumn = field;
    win_->keyColumnUnique = unique;
}
void Dataset::setWindowed(bool on) { win_->enabled = on; }
bool Dataset::isWindowed() const { return win_->active; }
// At least 2 rows per window, for every dataset.
void Dataset::setWindowRows(int rows) { g_windowRows = qMax(2, rows); }
int Dataset::windowRows() { return g_windowRows; }
void Dataset::setBackgroundCount(bool on) { win_->background = on; }
bool Dataset::isCounting() const { return win_->counting(); }
bool Dataset::search() { return Window::search(*this); }
bool Dataset::isSearching() const { return bool(win_->searchWatcher); }
QStringList Dataset::firstRowStatements() const { return win_->firstStatements; }

// While counting, -1 until the server's count has arrived; otherwise the usual record count.
int Dataset::exactCount() const
{
    if (!win_->counting())
        return recordCount();
    return win_->serverCount >= 0 ? int(win_->serverCount) : -1;
}


