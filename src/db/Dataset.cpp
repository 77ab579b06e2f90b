#include "db/Dataset.h"
#include "db/DatasetObserver.h"

#include "db/Format.h"
#include "db/SqlHelpers.h"
#include "db/Transaction.h"

#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>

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

Dataset::Dataset(QObject* parent, QSqlDatabase db)
    : QObject(parent)
    , db_(db.isValid() ? db : Db::connection())
{
    Db::watchConnection(this, db_.connectionName(), [this] { detachFromConnection(); });
}

Dataset::~Dataset() { Db::unwatchConnection(this); }

QString Dataset::conflictMessage() { return QStringLiteral("O registro foi alterado ou excluído por outro usuário."); }

// The connection is about to be closed or replaced: the rows still in the driver's result are
// read now, while its handle is valid, and the dataset keeps working from memory.
void Dataset::detachFromConnection()
{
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
    if (!db_.isOpen() && db_.connectionName() == Db::kConnectionName && !Db::open()) {
        const QSqlError e = Db::lastOpenError();
        const bool lost = !e.isValid() || Db::isConnectionLost(e);
        fail(lost ? QString::fromUtf8(Db::kNoConnectionMessage) : Db::errorText(e), Db::errorText(e));
        return false;
    }
    auto q = std::make_unique<QSqlQuery>(db_);
    q->setForwardOnly(false);
    const QString text = statementText(sql_);
    QElapsedTimer clock;
    clock.start();
    bool ok = q->prepare(text);
    if (ok) {
        for (auto it = params_.cbegin(); it != params_.cend(); ++it) {
            static const QString boundary = QStringLiteral("(?![A-Za-z0-9_])");
            if (text.contains(QRegularExpression(":" + QRegularExpression::escape(it.key()) + boundary)))
                q->bindValue(":" + it.key(), it.value());
        }
        ok = q->exec();
    }
    if (!ok) {
        const QSqlError e = q->lastError();
        q.reset();
        fail(e);
        return false;
    }
    if (openObserver())
        openObserver()(*this, text, params_, clock.elapsed());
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
    if (!runQuery())
        return false;
    if (!query_->isSelect()) {
        query_.reset();
        fail(QStringLiteral("A consulta não retornou registros"));
        return false;
    }
    resultRows_ = qMax(0, query_->size());
    readFields();
    overlay_.clear();
    appended_.clear();
    deleted_.clear();
    pending_.clear();
    rebuildView();
    setState(Browse);
    current_ = -2;  // force the scroll notification
    setCurrent(recordCount() > 0 ? 0 : -1);
    bof_ = true;
    Q_EMIT dataChanged();
    Q_EMIT afterOpen();
    return true;
}

void Dataset::close()
{
    if (!isActive())
        return;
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
    RowPredicate filter = filter_;
    if (!runQuery())
        return false;
    resultRows_ = qMax(0, query_->size());
    readFields();
    overlay_.clear();
    appended_.clear();
    deleted_.clear();
    pending_.clear();
    filter_ = filter;
    rebuildView();
    current_ = -2;
    Q_EMIT dataChanged();
    if (!key.isNull() && locate(keyField_, key))
        return true;
    setCurrent(recordCount() == 0 ? -1 : qBound(0, oldRow, recordCount() - 1));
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

int Dataset::recordCount() const { return useView_ ? int(view_.size()) : resultRows_; }

int Dataset::baseOf(int row) const
{
    if (row < 0 || row >= recordCount())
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
    if (!query_)
        return detached_.value(baseRow).value(index);
    return seekResult(baseRow) ? query_->value(index) : QVariant();
}

QString Dataset::baseText(int baseRow, int index) const
{
    const bool fromResult = baseRow >= 0 && baseRow < resultRows_ && !(isEditing() && baseRow == editingBase_)
                            && !overlay_.contains(baseRow);
    if (!fromResult || !query_ || index < 0 || index >= fieldNames_.size())
        return baseValue(baseRow, index).toString();
    auto it = columnTexts_.find(index);
    if (it == columnTexts_.end()) {
        QVector<QString> texts(resultRows_);
        for (int r = 0; r < resultRows_; ++r)
            if (seekResult(r))
                texts[r] = query_->value(index).toString();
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
    const int count = recordCount();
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
    setCurrent(recordCount() - 1);
    eof_ = true;
}

void Dataset::next()
{
    if (isEditing() && !post())
        return;
    if (current_ >= recordCount() - 1) {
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
    for (int row = 0; row < recordCount(); ++row) {
        const QVariant v = valueAt(row, idx);
        bool hit;
        if (v.isNull())
            hit = value.isNull() || wanted.isEmpty();
        else if (numeric && !partial)
            hit = v.toString() == wanted || (v.toDouble() == value.toDouble() && !wanted.isEmpty());
        else
            hit = partial ? v.toString().startsWith(wanted, cs) : v.toString().compare(wanted, cs) == 0;
        if (hit) {
            setCurrent(row);
            return true;
        }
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
    if (!isActive())
        return;
    rebuildView();
    current_ = -2;
    Q_EMIT dataChanged();
    setCurrent(0);
}

Dataset::RowPredicate Dataset::likeFilter(const Dataset& ds, const QString& field, const QString& text)
{
    const int idx = ds.fieldIndex(field);
    // A search box's text means here what it means to the server's LIKE (see sqlLike).
    if (!text.contains('%') && !text.contains('_'))  // the usual case, at every keystroke
        return [idx, text](const Dataset& d, int base) { return d.baseText(base, idx).contains(text, Qt::CaseInsensitive); };
    const QRegularExpression rx = likeExpression(text);
    return [idx, rx](const Dataset& d, int base) { return rx.match(d.baseText(base, idx)).hasMatch(); };
}

Dataset::RowPredicate Dataset::equalsFilter(const Dataset& ds, const QString& field, const QVariant& value)
{
    const int idx = ds.fieldIndex(field);
    const QString wanted = value.toString();
    const double number = value.toDouble();
    const bool numeric = ds.isNumericField(idx);
    return [idx, wanted, number, numeric](const Dataset& d, int base) {
        const QVariant v = d.baseValue(base, idx);
        return numeric ? (!v.isNull() && v.toDouble() == number) : v.toString() == wanted;
    };
}
