// The dataset itself: construction, the statement's text, opening, closing and refreshing, the
// rows and the current row, locate, and the fields and their values. Editing and posting live in
// DatasetEditing.cpp, the local filter in DatasetFilter.cpp, a long list's window in ListWindow.cpp;
// this file reaches the window only through Dataset::Window's functions. May call the connection's
// services (Database), the column readers (StoredColumn) and the formats (Format).

#include "db/Dataset.h"
#include "db/DatasetObserver.h"
#include "db/ListWindow.h"

#include "db/Format.h"
#include "db/StatementParts.h"
#include "db/StoredColumn.h"

#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlField>

using StatementParts::statementText;

// An invalid connection argument falls back to Db::connection(), so db_ always refers to some
// connection. win_ is created here and never reset to null, so later code dereferences it without
// checking.
Dataset::Dataset(QObject* parent, QSqlDatabase db)
    : QObject(parent)
    , db_(db.isValid() ? db : Db::connection())
    , win_(std::make_unique<Window>())
{
    // The callback captures this. The destructor unregisters it, so it cannot run against a
    // destroyed dataset.
    Db::watchConnection(this, db_.connectionName(), [this] { detachFromConnection(); });
}

Dataset::~Dataset()
{
    Db::unwatchConnection(this);
    // Window::reset runs on destruction even for an inactive dataset, because close() returns
    // early when inactive and would skip it.
    Window::reset(*this);
}

