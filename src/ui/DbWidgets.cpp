/*
 * The concrete bound controls built on DbControl. Each overrides showValue() to put the current
 * field value in its widget, and routes the user's action through store(), often refreshing back
 * to the field's value when the write is refused. DbEdit turns typed text into a date, number or
 * text value. It stores readable values as they are typed and checks unreadable ones when the
 * field is left or before a post. DbDateEdit feeds its popup calendar through the same typeText
 * path. The check box, radio group and lookup combo change their own state only after store()
 * succeeds.
 */
#include "ui/DbWidgets.h"

#include "db/Dataset.h"
#include "db/Format.h"
#include "db/SqlHelpers.h"
#include "ui/DataGrid.h"
#include "ui/FieldExitCheck.h"
#include "ui/Messages.h"

#include <QAction>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QGridLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTextCursor>
#include <QWheelEvent>
#include <cmath>

// ---------------------------------------------------------------- DbEdit

DbEdit::DbEdit(QWidget* parent)
    : QLineEdit(parent)
    , DbControl(this)
{
    // textEdited fires only for the user's edits, not for setText, so showValue() never loops back
    // into a store.
    connect(this, &QLineEdit::textEdited, this, &DbEdit::textTyped);
    // Attached first, so the screen's own checks on this field see a readable value.
    FieldExitCheck::attach(this, [this] { return leaving(); });
}

// refresh() runs showValue(), which recomputes maxLength from the new limit.
void DbEdit::limitLength(int characters)
{
    limit_ = characters;
    refresh();
}

bool DbEdit::isDate() const
{
    // Kind::Date forces date handling whatever the column's type. Otherwise the column decides.
    if (kind_ == Kind::Date)
        return true;
    const int index = fieldIndex();
    return index >= 0 && dataset()->isDateField(index);
}

bool DbEdit::isNumber() const
{
    const int index = fieldIndex();
    // Only a ByColumn edit can be numeric, so a date edit is never read as a number.
    return kind_ == Kind::ByColumn && index >= 0 && dataset()->isNumericField(index);
}

std::optional<QVariant> DbEdit::typedValue() const
{
    const QString typed = text();
    if (isDate()) {
        // The mask leaves its separators in an empty date.
        if (!typed.contains(QRegularExpression(QStringLiteral("\\d"))))
            return QVariant();
        // An invalid date is unreadable (nullopt), not NULL.
        const QDate date = parseDate(typed);
        return date.isValid() ? std::optional<QVariant>(date) : std::nullopt;
    }
    if (isNumber()) {
        // A blank number is NULL. Any other text readAmount cannot read is unreadable.
        if (typed.trimmed().isEmpty())
            return QVariant();
        const std::optional<QString> number = readAmount(typed);
        if (!number)
            return std::nullopt;
        const double value = amountValue(*number);
        // A float column takes the value as a double.
        if (dataset()->isFloatField(fieldIndex()))
            return QVariant(value);
        // A whole-number column takes no fraction.
        if (value != std::trunc(value))
            return std::nullopt;
        return QVariant(qlonglong(value));
    }
    // A text column takes the text as it stands, with any case conversion already applied by
    // textTyped.
    return QVariant(typed);
}

QString DbEdit::valueText() const
{
    const int index = fieldIndex();
    const QVariant value = fieldValue();
    // When unbound or NULL the text is empty, which a date edit's mask shows as its blanks.
    if (index < 0 || value.isNull())
        return {};
    if (isDate())
        return formatDate(value.toDate());
    if (isNumber()) {
        // Shown the way it is typed back: decimal comma, never a point the reader would take
        // for a thousands separator.
        if (dataset()->isFloatField(index) && !dataset()->floatFormat().isEmpty())
            return dataset()->displayText(currentRow(), index);
        // For example, 1234.5 is shown as "1234,5", which readAmount reads back.
        return value.toString().replace('.', ',');
    }
    return dataset()->displayText(currentRow(), index);
}

