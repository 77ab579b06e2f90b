// A dataset's editing: append, edit, post, cancel and delete, writing a row through the update
// target, and the cached changes applied in one transaction. May call the transactions
// (Transaction), the connection's services (Database) and, to wait for a long list's keys before
// an edit, Dataset::Window::settle.

#include "db/Dataset.h"
#include "db/ListWindow.h"

#include "db/Transaction.h"

#include <QSqlError>
#include <QSqlQuery>

// Edits a dataset's rows in memory and writes them to the update table, one row at a time or, when
// cached_, later and all together. append and edit fill buffer_ with a row's values and modified_
// with the fields touched. post either writes at once (writeNow, then writeRow) or merges the row
// into pending_, and then stores the values in appended_ or overlay_ so the list shows them.
// remove writes or queues a delete and hides the row through deleted_ and view_. applyUpdates
// writes the pending_ lists of several datasets in one transaction and clears them only after the
// commit. Rows are named by base index: below resultRows_ for rows read, at or above it for rows
// appended.
QString Dataset::conflictMessage() { return QStringLiteral("O registro foi alterado ou excluído por outro usuário."); }

void Dataset::setState(State s)
{
    // Emits stateChanged only on a real change, so repeated setState(Browse) calls stay silent.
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
    // An edit in progress is posted first; if that post fails, no row is appended.
    if (isEditing() && !post())
        return false;
    buffer_ = QVector<QVariant>(fieldNames_.size());
    modified_.clear();
    // defaults_ first, then the argument, so the argument wins on a shared field; each field set
    // is marked modified, so an insert writes it even when its value is null.
    for (const QVariantHash* d : std::initializer_list<const QVariantHash*>{&defaults_, &defaults})
        for (auto it = d->cbegin(); it != d->cend(); ++it) {
            const int idx = fieldIndex(it.key());
            if (idx >= 0) {
                buffer_[idx] = it.value();
                modified_.insert(idx);
            }
        }
    // The new row comes after the result rows and the rows appended before it: with 100 result
    // rows and 2 appended, its base is 102.
    editingBase_ = resultRows_ + int(appended_.size());
    appended_.push_back(buffer_);
    // The first append or delete switches to an explicit view_ that starts as the identity over
    // the result rows, so rows can be added to or taken from the display order.
    if (!useView_) {
        view_.resize(resultRows_);
        for (int i = 0; i < resultRows_; ++i)
            view_[i] = i;
        useView_ = true;
    }
    view_.push_back(editingBase_);
    setState(Insert);
    Q_EMIT dataChanged();
    // The new row is the last in the view.
    setCurrent(recordCount() - 1);
    return true;
}

bool Dataset::edit()
{
    // Already editing counts as success, so callers can call edit() freely.
    if (state_ == Edit || state_ == Insert)
        return true;
    if (state_ != Browse || current_ < 0)
        return false;
    Window::settle(*this);
    // buffer_ is a copy of the current row; modified_ starts empty, so an update writes only the
    // fields set after this.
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
    // Also drops entries whose owner reads as null, the same entries post skips.
    postChecks_.removeIf([owner](const auto& c) { return !c.first || c.first == owner; });
}

bool Dataset::writable(int index) const { return index >= 0 && index < writable_.size() && writable_[index]; }

Dataset::Write Dataset::writeRow(Pending& p, QSqlError* error)
{
    // Builds one insert, update or delete for p, runs it and reports Done, Failed, Handled or
    // Conflict; error is filled except on Done.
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
            // Read-only columns and nulls that nobody set are left out, so the table's own
            // defaults apply; with nothing left, an empty column list is sent.
            if (!writable(i) || (p.values[i].isNull() && !p.fields.contains(i)))
                continue;
            cols << "`" + fieldNames_[i] + "`";
            marks << "?";
            binds << p.values[i];
        }
        text = cols.isEmpty() ? "insert into `" + updateTable_ + "` () values ()"
                              : "insert into `" + updateTable_ + "` (" + cols.join(", ") + ") values (" + marks.join(", ") + ")";
    } else {
        // Update and delete find the row by its key value: a null key gives no statement.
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
            // An update touching no writable field sends nothing and counts as done.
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
    // A null key on insert takes the key the server gave; p is by reference, so post and
    // applyUpdates copy it into the row.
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
        // The handler has already answered, so the message is kept without calling fail.
        lastError_ = Db::userMessage(error);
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
    // Checks run in the order they were set; the first false stops the post before beforePost_.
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
        // The queued entry keeps its kind, so an insert still pending stays an insert with the new
        // values, and an update gains the new fields.
        if (same != pending_.end()) {
            same->values = p.values;
            same->fields += p.fields;
        } else if (p.kind == Pending::Insert || !p.fields.isEmpty()) {
            pending_.append(p);
        }
    } else if (!writeNow(p)) {
        return false;
    }
    // In cached mode the row shows the posted values before anything is written.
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
        // At most one insert is in progress, since append posts first, and it is the last row
        // appended.
        appended_.removeLast();
        view_.removeAll(base);
        setState(Browse);
        Q_EMIT dataChanged();
        // current_ is set to -2 before setCurrent, as after every change of the view in this file.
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
    // Unposted changes to the row are dropped, not saved.
    if (isEditing())
        cancel();
    if (current_ < 0)
        return false;
    Window::settle(*this);
    const int base = baseOf(current_);
    Pending p{Pending::Delete, base, readBaseRow(base), {}};
    if (cached_) {
        auto ins = std::find_if(pending_.begin(), pending_.end(), [&](const Pending& o) { return o.baseRow == base; });
        // An insert still in the cache never reached the table: it is erased and no delete is
        // queued. A queued update is replaced by the delete.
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
    // The cursor keeps its position, or moves to the last row: removing index 4 of 5 rows leaves 4
    // rows and selects index 3.
    setCurrent(qMin(row, recordCount() - 1));
    return true;
}

bool Dataset::applyUpdates() { return applyUpdates(QList<Dataset*>{this}); }

bool Dataset::applyUpdates(const QList<Dataset*>& datasets)
{
    QList<Dataset*> held;
    for (Dataset* d : datasets) {
        // Each dataset that is editing is posted first; one refusal stops the whole call before
        // anything is written.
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
    // Results are reset at the start of each run of unit, so nothing from an earlier run stays.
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
                    // Only a failure is reported to the transaction; a conflict or a handled
                    // refusal just ends the unit.
                    tx.fail(error);
                }
                return false;
            }
            work << rows;
        }
        return true;
    };
    const Db::TxResult result = Db::transact(unit, held.first()->db_);
    // A conflict sets its message on the dataset whose row was refused.
    if (conflict) {
        refused->fail(conflictMessage());
        return false;
    }
    if (result != Db::TxResult::Committed) {
        // The message goes to the refusing dataset, or to the first held one when the transaction
        // failed before any row refused.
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
    // work[i] belongs to held[i]: both grew in the same order, and work is complete only after a
    // commit.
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

// Drops every held change together with the values shown for them (overlay_, appended_, deleted_)
// and returns to the first row of the rebuilt view.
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
