#pragma once

#include "ui/DbControl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <optional>

class DatasetModel;
class QCalendarWidget;
class QButtonGroup;

// The data-bound controls of the screens. Each binds to (dataset, field) with bind() and follows
// the rules of DbControl.

// A one-line edit. What it writes follows the column: text as typed (upper or lower case when
// asked, converted as the user types), a number read in the Brazilian form ("1.234,56") for
// numeric columns, a date (dd/mm/yyyy) for date columns; an empty number or date is NULL. A text
// that cannot be read gives the conversion message when the user leaves the field and keeps him
// there. The maximum length is the column's, or less where the screen limits it. Masks are Qt's
// input masks (setInputMask).
class DbEdit : public QLineEdit, public DbControl {
    Q_OBJECT
public:
    enum class CharCase { Normal, Upper, Lower };

    explicit DbEdit(QWidget* parent = nullptr);

    void setCharCase(CharCase charCase) { charCase_ = charCase; }
    CharCase charCase() const { return charCase_; }

    // At most this many characters even when the column holds more (0: the column decides).
    void limitLength(int characters);

protected:
    enum class Kind { ByColumn, Date };
    void setKind(Kind kind) { kind_ = kind; }
    bool isDate() const;
    bool isNumber() const;

    // The typed text as a value for the field, or nothing when it cannot be read.
    std::optional<QVariant> typedValue() const;
    // Puts the text in the field, as if typed.
    void typeText(const QString& text);

    void showValue() override;
    void setInputAllowed(bool allowed) override;
    bool readyToPost() override;

private:
    void textTyped(const QString& text);
    bool leaving();
    QString valueText() const;

    CharCase charCase_ = CharCase::Normal;
    Kind kind_ = Kind::ByColumn;
    int limit_ = 0;
    bool typed_ = false;  // the text differs from the field's by the user's hand
};

// A date edit: dd/mm/yyyy through the mask 99/99/9999, empty for NULL, with a calendar that
// drops down from its button (or Alt+Down, F4).
class DbDateEdit : public DbEdit {
    Q_OBJECT
public:
    explicit DbDateEdit(QWidget* parent = nullptr);

    void showCalendar();
    QCalendarWidget* calendar() const { return calendar_; }

Q_SIGNALS:
    // A day was chosen in the calendar, after it was put in the field.
    void dayChosen(const QDate& date);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void pick(const QDate& date);

    QCalendarWidget* calendar_ = nullptr;
};

// A check box storing one value when checked and another when not ("S" and "N" unless told).
// Any other value (NULL included) shows unchecked.
class DbCheckBox : public QCheckBox, public DbControl {
    Q_OBJECT
public:
    explicit DbCheckBox(const QString& caption = {}, QWidget* parent = nullptr);

    void setStoredValues(const QVariant& checked, const QVariant& unchecked);

protected:
    void nextCheckState() override;
    void showValue() override;
    void setInputAllowed(bool) override {}

private:
    QVariant checked_{QStringLiteral("S")};
    QVariant unchecked_{QStringLiteral("N")};
};

// A titled group of radio buttons, one per (caption, stored value), laid out down the given number
// of columns. The field's value checks its button; a value of no button checks none.
class DbRadioGroup : public QGroupBox, public DbControl {
    Q_OBJECT
public:
    struct Item {
        QString caption;
        QVariant value;
    };

    DbRadioGroup(const QString& title, const QList<Item>& items, int columns = 1, QWidget* parent = nullptr);

    int count() const { return int(items_.size()); }
    int itemIndex() const;             // -1 when none is checked
    void setItemIndex(int index);      // the screen's own choice: not written to the field
    QVariant itemValue() const;        // stored value of the checked button, NULL when none
    QRadioButton* button(int index) const;

    // The user's choice, after it was written to the field.
    bool choose(int index);

Q_SIGNALS:
    void itemChosen(int index);

protected:
    void showValue() override;
    void setInputAllowed(bool) override {}

private:
    QList<Item> items_;
    QButtonGroup* buttons_;
};

// A drop-down over a list dataset: shows its display field, writes its key field into the bound
// field. The list dataset follows the entry shown, so controls bound to it show the other fields
// of the chosen row (a vehicle's plate and description beside the choice).
class DbLookupCombo : public QComboBox, public DbControl {
    Q_OBJECT
public:
    explicit DbLookupCombo(QWidget* parent = nullptr);

    void setList(Dataset* list, const QString& keyField, const QString& displayField);
    Dataset* list() const { return list_; }

    QVariant selectedKey() const;       // key of the entry shown, NULL when none
    void selectKey(const QVariant& key);  // the screen's own choice: not written to the field

    // The user's choice, written to the field; false when the field does not take input now.
    bool choose(int row);

Q_SIGNALS:
    void keyChosen(const QVariant& key);

protected:
    void showPopup() override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void showValue() override;
    void setInputAllowed(bool) override {}

private:
    int rowOfKey(const QVariant& key) const;

    DatasetModel* listModel_;
    QPointer<Dataset> list_;
    QString keyField_;
    QVariant key_;  // without a bound field: the key last chosen or selected
};

// A multi-line text; at most the column's characters.
class DbMemo : public QPlainTextEdit, public DbControl {
    Q_OBJECT
public:
    explicit DbMemo(QWidget* parent = nullptr);

protected:
    void showValue() override;
    void setInputAllowed(bool allowed) override { setReadOnly(!allowed); }

private:
    void textEdited();
    bool trimming_ = false;
};

// The field as read-only text: the dataset's display text, or a number through a mask.
class DbText : public QLabel, public DbControl {
    Q_OBJECT
public:
    explicit DbText(QWidget* parent = nullptr);

    void setFormat(const QString& numberMask);

protected:
    void showValue() override;
    void setInputAllowed(bool) override {}

private:
    QString format_;
};
