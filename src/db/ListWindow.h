#pragma once

#include "db/Dataset.h"
#include "db/ListKeys.h"
#include "db/StatementParts.h"

#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QHash>
#include <QPointer>
#include <QSqlRecord>
#include <QVector>

#include <functional>
#include <memory>

// A long list read by window: its first rows at once, its keys in order (the exact count), and
// full rows read by key only for the part being looked at. Owns the window's state (keys, rows
// read, whole columns read for filters, the readings in flight) and deciding whether a statement
// is read whole or by window. May call the statement taken apart (StatementParts), the readings
// of keys and count (ListKeys) and the connection's services (Database); the dataset reaches it
// only through its own members. Included by the dataset's files alone.
struct Dataset::Window {
    bool enabled = true;
    bool background = false;
    QString keyColumn;  // declared by the screen
    bool keyColumnUnique = false;

    // The list now open.
    bool active = false;
    StatementParts::Statement statement;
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
    ListKeys::KeyPositions positions;                // position of each key, built when a column is read
    // Columns read ahead, as (key, value) pairs, while the keys of the same reading were still
    // on their way; good only for that reading (its generation).
    struct Ahead {
        bool ok = false;
        QVector<QVariant> keys, values;
    };
    QHash<int, Ahead> ahead;
    quint64 aheadGeneration = 0;
    int likeColumn = -1;  // the column of the last "like" filter made for this list, until applied
    // Rows could not be read after the connection was lost: nothing more is read, and the list
    // closes with the message.
    bool broken = false;
    // The connection is being opened again by a reading of this list: it keeps what it holds.
    bool reconnecting = false;

    // The keys being read in the background.
    quint64 generation = 0;
    std::shared_ptr<ListKeys::KeysJob> job;
    QPointer<QFutureWatcher<ListKeys::KeysResult>> watcher;
    bool applied = false;
    // The count read beside the keys, shown until they arrive.
    std::shared_ptr<ListKeys::KeysJob> countJob;
    QPointer<QFutureWatcher<qint64>> countWatcher;
    qint64 serverCount = -1;  // the keys arrived and were taken while someone waited for them

    // How a statement is read by window: taken apart, with the key that finds its rows again.
    struct Plan {
        StatementParts::Statement statement;
        QString text;
        QVariantHash params;
        QString key;            // the key's column among the statement's
        QString keyExpression;  // the key as the statement's tables name it
        bool keyUnique = false;
        int rows = 0;           // a window's worth
        bool whole = false;     // a list read whole: its statement as it stands, every row
    };
    // The first rows of a search, read on a connection of its own.
    struct FirstWindow {
        QSqlRecord record;
        QVector<QVector<QVariant>> rows;
        QSqlError error;
        QStringList statements;
    };
    // A search in flight: the list on screen stays until its first rows arrive.
    std::shared_ptr<ListKeys::KeysJob> searchJob;
    QPointer<QFutureWatcher<FirstWindow>> searchWatcher;
    Plan searchPlan;
    QElapsedTimer searchClock;
    QStringList firstStatements;  // what the last opening ran to show its first rows

    bool counting() const { return active && !keysKnown; }

    // The key's column of the statement's rows: the declared one, the update target's, or the
    // single table's own primary key; *unique when no two rows share it.
    static QString keyName(Dataset& d, const StatementParts::Statement& s, bool* unique);

    // The primary key of a table, when it is a single column.
    static QString primaryKey(Dataset& d, const QString& table);

    // Runs a statement on the dataset's connection with its parameters; null (reported) on failure.
    static std::unique_ptr<QSqlQuery> run(Dataset& d, const QString& text, bool forwardOnly, bool report = true);

    // Stops the reading in flight; its result will not be shown.
    static void supersede(Dataset& d);

    static void reset(Dataset& d);

    // How the dataset's statement would be read by window; false when it is read whole.
    static bool plan(Dataset& d, Plan* p);

    // Reads the statement: a short result whole, a long one by window. False when the server
    // refused it (reported). The columns named are wanted whole at once (a filter's): a long list
    // reads them with its keys.
    static bool load(Dataset& d, const QList<int>& wholeColumns = {});