void DbEdit::showValue()
{
    const int index = fieldIndex();
    // Only text columns give a length. Dates and numbers are limited by the mask or the screen
    // alone.
    const int columnLength = index >= 0 && !isDate() && !isNumber() ? dataset()->fieldLength(index) : 0;
    // 32767 is QLineEdit's own default. For example, a column of 40 with limitLength(10) gives 10,
    // and a column without a length and no limit gives 32767.
    int length = columnLength > 0 ? columnLength : 32767;
    if (limit_ > 0)
        length = qMin(length, limit_);
    if (maxLength() != length)
        setMaxLength(length);
    setAlignment(isNumber() ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
    const QString shown = valueText();
    // setText only on a real difference, which keeps the cursor where it is during a redisplay.
    if (shown != text())
        setText(shown);
    // The text now matches the field, so leaving() and readyToPost() have nothing to check.
    typed_ = false;
}

// Read-only rather than disabled: the text can still be selected and copied.
void DbEdit::setInputAllowed(bool allowed) { setReadOnly(!allowed); }

void DbEdit::textTyped(const QString& typed)
{
    QString converted = typed;
    if (charCase_ == CharCase::Upper)
        converted = typed.toUpper();
    else if (charCase_ == CharCase::Lower)
        converted = typed.toLower();
    // The text is replaced only when the case changed it, and the cursor is kept and clamped to
    // the new length.
    if (converted != typed) {
        const int cursor = cursorPosition();
        setText(converted);
        setCursorPosition(qMin(cursor, int(text().size())));
    }
    typeText(text());
}

void DbEdit::typeText(const QString& typed)
{
    if (typed != text())
        setText(typed);
    // When input is refused, refresh() restores the field's value and the read-only state.
    if (!beginInput()) {
        refresh();
        return;
    }
    typed_ = true;
    // A text that cannot be read yet ("1,2-") waits for the user to finish: leaving() says so.
    if (const auto value = typedValue())
        store(*value);
}

bool DbEdit::leaving()
{
    // Nothing typed, unbound, or not editing: the user may leave freely.
    if (!typed_ || !dataset() || !dataset()->isEditing())
        return true;
    const auto value = typedValue();
    // Returning false refuses the exit while the text cannot be read.
    if (!value) {
        Messages::error(conversionErrorMessage(text(), isDate()));
        return false;
    }
    // The readable value is stored again before the redisplay, so refresh() shows what was
    // written.
    store(*value);
    // Shown again in the field's own form ("1234,5" becomes "1.234,50").
    refresh();
    return true;
}

// A save pressed while the field still holds text that cannot be read (F5 without leaving it)
// must not post the last readable value.
bool DbEdit::readyToPost()
{
    // Passes when nothing was typed or the text reads.
    if (!typed_ || typedValue())
        return true;
    Messages::error(conversionErrorMessage(text(), isDate()));
    // Focus goes back to the field holding the unreadable text.
    setFocus();
    return false;
}

// ---------------------------------------------------------------- DbDateEdit

DbDateEdit::DbDateEdit(QWidget* parent)
    : DbEdit(parent)
{
    setKind(Kind::Date);
    // The mask's blank character is "_", and typedValue() treats a text with no digit as empty.
    setInputMask(QStringLiteral("99/99/9999;_"));
    // The style draws the arrow anew at each call: a screen with a few dates spent milliseconds
    // opening on it. One drawing serves every date edit (left to the end of the process).
    static const QIcon* arrow = new QIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    // The arrow is a trailing action inside the edit, so no separate button widget is needed.
    QAction* drop = addAction(*arrow, QLineEdit::TrailingPosition);
    drop->setToolTip(QStringLiteral("Calendário"));
    connect(drop, &QAction::triggered, this, &DbDateEdit::showCalendar);
}

void DbDateEdit::showCalendar()
{
    // The calendar cannot be opened while the field refuses input.
    if (!acceptsInput())
        return;
    // Created once, on first use, as a child of the edit, and reused afterwards.
    if (!calendar_) {
        calendar_ = new QCalendarWidget(this);
        // As a popup, it closes when the user clicks outside it.
        calendar_->setWindowFlags(Qt::Popup);
        calendar_->setGridVisible(true);
        // A mouse click and activation (Enter or a double click) both pick the day.
        connect(calendar_, &QCalendarWidget::clicked, this, &DbDateEdit::pick);
        connect(calendar_, &QCalendarWidget::activated, this, &DbDateEdit::pick);
    }
    const QDate shown = parseDate(text());
    // Starts at today when the field's text is not a date.
    calendar_->setSelectedDate(shown.isValid() ? shown : QDate::currentDate());
    calendar_->move(mapToGlobal(rect().bottomLeft()));
    calendar_->show();
    calendar_->setFocus(Qt::PopupFocusReason);
}

void DbDateEdit::pick(const QDate& date)
{
    if (calendar_)
        calendar_->hide();
    // Goes through typeText, so the chosen day is stored exactly like a typed one, with the same
    // refusals.
    typeText(formatDate(date));
    Q_EMIT dayChosen(date);
}

void DbDateEdit::keyPressEvent(QKeyEvent* event)
{
    // F4 or Alt+Down opens the calendar instead of reaching the line edit.
    if (event->key() == Qt::Key_F4 || (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier))) {
        showCalendar();
        return;
    }
    DbEdit::keyPressEvent(event);
}

// ---------------------------------------------------------------- DbCheckBox

DbCheckBox::DbCheckBox(const QString& caption, QWidget* parent)
    : QCheckBox(caption, parent)
    , DbControl(this)
{
}

