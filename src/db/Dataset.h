#pragma once

#include "db/Database.h"

#include <QDate>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>

// A query with a current row, the way every screen works with data: SQL text replaced at run
// time, open/close/refresh, a cursor, browse/insert/edit states, posting through an update target
// (table + key), an optional cache of posted changes applied in one transaction, fields by name
// without regard to case, locate and a local filter.
//
// Rows are read from the driver's stored result when asked for, never copied wholesale; rows that
// were posted, appended or deleted live in a small overlay on top of it.
//
// Long lists are read by window: a plain ordered statement whose rows carry a key (the update
// target's, a declared one, or the table's own) shows its first rows from the statement with a
// limit, then reads its keys in order (which gives the exact count), and reads full rows by key
// only for the part being looked at. Positions, the overlay, locate and the filter mean the same
// either way. The keys may be read in the background on a connection of their own: until they
// arrive the first rows are shown, and whatever needs the whole list waits for them.
class Dataset : public QObject {
    Q_OBJECT
public:
    enum State { Inactive, Browse, Insert, Edit };
    Q_ENUM(State)

    explicit Dataset(QObject* parent = nullptr, QSqlDatabase db = {});
    ~Dataset() override;

    // ---- SQL text, one entry a line; the statement is the lines joined by newlines.
    QStringList& sql() { return sql_; }
    void setSql(const QString& text);
    void setSql(const QStringList& lines);
    void addSql(const QString& line) { sql_ << line; }
    void clearSql() { sql_.clear(); }
    QString sqlText() const { return sql_.join('\n'); }

    // Named parameters (":codlote" in the text), bound as values, never spliced into the text.
    void setParam(const QString& name, const QVariant& value);
    void clearParams() { params_.clear(); }

    // ---- Update target: rows are written to this table, found by this key column. Columns that
    // are not columns of the table (joined or computed) are never written.
    void setUpdateTarget(const QString& table, const QString& keyField);
    QString updateTable() const { return updateTable_; }
    QString keyField() const { return keyField_; }

    // The column that identifies a row of a list without an update target. `unique` says the
    // statement gives each key to one row only (one table joined to others along their primary
    // keys): the list's first rows are then found by key, as a single table's are; otherwise the
    // keys are checked for repeats.
    void setKeyColumn(const QString& field, bool unique = false);
    // Reading long lists by window (on by default); off reads the whole result at open.
    void setWindowed(bool on);
    bool isWindowed() const;
    // Rows read by the first query of a long list and by each read of rows by key.
    static void setWindowRows(int rows);
    static int windowRows();
    // The keys and count of a long list read off the interface thread; a new open supersedes the
    // reading in flight, whose result is never shown.
    void setBackgroundCount(bool on);
    bool isCounting() const;  // the exact count is still being read
    // The exact count as soon as it is known, before the keys of a long list arrive (the server
    // counts sooner); -1 while it is being read. countArrived() tells when it comes early.
    int exactCount() const;

    // Cached mode: post keeps changes in memory until applyUpdates() writes them in one
    // transaction; cancelUpdates() drops them.
    void setCachedUpdates(bool on) { cached_ = on; }
    bool cachedUpdates() const { return cached_; }
    bool hasPendingUpdates() const { return !pending_.isEmpty(); }
    bool applyUpdates();
    void cancelUpdates();
    // The held changes of several datasets on one connection in one transaction: all are written
    // or none, and on failure every dataset keeps its changes held.
    static bool applyUpdates(const QList<Dataset*>& datasets);

    // ---- Lifecycle. open() returns false with lastError() set when the server refuses.
    bool open();
    // Opens the SQL text again as a new search of the same list, for a search box. An open list
    // keeps showing its rows while the new search's first rows (all of them, for a list read
    // whole) are read on a connection of its own, then shows them (afterOpen; a refusal is
    // reported and closes the list, as an opening's would); a newer search, open or close
    // supersedes it, whose rows are then never shown. Anything that needs the rows (recordCount,
    // locate, an edit) waits for it. A closed list, or a short one the search may make long, opens
    // at once; false when that opening failed.
    bool search();
    bool isSearching() const;  // a search's first rows are on their way
    // The statements the last opening ran to show its first rows (the list's whole statement
    // when it was read whole), for measuring where an opening's time goes.
    QStringList firstRowStatements() const;
    void close();
    bool refresh();  // re-reads, keeping the current row by key (or by position)
    bool isActive() const { return state_ != Inactive; }
    State state() const { return state_; }
    bool isEditing() const { return state_ == Insert || state_ == Edit; }

