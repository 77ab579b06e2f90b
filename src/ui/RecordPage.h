#pragma once

#include "ui/DbWidgets.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class Dataset;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTabWidget;

// Pieces the record screens of every subsystem share (registries, trips, settlement, settings):
// their record pages are declared as tables of fields, their button bars as tables of buttons.

// One control of a record page: the caption shown above it, the column it edits, the kind of
// control, the case of its text, an input mask, a minimum width in pixels, and its cell in the
// page's grid.
struct PageField {
    enum Kind {
        Edit,  // a one-line edit
        Date,  // a date edit with its calendar
        Memo,  // several lines
        Display,  // shown, never typed into
        Radio,  // a titled group of choices (items)
    };

    QString caption;
    QString field;
    Kind kind = Edit;
    DbEdit::CharCase charCase = DbEdit::CharCase::Normal;
    QString mask;
    int width = 0;
    int row = 0;
    int column = 0;
    int span = 1;
    QList<DbRadioGroup::Item> items = {};
};

inline constexpr DbEdit::CharCase kUpper = DbEdit::CharCase::Upper;
inline constexpr DbEdit::CharCase kLower = DbEdit::CharCase::Lower;

// The two choices of a flag column: "Sim" stores S, "Não" stores N.
QList<DbRadioGroup::Item> simNao();

// Builds the controls into the grid, bound to the dataset. Each is named after its column
// ("edtnome", "rgsexo", "memobs") and its caption label is its buddy, so a screen reader announces
// the caption. A caption sits above its control: the page's row r takes the grid's rows 2r and
// 2r+1. Returns the controls by column.
QHash<QString, QWidget*> buildPage(QGridLayout* grid, Dataset* dataset, const QList<PageField>& fields);

// Places any control with its caption above it, as buildPage does.
QLabel* placeWithCaption(
    QGridLayout* grid, const QString& caption, QWidget* control, int row, int column, int span = 1);

// A command button of a registry's bar.
// The screen's page control `PageControl1`, filling the content panel.
QTabWidget* addPageControl(QWidget* panel);
// One page of it, with the object name the screen gives it.
QWidget* addPage(QTabWidget* pages, const char* name, const QString& caption);

struct BarButton {
    const char* name;
    const char* caption;
};
// Adds the buttons to the bar in order; a null name adds the stretch that pushes the rest right.
QList<QPushButton*> addBarButtons(QWidget* bar, QHBoxLayout* layout, const QList<BarButton>& buttons);

// A field the screen refused is painted red until the user types into it again.
void markInvalid(QWidget* field);
void clearInvalid(QWidget* field);
bool isMarkedInvalid(const QWidget* field);

// A drop-down whose list is re-read each time the user clicks it, so employees or vehicles
// registered meanwhile are offered without reopening the screen.
void rereadOnClick(QComboBox* combo, Dataset* list);

// The current branch's code as SQL and codfilial take it.
QString currentBranch();

// Whether a document number (CPF, CNPJ) was given at all: some digit other than zero, which an
// empty mask ("..-") or a run of zeros lacks.
bool documentGiven(const QString& typed);

// Whether the statement finds any row, run on the screen's scratch dataset (qryEu). Nothing when
// the server refused it (its message was shown): the command that asked stops there.
std::optional<bool> anyRow(Dataset* scratch, const QStringList& sql);

// Today's date as the registry screens see it: the system's clock unless another day was set
// (tests fix the day; an invalid date gives the clock back).
QDate today();
void setToday(const QDate& day);

// A person's age on a day in whole years, counted as people count it: one more from the birthday
// on. Someone born on 29 February turns a year older on 1 March in a common year. A birth date
// after the day counts the same way backwards (a mistyped date shows a positive number).
int wholeYears(const QDate& born, const QDate& day);

// A date coming from the database as a date or as ISO text (a UNION with a text column gives
// text), shown dd/mm/yyyy; any other text as it is.
QString shownDate(const QVariant& value);