void DbCheckBox::setStoredValues(const QVariant& checked, const QVariant& unchecked)
{
    checked_ = checked;
    unchecked_ = unchecked;
    refresh();
}

void DbCheckBox::nextCheckState()
{
    // The box changes only after store() succeeds, so a refused write leaves it as it was.
    const bool on = !isChecked();
    if (store(on ? checked_ : unchecked_))
        setChecked(on);
}

void DbCheckBox::showValue()
{
    // Unbound, the box keeps the user's own state as a plain check box.
    if (dataset())
        setChecked(sameValue(fieldValue(), checked_));
}

// ---------------------------------------------------------------- DbRadioGroup

namespace {

// A radio button that asks its group before it is checked by the user.
class ChoiceButton : public QRadioButton {
public:
    ChoiceButton(const QString& caption, DbRadioGroup* group, int index)
        : QRadioButton(caption, group)
        , group_(group)
        , index_(index)
    {
    }

protected:
    void nextCheckState() override
    {
        // An unchecked button asks the group, which checks it only if the value was stored.
        if (!isChecked())
            group_->choose(index_);
        else
            // The group unchecks the button it leaves through here; a click on the checked
            // button itself is refused by the exclusive group.
            QRadioButton::nextCheckState();
    }

private:
    DbRadioGroup* group_;
    int index_;
};

}  // namespace

DbRadioGroup::DbRadioGroup(const QString& title, const QList<Item>& items, int columns, QWidget* parent)
    : QGroupBox(title, parent)
    , DbControl(this)
    , items_(items)
    , buttons_(new QButtonGroup(this))
{
    auto* layout = new QGridLayout(this);
    // For example, 5 items in 2 columns give 3 per column: items 0–2 fill column 0 (rows 0–2), and
    // items 3–4 fill column 1.
    columns = qMax(1, columns);
    const int perColumn = (int(items.size()) + columns - 1) / columns;
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new ChoiceButton(items[i].caption, this, i);
        buttons_->addButton(b, i);
        layout->addWidget(b, i % qMax(1, perColumn), i / qMax(1, perColumn));
    }
}

// Null when the index has no button.
QRadioButton* DbRadioGroup::button(int index) const { return qobject_cast<QRadioButton*>(buttons_->button(index)); }

int DbRadioGroup::itemIndex() const { return buttons_->checkedId(); }

QVariant DbRadioGroup::itemValue() const
{
    const int i = itemIndex();
    return i >= 0 ? items_[i].value : QVariant();
}

void DbRadioGroup::setItemIndex(int index)
{
    // Checking one button lets the exclusive group uncheck the others.
    if (QAbstractButton* b = buttons_->button(index)) {
        b->setChecked(true);
        return;
    }
    // No button: an exclusive group cannot uncheck its last one.
    buttons_->setExclusive(false);
    for (QAbstractButton* b : buttons_->buttons())
        b->setChecked(false);
    buttons_->setExclusive(true);
}

bool DbRadioGroup::choose(int index)
{
    // An out-of-range index or a refused write returns false and changes nothing.
    if (index < 0 || index >= items_.size() || !store(items_[index].value))
        return false;
    setItemIndex(index);
    Q_EMIT itemChosen(index);
    return true;
}

void DbRadioGroup::showValue()
{
    if (!dataset())
        return;
    const QVariant value = fieldValue();
    int found = -1;
    // The first item whose value matches is checked. No match gives -1, which unchecks all.
    for (int i = 0; i < items_.size() && found < 0; ++i)
        if (sameValue(value, items_[i].value))
            found = i;
    setItemIndex(found);
}

// ---------------------------------------------------------------- DbLookupCombo

DbLookupCombo::DbLookupCombo(QWidget* parent)
    : QComboBox(parent)
    , DbControl(this)
    , listModel_(new DatasetModel(this))
{
    setModel(listModel_);
    // activated fires on the user's choice only. A refused choice is undone by refresh().
    connect(this, &QComboBox::activated, this, [this](int row) {
        if (!choose(row))
            refresh();
    });
}

void DbLookupCombo::setList(Dataset* list, const QString& keyField, const QString& displayField)
{
    // Drops every connection from the old list to this combo.
    if (list_)
        disconnect(list_, nullptr, this, nullptr);
    list_ = list;
    keyField_ = keyField;
    // The model hears the list first, so the entries are in place when the value is shown.
    listModel_->setDataset(list);
    listModel_->setColumns({{displayField, displayField}});
    setModelColumn(0);
    if (list) {
        // Opening, closing or reloading the list looks up the shown entry again.
        connect(list, &Dataset::afterOpen, this, [this] { refresh(); });
        connect(list, &Dataset::afterClose, this, [this] { refresh(); });
        connect(list, &Dataset::dataChanged, this, [this] { refresh(); });
    }
    refresh();
}