// The connection is about to be closed or replaced: the rows still in the driver's result are
// read now, while its handle is valid, and the dataset keeps working from memory.
void Dataset::detachFromConnection()
{
    // The window's own state is detached first. The code below then handles the plain driver
    // result, if any.
    if (win_->active)
        Window::detach(*this);
    if (!query_)
        return;
    // Rows are copied only once: detached_ being non-empty means an earlier detach already took
    // them. Only a select has rows to keep.
    if (isActive() && query_->isSelect() && detached_.isEmpty()) {
        // The vector is sized to resultRows_ up front. A row that cannot be sought stays an empty
        // vector, and baseValue later returns an invalid QVariant for any of its columns.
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
    // With query_ gone and queryPos_ at -1, baseValue and seekResult fall through to detached_ for
    // every later read.
    query_.reset();
    queryPos_ = -1;
}

// Splitting on '\n' lets sqlText() join the lines back into the same text.
void Dataset::setSql(const QString& text) { sql_ = text.split('\n'); }
void Dataset::setSql(const QStringList& lines) { sql_ = lines; }

// A leading ':' is dropped, so ":codlote" and "codlote" set the same parameter. A second call with
// the same name replaces the value.
void Dataset::setParam(const QString& name, const QVariant& value) { params_.insert(name.startsWith(':') ? name.mid(1) : name, value); }

void Dataset::setUpdateTarget(const QString& table, const QString& keyField)
{
    updateTable_ = table;
    keyField_ = keyField;
    // The cached columns belong to the old table, so they are dropped. When the dataset is
    // inactive, readFields reloads them at the next open.
    tableColumns_.clear();
    if (isActive())
        loadTableColumns();
}

void Dataset::fail(const QString& error, const QString& detail)
{
    lastError_ = error;
    // lastError_ is recorded even with reporting silenced, so callers of open() and execSql() can
    // still read why a call failed.
    if (reportErrors_)
        Db::reportError(error, detail);
}

void Dataset::fail(const QSqlError& error)
{
    // The connection-lost check is done on the error itself. Reconnecting is limited to the
    // connection named Db::kConnectionName; datasets on other connections only report.
    const bool lost = Db::isConnectionLost(error);
    fail(Db::userMessage(error), Db::userDetail(error));
    if (lost && db_.connectionName() == Db::kConnectionName)
        Db::reconnect();
}

// ---------------------------------------------------------------- lifecycle

namespace {
// A function-local static: built on first use and shared by every dataset, so one observer sees
// all openings.
DatasetObserver::Observer& openObserver()
{
    static DatasetObserver::Observer observer;
    return observer;
}
}  // namespace

void DatasetObserver::set(Observer observer) { openObserver() = std::move(observer); }

bool Dataset::runQuery()
{
    // A null result means the statement failed. The current query and its cached texts are then
    // left untouched.
    auto q = Window::run(*this, statementText(sql_), false);
    if (!q)
        return false;
    query_ = std::move(q);
    // The new result is positioned before its first row, so the remembered position and the
    // previous result's detached rows and column texts no longer apply.
    queryPos_ = -1;
    detached_.clear();
    columnTexts_.clear();
    return true;
}

bool Dataset::open()
{
    // Opening an open dataset closes it first, so afterClose is emitted before the new afterOpen.
    if (isActive())
        close();
    lastError_.clear();
    QElapsedTimer clock;
    clock.start();
    // The elapsed time given to the observer covers only Window::load, not the view rebuild and
    // signals in opened().
    if (!Window::load(*this))
        return false;
    opened(statementText(sql_), params_, clock.elapsed());
    return true;
}

void Dataset::opened(const QString& text, const QVariantHash& params, qint64 ms)
{
    if (openObserver())
        openObserver()(*this, text, params, ms);
    overlay_.clear();
    appended_.clear();
    deleted_.clear();
    pending_.clear();
    // The overlay is emptied before the view is rebuilt, so the view reflects only the filter over
    // the new rows.
    rebuildView();
    setState(Browse);
    // setCurrent returns early when the row is unchanged and only ever stores -1 or a row index.
    // Starting from -2 makes afterScroll fire on every opening, including an empty one that lands
    // on -1.
    current_ = -2;  // force the scroll notification
    setCurrent(knownCount() > 0 ? 0 : -1);
    // setCurrent leaves bof_ false for row 0; an opening counts as positioned at the start, as
    // first() does.
    bof_ = true;
    Q_EMIT dataChanged();
    Q_EMIT afterOpen();
}

void Dataset::close()
{
    // Closing an inactive dataset emits nothing.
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
    // A pending edit is dropped, not posted, before the rows are read again.
    if (isEditing())
        cancel();
    const int keyIdx = fieldIndex(keyField_);
    // The row is remembered by key only when the key field is in the result and a row is current.
    // Otherwise only the position is kept.
    const QVariant key = keyIdx >= 0 && current_ >= 0 ? value(keyIdx) : QVariant();
    const int oldRow = current_;
    // The filter is applied once, to the list read again: not on the way.
    RowPredicate filter = std::move(filter_);
    filter_ = {};
    // The columns the filter read, to be read again for the new reading.
    const QList<int> filtered = filter && win_->active ? win_->columns.keys() : QList<int>();
    const int rowsBefore = resultRows_;
    // On failure the filter goes back in place and the overlay, appended and deleted rows are kept
    // as they were.
    if (!Window::load(*this, filtered)) {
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
    // The window's ahead entries are cleared after the reload.
    win_->ahead.clear();
    current_ = -2;
    Q_EMIT dataChanged();
    // A row with the same key wins wherever it now sits. If the key is gone, the old position is
    // clamped: old row 7 with 5 rows now gives row 4.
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
    // The count is taken and the query released at once, so an execSql leaves no result held.
    rowsAffected_ = query_->numRowsAffected();
    query_.reset();
    return true;
}

void Dataset::readFields()
{
    // Without a query (after a detach, say) the previous record_ is kept and the names are rebuilt
    // from it.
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
    // Each new set of fields recomputes which columns may be written.
    loadTableColumns();
}

bool Dataset::loadTableColumns()
{
    // Every column starts not writable. With no update target they all stay so, and the call still
    // succeeds.
    writable_.fill(false, fieldNames_.size());
    if (updateTable_.isEmpty())
        return true;
    // The table's columns are read from the server once and reused across openings until
    // setUpdateTarget clears them.
    if (tableColumns_.isEmpty()) {
        columnsError_ = QSqlError();
        QSqlQuery q(db_);
        // The table is looked up in the connection's current schema through information_schema,
        // with the name bound as a value.
        q.prepare("select column_name from information_schema.columns where table_schema = database() and table_name = ?");
        q.addBindValue(updateTable_);
        if (!q.exec()) {
            columnsError_ = q.lastError();
            return false;
        }
        while (q.next())
            tableColumns_.insert(q.value(0).toString().toLower());
        // An empty column list is treated as a missing table. tableColumns_ stays empty, so the
        // next call asks the server again.
        if (tableColumns_.isEmpty()) {
            columnsError_ = QSqlError(QString(), QStringLiteral("A tabela %1 não foi encontrada no banco de dados").arg(updateTable_),
                                      QSqlError::StatementError);
            return false;
        }
    }
    for (int i = 0; i < fieldNames_.size(); ++i) {
        const QString origin = record_.field(i).tableName();
        const bool fromTarget = origin.isEmpty() || origin.compare(updateTable_, Qt::CaseInsensitive) == 0;
        // A column is writable only if it is reported as coming from the target table (or with no
        // table), the table has a column of that name, and it is the first result column with that
        // name.
        writable_[i] = fromTarget && tableColumns_.contains(fieldNames_[i].toLower()) && fieldIndex_.value(fieldNames_[i].toLower()) == i;
    }
    return true;
}

// ---------------------------------------------------------------- rows

int Dataset::recordCount() const
{
    // Unlike knownCount(), this waits for a long list's count being read before answering.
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
    // The next row is stepped to with next(); any other row is reached with seek(). From 4, asking
    // 5 calls next(), asking 9 calls seek(9). A failure sets queryPos_ to -1, so the next call
    // seeks instead of trusting the old position.
    const bool ok = resultRow == queryPos_ + 1 ? query_->next() : query_->seek(resultRow);
    queryPos_ = ok ? resultRow : -1;
    return ok;
}

QVariant Dataset::baseValue(int baseRow, int index) const
{
    if (index < 0 || index >= fieldNames_.size())
        return {};
    // Sources in order of precedence: the edit buffer, appended rows, posted overlay, the window,
    // detached rows, then the driver's result.
    if (isEditing() && baseRow == editingBase_)
        return buffer_.value(index);
    // Base ids past the result are appended rows: with 10 result rows, base 12 is appended_[2].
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
    // The cached column texts apply only to untouched driver rows. Edited, overlaid and appended
    // rows go through baseValue.
    const bool fromResult = baseRow >= 0 && baseRow < resultRows_ && !(isEditing() && baseRow == editingBase_)
                            && !overlay_.contains(baseRow);
    if (fromResult && win_->active && index >= 0 && index < fieldNames_.size()) {
        Window::settle(*this);
        // Window mode is checked again after settling. If it no longer holds, the texts come from
        // the paths below.
        if (win_->active)
            return Window::column(*this, index).value(baseRow).toString();
    }
    if (!fromResult || !query_ || index < 0 || index >= fieldNames_.size())
        return baseValue(baseRow, index).toString();
    auto it = columnTexts_.find(index);
    if (it == columnTexts_.end()) {
        QVector<QString> texts;
        // When the column reader cannot supply the texts, each row is sought in turn. A row that
        // cannot be sought keeps an empty string.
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
    // A view is built only when rows are hidden or appended. Otherwise positions equal base ids
    // and no vector is kept.
    useView_ = bool(filter_) || !deleted_.isEmpty() || !appended_.isEmpty();
    view_.clear();
    if (!useView_)
        return;
    view_.reserve(total);
    // Appended rows get base ids after the result's, so they are walked in the same loop and
    // appear at the end.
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
    // Out-of-range rows are clamped: with 3 rows, 7 becomes 2 and -5 becomes 0. An empty list
    // always gives -1.
    if (count == 0)
        row = -1;
    else
        row = qBound(0, row, count - 1);
    // As in a scan "while not eof: ...; next()": eof only after moving past the last row (or on
    // an empty result), bof only after moving before the first.
    bof_ = row < 0;
    eof_ = row < 0;
    // The flags above are reset even when the row does not change. first, last, next and prior set
    // theirs after this call.
    if (row == current_)
        return;
    current_ = row;
    Q_EMIT afterScroll();
}

void Dataset::first()
{
    // If posting the edit is refused, the cursor stays on the edited row.
    if (isEditing() && !post())
        return;
    setCurrent(0);
    // bof_ is set after setCurrent, which clears it for row 0.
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
    // At the last known row, the window is settled to learn whether more rows exist; the check is
    // then repeated.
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
    // Moving to the current row returns before posting, so a pending edit is not written.
    if (row == current_)
        return;
    if (isEditing() && !post())
        return;
    // Waiting for the count happens only for rows beyond those already known.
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
    // A null cell matches a null value or empty text. For a numeric column without partial
    // matching, "5" finds 5.00: the texts differ, but the doubles are equal and the text is not
    // empty.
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
    // recordCount() waits for the full list, so rows already checked in the loop above are checked
    // again.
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
    // Char and UChar columns count as numeric here, so locate compares them as numbers.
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
    // The byte length is divided by 4: 160 bytes gives 40 characters. An unknown (non-positive)
    // length gives 0.
    return bytes > 0 ? bytes / 4 : 0;
}

QVariant Dataset::value(int index) const
{
    // With no current row every value is an invalid QVariant, whatever the index.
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
    // NULL shows as an empty string before any type-specific formatting.
    if (v.isNull())
        return {};
    switch (v.metaType().id()) {
    case QMetaType::QDate: return formatDate(v.toDate());
    case QMetaType::QDateTime: return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    case QMetaType::QTime: return v.toTime().toString(QStringLiteral("hh:mm:ss"));
    default: break;
    }
    // The float format applies only to double and float columns. Other numbers show their plain
    // text.
    if (!floatFormat_.isEmpty() && isFloatField(index))
        return formatFloat(floatFormat_, v.toDouble());
    return v.toString();
}

bool Dataset::setValue(int index, const QVariant& value)
{
    if (!isEditing() || index < 0 || index >= buffer_.size())
        return false;
    // Both the values and their nullness must match, so writing NULL over an equal-looking value
    // (or the reverse) counts as a change.
    if (buffer_[index] == value && buffer_[index].isNull() == value.isNull())
        return true;
    buffer_[index] = value;
    modified_.insert(index);
    // While inserting, the appended row is kept equal to the buffer, so it holds the typed values
    // once editing ends.
    if (state_ == Insert)
        appended_[editingBase_ - resultRows_] = buffer_;
    // fieldChanged is emitted before rowChanged.
    Q_EMIT fieldChanged(index);
    Q_EMIT rowChanged(current_);
    return true;
}

bool Dataset::setValue(const QString& field, const QVariant& value) { return setValue(fieldIndex(field), value); }