    // The keys of a long list and some of its columns whole, in one statement in the list's
    // order: a list read again under a filter needs both at once, and one reading costs the server
    // a single pass and places each value without looking its key up. False (nothing changed)
    // when the columns cannot be read that way or the keys are not usable.
    static bool keysWithColumns(Dataset& d, const QList<int>& indexes);

    // The list becomes the one whose first rows these are; its keys are read next (with the
    // columns named, as load() reads them). False when they cannot find its rows again (the list
    // is then read whole).
    static bool takeFirstWindow(Dataset& d, const Plan& p, QVector<QVector<QVariant>> page,
                                const QList<int>& wholeColumns = {});

    // Runs one statement with the list's parameters (null on failure; reported when asked).
    using Runner = std::function<std::unique_ptr<QSqlQuery>(const QString& text, bool forwardOnly, bool report)>;

    // The first rows of a list, at most a window's worth. With the table's own key, the keys of
    // those rows come first, from the key statement with a limit: an index covering the search
    // answers it without reading rows, where the statement itself would read every row it passes
    // (a search matching few of a million rows took most of a minute). The rows are then read by
    // key, in the statement's order. Touches no dataset: it runs on any thread's connection.
    static std::unique_ptr<QSqlQuery> firstRows(const Plan& p, const Runner& run);

    // A new search of a list read by window: its first rows are read in the background while the
    // list on screen stays; a newer search, open or close stops it. Any other list opens at once.
    static bool search(Dataset& d);
    static FirstWindow firstInBackground(const QString& source, const Plan& p, std::shared_ptr<ListKeys::KeysJob> job);
    // The search's first rows arrived (or its error): they replace the list on screen.
    static void takeSearch(Dataset& d, FirstWindow r);

    static void adopt(Dataset& d, std::unique_ptr<QSqlQuery> q);

    static bool loadWhole(Dataset& d);

    // A read of the list's tables and condition with a select list of its own, the condition
    // narrowed further when given.
    static QString readOf(const StatementParts::Statement& s, const QString& select, const QString& narrowed = {});
    static QString readOf(const Window& w, const QString& select, const QString& narrowed = {})
    {
        return readOf(w.statement, select, narrowed);
    }

    static QString keysStatement(const StatementParts::Statement& s, const QString& keyExpression);
    static QString keysStatement(const Window& w) { return keysStatement(w.statement, w.keyExpression); }

    // The keys arrived: positions become places in the key list. The first rows already read
    // keep their values, and the current row stays the same row.
    static void takeKeys(Dataset& d, QVector<QVariant> keys);

    // Runs a reading on the background threads; the watcher learns its result.
    template <typename T, typename Read>
    static void inBackground(QFutureWatcher<T>* watcher, Read read);

    // Starts reading the keys in the background after an open that showed the first rows.
    static void startCount(Dataset& d);

    // The count of a long list, read beside its keys: the server counts from an index sooner
    // than the keys come over the wire.
    static void startServerCount(Dataset& d);

    // What the background reading brought: the keys, or a list that must be read whole.
    static void arrived(Dataset& d, ListKeys::KeysResult r);

    // Waits for a search in flight and for the keys being read: whatever needs the whole list
    // (its count, its last row, a filter, an edit) cannot go on without them.
    static void settle(const Dataset& cd);

    // The connection is about to go: a list short enough is read into memory now and kept there,
    // like a short result; a long one, or one whose connection no longer answers, goes on reading
    // by key on the connection that replaces it.
    static void detach(Dataset& d);

    // Reads the rows from begin to end (positions) by key; false with *error when the server did
    // not answer, and then no row is made up.
    static bool readRows(Dataset& d, int begin, int end, QSqlError* error);

    // Reads the rows around a position by key; when the connection was lost, again on a new one.
    // When even that fails the list closes and says why.
    static void readAround(Dataset& d, int pos);

    static QVariant value(const Dataset& cd, int pos, int index);

    // Reads one column of every row with each row's key, in the order the server gives them.
    static Window::Ahead readColumn(Dataset& d, const QString& expression, int expectedRows);

    // The columns a filter reads, read while the keys of a new reading of the list are read in
    // the background: the filter needs both, and the server gives them at the same time.
    static void readAhead(Dataset& d, const QList<int>& indexes, int expectedRows);

    // One column of every row, for a filter or a search: read in one statement by key.
    static const QVector<QVariant>& column(const Dataset& cd, int index);
};