int DbLookupCombo::rowOfKey(const QVariant& key) const
{
    // A NULL key, a closed list or an unknown key column matches no row.
    if (!list_ || !list_->isActive() || key.isNull())
        return -1;
    const int keyIndex = list_->fieldIndex(keyField_);
    if (keyIndex < 0)
        return -1;
    // A linear scan returns the first row whose key compares equal through sameValue, so the key 7
    // finds "07".
    for (int row = 0; row < list_->recordCount(); ++row)
        if (sameValue(list_->valueAt(row, keyIndex), key))
            return row;
    return -1;
}

QVariant DbLookupCombo::selectedKey() const
{
    const int row = currentIndex();
    if (!list_ || !list_->isActive() || row < 0 || row >= list_->recordCount())
        return {};
    return list_->valueAt(row, list_->fieldIndex(keyField_));
}

void DbLookupCombo::selectKey(const QVariant& key)
{
    // key_ is what showValue() looks up only while the combo has no dataset.
    key_ = key;
    refresh();
}

bool DbLookupCombo::choose(int row)
{
    if (!list_ || !list_->isActive() || row < 0 || row >= list_->recordCount())
        return false;
    const QVariant key = list_->valueAt(row, list_->fieldIndex(keyField_));
    // The key is written first, and a refused write leaves the combo and the list untouched.
    if (!store(key))
        return false;
    key_ = key;
    setCurrentIndex(row);
    // The list row follows the choice, so controls bound to the list show that row.
    list_->moveTo(row);
    Q_EMIT keyChosen(key);
    return true;
}

void DbLookupCombo::showValue()
{
    // Bound, the field's value picks the entry. Unbound, key_ picks it.
    const int row = rowOfKey(dataset() ? fieldValue() : key_);
    // -1 clears the combo's selection when the key is not found.
    setCurrentIndex(row);
    // The list is moved only when it is elsewhere and not being edited.
    if (row >= 0 && list_->recNo() != row && !list_->isEditing())
        list_->moveTo(row);
}

void DbLookupCombo::showPopup()
{
    // A combo that refuses input opens no list.
    if (acceptsInput())
        QComboBox::showPopup();
}

void DbLookupCombo::keyPressEvent(QKeyEvent* event)
{
    // An ignored key or wheel event is passed on to the parent widget.
    if (acceptsInput())
        QComboBox::keyPressEvent(event);
    else
        event->ignore();
}

void DbLookupCombo::wheelEvent(QWheelEvent* event)
{
    if (acceptsInput())
        QComboBox::wheelEvent(event);
    else
        event->ignore();
}

// ---------------------------------------------------------------- DbMemo

DbMemo::DbMemo(QWidget* parent)
    : QPlainTextEdit(parent)
    , DbControl(this)
{
    // textChanged fires for setPlainText too, which is why textEdited() checks loading() and
    // trimming_.
    connect(this, &QPlainTextEdit::textChanged, this, &DbMemo::textEdited);
}

void DbMemo::showValue()
{
    const int index = fieldIndex();
    const QString shown = index >= 0 && currentRow() >= 0 ? dataset()->displayText(currentRow(), index) : QString();
    if (shown != toPlainText())
        setPlainText(shown);
}

void DbMemo::textEdited()
{
    // Skips the control's own display and its own truncation below.
    if (loading() || trimming_)
        return;
    QString typed = toPlainText();
    const int index = fieldIndex();
    // A column length of 0, or no binding, means no limit.
    const int length = index >= 0 ? dataset()->fieldLength(index) : 0;
    // For example, a paste giving 15 characters into a column of 10 keeps the first 10, with the
    // cursor clamped to 10.
    if (length > 0 && typed.size() > length) {
        const int cursor = qMin(textCursor().position(), length);
        typed.truncate(length);
        trimming_ = true;
        setPlainText(typed);
        QTextCursor c = textCursor();
        c.setPosition(cursor);
        setTextCursor(c);
        trimming_ = false;
    }
    // A refused write restores the field's text.
    if (!store(typed))
        refresh();
}

// ---------------------------------------------------------------- DbText

DbText::DbText(QWidget* parent)
    : QLabel(parent)
    , DbControl(this)
{
}

void DbText::setFormat(const QString& numberMask)
{
    format_ = numberMask;
    refresh();
}

void DbText::showValue()
{
    const int index = fieldIndex();
    // Cleared when unbound, closed or without a row.
    if (index < 0 || currentRow() < 0) {
        clear();
        return;
    }
    const QVariant value = fieldValue();
    // The mask applies only to a non-null value of a numeric column. Any other value uses the
    // dataset's display text.
    if (!format_.isEmpty() && dataset()->isNumericField(index) && !value.isNull())
        setText(formatFloat(format_, value.toDouble()));
    else
        setText(dataset()->displayText(currentRow(), index));
}
