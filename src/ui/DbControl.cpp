/*
 * The shared base of the data-bound controls. bind() hooks the dataset's signals and a post check
 * to refresh(), which updates the input state and asks the subclass to show the field's value. A
 * user's change goes through beginInput() and then store(). storing_ keeps the dataset's echo of
 * our own write from overwriting the widget, and loading_ marks the control's own display so
 * subclasses can ignore their change signals.
 */
#include "ui/DbControl.h"

#include "db/Dataset.h"

#include <QWidget>

DbControl::DbControl(QWidget* self)
    : self_(self)
{
}

DbControl::~DbControl()
{
    // The widget part of each control in DbWidgets is destroyed after this base, so a signal in
    // between would run lambdas that capture a destroyed DbControl. Dropping the links here
    // prevents that.
    for (const auto& link : links_)
        QObject::disconnect(link);
}

void DbControl::bind(Dataset* dataset, const QString& field)
{
    // Rebinding first drops the previous dataset's links and post check. dataset_ is a QPointer,
    // so a dataset already destroyed is skipped.
    for (const auto& link : links_)
        QObject::disconnect(link);
    links_.clear();
    if (dataset_)
        dataset_->removePostCheck(self_);
    dataset_ = dataset;
    field_ = field;
    if (dataset) {
        // The post check is registered under the widget, the same key removePostCheck uses.
        dataset->setPostCheck(self_, [this] { return readyToPost(); });
        const auto again = [this] { refresh(); };
        links_ << QObject::connect(dataset, &Dataset::afterOpen, self_, again)
               << QObject::connect(dataset, &Dataset::afterClose, self_, again)
               << QObject::connect(dataset, &Dataset::afterScroll, self_, again)
               << QObject::connect(dataset, &Dataset::dataChanged, self_, again)
               << QObject::connect(dataset, &Dataset::stateChanged, self_, again)
               << QObject::connect(dataset, &Dataset::rowChanged, self_,
                                   [this](int row) {
                                       // Only a change to the row being shown is redisplayed.
                                       if (row == currentRow())
                                           refresh();
                                   })
               << QObject::connect(dataset, &Dataset::fieldChanged, self_, [this](int index) {
                      // Only a change to the bound column is redisplayed.
                      if (index == fieldIndex())
                          refresh();
                  });
    }
    // Refreshed even when unbound, so the input state and shown value match the new binding.
    refresh();
}

void DbControl::setEditOnType(bool on)
{
    editOnType_ = on;
    refresh();
}

void DbControl::setDisplayOnly(bool on)
{
    displayOnly_ = on;
    refresh();
}

// -1 also while the dataset is closed, so callers need not check isActive themselves.
int DbControl::fieldIndex() const { return dataset_ && dataset_->isActive() ? dataset_->fieldIndex(field_) : -1; }

int DbControl::currentRow() const { return dataset_ && dataset_->isActive() ? dataset_->recNo() : -1; }

QVariant DbControl::fieldValue() const
{
    const int index = fieldIndex();
    // A null QVariant when unbound, closed, the field is unknown, or there is no current row.
    return index >= 0 && currentRow() >= 0 ? dataset_->value(index) : QVariant();
}

bool DbControl::acceptsInput() const
{
    // The checks run in order: displayOnly refuses in every state, an unbound control takes
    // everything, and a bound one needs a valid field and row before editing or editOnType lets
    // input in.
    if (displayOnly_)
        return false;
    if (!dataset_)
        return true;
    if (fieldIndex() < 0 || currentRow() < 0)
        return false;
    return dataset_->isEditing() || editOnType_;
}

bool DbControl::beginInput()
{
    if (!acceptsInput())
        return false;
    // When unbound or already editing, there is nothing to start.
    if (!dataset_ || dataset_->isEditing())
        return true;
    // edit() emits stateChanged and may emit other signals. With storing_ set, refresh() updates
    // the read-only state but leaves the user's text alone.
    storing_ = true;
    const bool ok = dataset_->edit();
    storing_ = false;
    return ok;
}

bool DbControl::store(const QVariant& value)
{
    if (!beginInput())
        return false;
    if (!dataset_)
        return true;
    storing_ = true;
    const bool ok = dataset_->setValue(fieldIndex(), value);
    storing_ = false;
    return ok;
}

void DbControl::refresh()
{
    // The input state is set even during our own write, because edit() changes the dataset's
    // state.
    setInputAllowed(acceptsInput());
    if (storing_)
        return;
    // loading_ stays true while the subclass puts the value in the widget, so handlers of the
    // widget's change signals (DbMemo) do not store it back.
    loading_ = true;
    showValue();
    loading_ = false;
}

bool DbControl::sameValue(const QVariant& a, const QVariant& b)
{
    // NULL equals only NULL. A NULL and an empty string differ.
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    bool numberA = false, numberB = false;
    // Both sides are tried as numbers after trimming, so "07" and "7", or "1.0" and "1", compare
    // equal.
    const double x = a.toString().trimmed().toDouble(&numberA);
    const double y = b.toString().trimmed().toDouble(&numberB);
    if (numberA && numberB)
        return x == y;
    // Otherwise the texts are compared trimmed and case-insensitively, so "s " equals "S".
    return a.toString().trimmed().compare(b.toString().trimmed(), Qt::CaseInsensitive) == 0;
}
