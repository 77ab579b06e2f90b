#pragma once

#include "db/Dataset.h"

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QVariant>

class QWidget;

// What every data-bound control shares: the (dataset, field) it shows, following the dataset's
// current row and state, and writing the user's changes into the row being edited.
//
// While the dataset is browsing a control refuses input (read-only) unless editOnType is set, in
// which case the first change the user makes puts the row into editing. displayOnly refuses input
// in every state. Whether the control is enabled is left to the screen.
//
// A control without a dataset works as a plain control (search filters, choices of a screen).
class DbControl {
public:
    virtual ~DbControl();
    DbControl(const DbControl&) = delete;
    DbControl& operator=(const DbControl&) = delete;

    void bind(Dataset* dataset, const QString& field);
    Dataset* dataset() const { return dataset_; }
    const QString& field() const { return field_; }

    void setEditOnType(bool on);
    bool editOnType() const { return editOnType_; }
    void setDisplayOnly(bool on);
    bool displayOnly() const { return displayOnly_; }

    // Whether a change made by the user would be taken now.
    bool acceptsInput() const;

    // Two field values taken as the same: both NULL, the same number, or the same text without
    // regard to case or surrounding blanks (codes such as "S", "M", "07").
    static bool sameValue(const QVariant& a, const QVariant& b);

protected:
    explicit DbControl(QWidget* self);

    int fieldIndex() const;     // -1 when unbound, closed or not a field of the dataset
    QVariant fieldValue() const;  // the current row's value (the edit buffer while editing)
    int currentRow() const;

    // Makes the dataset ready to take the user's change (edit() when editOnType allows it); true
    // when the change may be written. Always true without a dataset.
    bool beginInput();
    // Writes the user's value into the row being edited; beginInput() first.
    bool store(const QVariant& value);

    // Re-reads the field and the input state; subclasses call it after a change of their own
    // settings.
    void refresh();
    bool loading() const { return loading_; }

    virtual void showValue() = 0;
    // Asked before the dataset posts: false keeps the row in editing (the control says why).
    virtual bool readyToPost() { return true; }
    virtual void setInputAllowed(bool allowed) = 0;

private:
    QWidget* self_;
    QPointer<Dataset> dataset_;
    QString field_;
    QList<QMetaObject::Connection> links_;
    bool editOnType_ = false;
    bool displayOnly_ = false;
    bool storing_ = false;  // our own write: the dataset's echo is not shown back
    bool loading_ = false;
};