    // The message shown when an update or delete finds its row changed or deleted by another copy.
    static QString conflictMessage();

    // Runs the SQL text as a statement without a result.
    bool execSql();
    int rowsAffected() const { return rowsAffected_; }
    QString lastError() const { return lastError_; }
    // Failures go to the run-time's error box (Db::reportError) unless silenced.
    void setReportErrors(bool on) { reportErrors_ = on; }

    // ---- Rows. Positions count the visible rows (after deletes, appends and the local filter).
    int recordCount() const;
    bool isEmpty() const { return knownCount() == 0; }
    // The rows known at this moment, without waiting for a count being read (see isCounting).
    int knownCount() const;
    int recNo() const { return current_; }  // -1 when there is no row
    bool bof() const { return bof_; }
    bool eof() const { return eof_; }
    void first();
    void last();
    void next();
    void prior();
    void moveTo(int row);

    // Finds the first row whose field equals the value (texts compared without case when asked;
    // partial: the field begins with the text) and makes it current.
    bool locate(const QString& field, const QVariant& value, bool caseInsensitive = false, bool partial = false);

    // ---- Fields.
    int fieldCount() const { return fieldNames_.size(); }
    int fieldIndex(const QString& name) const;  // -1 when absent
    bool hasField(const QString& name) const { return fieldIndex(name) >= 0; }
    QString fieldName(int index) const { return fieldNames_.value(index); }
    const QStringList& fieldNames() const { return fieldNames_; }
    bool isNumericField(int index) const;    // integer or decimal
    bool isFloatField(int index) const;      // decimal, float or double: money and measures
    bool isDateField(int index) const;
    int fieldLength(int index) const;        // characters of a text column, 0 when unknown

    // Values of the current row (the edit buffer while inserting or editing).
    QVariant value(const QString& field) const;
    QVariant value(int index) const;
    QString text(const QString& field) const;  // as shown: dates dd/MM/yyyy, NULL empty
    int asInt(const QString& field) const { return value(field).toInt(); }
    double asFloat(const QString& field) const { return value(field).toDouble(); }
    QDate asDate(const QString& field) const { return value(field).toDate(); }
    bool isNull(const QString& field) const { return value(field).isNull(); }

    // Values of any visible row, for grids and filters.
    QVariant valueAt(int row, int index) const;

    // Writes into the row being inserted or edited; false (and nothing written) in browse state.
    bool setValue(const QString& field, const QVariant& value);
    bool setValue(int index, const QVariant& value);
    bool isModified() const { return !modified_.isEmpty(); }

    // ---- Editing. append() adds an empty row at the end with the defaults given and those of
    // setDefaults(); post() writes it (or caches it); a refused write leaves the row in editing.
    void setDefaults(const QVariantHash& defaults) { defaults_ = defaults; }
    bool append(const QVariantHash& defaults = {});
    bool edit();
    bool post();
    void cancel();
    bool remove();  // deletes the current row (writes at once unless cached)

    // Runs before a post; returning false keeps the row in editing and writes nothing.
    void setBeforePost(std::function<bool(Dataset&)> check) { beforePost_ = std::move(check); }
    // Checks of the controls bound to the dataset (a field still holding text that cannot be read),
    // one per owner, run before the screen's own; they go when their owner goes.
    void setPostCheck(QObject* owner, std::function<bool()> check);
    void removePostCheck(QObject* owner);

    // Runs when the server refuses a write of this dataset; returning true means the screen has
    // answered the refusal itself (its own message for a duplicate key), so no error box is shown.
    // The write fails all the same.
    void setWriteErrorHandler(std::function<bool(const QSqlError&)> handler) { writeErrorHandler_ = std::move(handler); }

    // ---- Local filter over the rows already read: a predicate on a visible row.
    using RowPredicate = std::function<bool(const Dataset&, int baseRow)>;
    void setFilter(RowPredicate predicate);
    void clearFilter() { setFilter({}); }
    bool filtered() const { return bool(filter_); }
    // "field like '%text%'" without regard to case (a backslash literal, "%" and "_" wildcards, as
    // sqlLike), and "field = value".
    static RowPredicate likeFilter(const Dataset& ds, const QString& field, const QString& text);
    static RowPredicate equalsFilter(const Dataset& ds, const QString& field, const QVariant& value);
    // Value of a row by its base id (as given to a predicate).
    QVariant baseValue(int baseRow, int index) const;
    // The text of a row by its base id. Filters read one column of every row, again at each
    // keystroke, so a column's texts are read from the result once and kept until the next open.
    QString baseText(int baseRow, int index) const;

    // Display format of float fields (",0.00;-,0.00" and the like); empty shows the raw value.
    void setFloatFormat(const QString& format) { floatFormat_ = format; }
    QString floatFormat() const { return floatFormat_; }
    QString displayText(int row, int index) const;

    QSqlDatabase database() const { return db_; }

Q_SIGNALS:
    void afterOpen();
    void afterClose();
    void afterScroll();          // the current row changed
    void stateChanged();         // browse / insert / edit / inactive
    void dataChanged();          // rows were added, removed, re-read or refiltered
    void rowChanged(int row);    // values of one visible row changed (post, or the edit buffer)
    void fieldChanged(int index);  // a value of the edit buffer changed
    void countingChanged(bool counting);
    void countArrived();  // exactCount() is known while the keys are still being read

private:
    struct Window;  // the state of a list read by window
    friend struct Window;

    struct Pending {
        enum Kind { Insert, Update, Delete } kind;
        int baseRow;
        QVector<QVariant> values;
        QSet<int> fields;   // modified fields for an update
    };

    enum class Write { Done, Failed, Handled, Conflict };  // Handled: refused, answered by the screen

    bool runQuery();
    // The tail of an opening: the rows read are shown, from the first.
    void opened(const QString& text, const QVariantHash& params, qint64 ms);
    void detachFromConnection();
    void readFields();
    void rebuildView();
    int baseOf(int row) const;   // visible row -> base id
    int rowOf(int baseRow) const;  // base id -> visible row (-1 when hidden)
    QVector<QVariant> readBaseRow(int baseRow) const;
    bool seekResult(int resultRow) const;
    void setCurrent(int row);
    void setState(State s);
    // Writes one row; the server's refusal is left in *error (not reported).
    Write writeRow(Pending& p, QSqlError* error);
    // writeRow for a write of its own: failures reported, a row changed or deleted elsewhere
    // reported and re-read.
    bool writeNow(Pending& p);
    bool writable(int index) const;
    bool loadTableColumns();
    void fail(const QString& error, const QString& detail = {});
    void fail(const QSqlError& error);

    QSqlDatabase db_;
    QStringList sql_;
    QVariantHash params_;
    std::unique_ptr<QSqlQuery> query_;
    // The result's rows, taken into memory when the connection was about to be closed under an
    // open dataset (the client library's statements die with their connection).
    QVector<QVector<QVariant>> detached_;
    mutable int queryPos_ = -1;
    int resultRows_ = 0;

    QStringList fieldNames_;
    QHash<QString, int> fieldIndex_;  // lower-case name
    QSqlRecord record_;
    QSet<QString> tableColumns_;       // lower-case columns of the update target
    QSqlError columnsError_;           // why they could not be read
    QVector<bool> writable_;

    QString updateTable_, keyField_;
    bool cached_ = false;
    QList<Pending> pending_;

    // Overlay: rows changed after the read, rows appended, rows deleted.
    QHash<int, QVector<QVariant>> overlay_;
    QVector<QVector<QVariant>> appended_;  // base ids resultRows_ + i
    QSet<int> deleted_;
    RowPredicate filter_;
    QVector<int> view_;   // visible rows' base ids; empty with useView_ false means identity
    mutable QHash<int, QVector<QString>> columnTexts_;  // result rows' texts of filtered columns
    bool useView_ = false;

    State state_ = Inactive;
    int current_ = -1;
    bool bof_ = true, eof_ = true;
    QVector<QVariant> buffer_;
    QSet<int> modified_;
    int editingBase_ = -1;   // base id of the row being edited or inserted
    QVariantHash defaults_;
    std::function<bool(Dataset&)> beforePost_;
    std::function<bool(const QSqlError&)> writeErrorHandler_;
    QList<QPair<QPointer<QObject>, std::function<bool()>>> postChecks_;
    QString floatFormat_;
    QString lastError_;
    int rowsAffected_ = 0;
    bool reportErrors_ = true;
    std::unique_ptr<Window> win_;
};
