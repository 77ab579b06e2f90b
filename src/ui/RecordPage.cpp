/*
 * Builds the parts record screens share and holds small rules they apply. Field tables become
 * captioned controls bound to a dataset in a grid, and button tables become bar buttons.
 * markInvalid and clearInvalid flag a refused field through a widget property plus a red style
 * sheet. An event filter re-reads a combo's dataset on each click. The rest are stateless helpers,
 * except today(), which reads a day that setToday fixes for the whole program until an invalid
 * date is set.
 */
#include "ui/RecordPage.h"

#include "db/Dataset.h"
#include "db/Format.h"
#include "db/Session.h"
#include "db/Text.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QVBoxLayout>

QList<DbRadioGroup::Item> simNao()
{
    // The order is the order the choices are shown in: Sim first, stored as S, then Não, stored as
    // N.
    return {{QStringLiteral("Sim"), QStringLiteral("S")}, {QStringLiteral("Não"), QStringLiteral("N")}};
}

QLabel* placeWithCaption(QGridLayout* grid, const QString& caption, QWidget* control, int row, int column, int span)
{
    // With no caption no label is added and null is returned, and grid row 2*row stays empty.
    // Example: page row 3 puts the label at grid row 6 and the control at grid row 7.
    QLabel* label = nullptr;
    if (!caption.isEmpty()) {
        label = new QLabel(caption);
        label->setBuddy(control);
        // Bottom alignment keeps the label against its control when the label's grid row is taller
        // than the label.
        grid->addWidget(label, 2 * row, column, 1, span, Qt::AlignBottom);
    }
    grid->addWidget(control, 2 * row + 1, column, 1, span);
    return label;
}

QHash<QString, QWidget*> buildPage(QGridLayout* grid, Dataset* dataset, const QList<PageField>& fields)
{
    // A column listed twice has both controls placed, but the returned hash keeps only the last
    // one.
    QHash<QString, QWidget*> controls;
    for (const PageField& f : fields) {
        QWidget* control = nullptr;
        QString caption = f.caption;
        switch (f.kind) {
        case PageField::Edit:
        case PageField::Display:
        case PageField::Date: {
            // Date and Display share the edit path: Date gets the date edit, Display a plain edit
            // set display-only, and the mask and case apply to all three. Names are the prefix
            // plus the column as given, so column nome gives "edtnome".
            DbEdit* edit = f.kind == PageField::Date ? new DbDateEdit : new DbEdit;
            edit->setObjectName("edt" + f.field);
            edit->setCharCase(f.charCase);
            if (!f.mask.isEmpty())
                edit->setInputMask(f.mask);
            edit->setDisplayOnly(f.kind == PageField::Display);
            edit->bind(dataset, f.field);
            control = edit;
            break;
        }
        case PageField::Memo: {
            auto* memo = new DbMemo;
            memo->setObjectName("mem" + f.field);
            // The memo also carries its caption as its accessible name, besides the buddy label
            // placed below.
            memo->setAccessibleName(f.caption);
            memo->setMinimumHeight(54);
            memo->bind(dataset, f.field);
            control = memo;
            break;
        }
        case PageField::Radio: {
            // The group gets the caption as its title, all the items, and the item count as its
            // third argument.
            auto* group = new DbRadioGroup(f.caption, f.items, int(f.items.size()));
            group->setObjectName("rg" + f.field);
            group->bind(dataset, f.field);
            control = group;
            caption.clear();  // the group carries its own title
            break;
        }
        }
        // A width of 0 or less leaves the control's own minimum width.
        if (f.width > 0)
            control->setMinimumWidth(f.width);
        placeWithCaption(grid, caption, control, f.row, f.column, f.span);
        controls.insert(f.field, control);
    }
    return controls;
}

QList<QPushButton*> addBarButtons(QWidget* bar, QHBoxLayout* layout, const QList<BarButton>& buttons)
{
    // Stretch entries are not returned, so the indices count buttons only: the seven entries of
    // kRecordBar give six buttons.
    QList<QPushButton*> made;
    for (const BarButton& b : buttons) {
        if (!b.name) {
            layout->addStretch(1);
            continue;
        }
        auto* button = new QPushButton(QString::fromUtf8(b.caption), bar);
        button->setObjectName(QString::fromLatin1(b.name));
        // Not auto-default, so Enter does not press a bar button that has the focus, and the form
        // can handle Enter itself.
        button->setAutoDefault(false);
        layout->addWidget(button);
        made << button;
    }
    return made;
}

namespace {

const char* const kInvalid = "registryInvalid";

}  // namespace

void markInvalid(QWidget* field)
{
    if (!field)
        return;
    // isMarkedInvalid and clearInvalid test the property; the style sheet only paints.
    field->setProperty(kInvalid, true);
    // A style sheet, not the palette: the form repaints every edit's palette on each focus change.
    field->setStyleSheet(QStringLiteral("background-color: red;"));
    // The textEdited hook is connected once per edit, recorded by a second property, so marking
    // the edit again does not stack connections. textEdited fires on the user's typing but not on
    // setText, so a value filled in by code keeps the mark. Widgets other than line edits stay red
    // until clearInvalid is called.
    if (auto* edit = qobject_cast<QLineEdit*>(field); edit && !edit->property("registryInvalidHooked").toBool()) {
        edit->setProperty("registryInvalidHooked", true);
        QObject::connect(edit, &QLineEdit::textEdited, edit, [edit] { clearInvalid(edit); });
    }
}

void clearInvalid(QWidget* field)
{
    // An unmarked field keeps its style sheet. A marked one loses its whole style sheet, not only
    // the red.
    if (!isMarkedInvalid(field))
        return;
    field->setProperty(kInvalid, false);
    field->setStyleSheet({});
}

bool isMarkedInvalid(const QWidget* field)
{
    return field && field->property(kInvalid).toBool();
}

namespace {

class RereadOnClick : public QObject {
public:
    // The filter is parented to the combo, so it is freed with it. list_ is a QPointer, so a
    // dataset deleted meanwhile is skipped.
    RereadOnClick(QComboBox* combo, Dataset* list)
        : QObject(combo)
        , list_(list)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* combo = static_cast<QComboBox*>(watched);
        // When an enabled combo is pressed, the list is refreshed if open or opened if closed,
        // before the combo shows its popup. Returning false lets the combo handle the press as
        // usual.
        if (event->type() == QEvent::MouseButtonPress && combo->isEnabled() && list_)
            list_->isActive() ? list_->refresh() : list_->open();
        return false;
    }

private:
    QPointer<Dataset> list_;
};

}  // namespace

void rereadOnClick(QComboBox* combo, Dataset* list)
{
    combo->installEventFilter(new RereadOnClick(combo, list));
}

QString currentBranch()
{
    // Only the digits of the session's branch code are kept.
    return SomenteNumeros(Session::CodFilialAtual);
}

bool documentGiven(const QString& typed)
{
    // Example: "000.000.000-00" keeps only zeros and "..-" keeps nothing, so both give false; any
    // digit from 1 to 9 gives true.
    static const QRegularExpression nonZero(QStringLiteral("[1-9]"));
    return SomenteNumeros(typed).contains(nonZero);
}

std::optional<bool> anyRow(Dataset* scratch, const QStringList& sql)
{
    // The dataset is closed first, so the new statement is set on a closed dataset whatever the
    // screen left open.
    scratch->close();
    scratch->setSql(sql);
    if (!scratch->open())
        return std::nullopt;
    // On success the dataset is closed again and only the answer is kept; after a refused open it
    // is not closed here.
    const bool found = !scratch->isEmpty();
    scratch->close();
    return found;
}

namespace {

QDate& fixedToday()
{
    // A static local, so every caller shares the same day. A default QDate is invalid, so the
    // clock is used until setToday gives a valid day.
    static QDate day;
    return day;
}

}  // namespace

QDate today() { return fixedToday().isValid() ? fixedToday() : QDate::currentDate(); }

void setToday(const QDate& day) { fixedToday() = day; }

int wholeYears(const QDate& born, const QDate& day)
{
    if (!born.isValid() || !day.isValid())
        return 0;
    // The arguments are swapped so the same count runs forwards.
    if (born > day)
        return wholeYears(day, born);
    int years = day.year() - born.year();
    // Month and day compared as a pair: 29/02 is not reached on 28/02 of a common year.
    if (day.month() < born.month() || (day.month() == born.month() && day.day() < born.day()))
        --years;
    // Example: years 30 apart, with the birthday one day later in the same month, gives 29.
    return years;
}

QString shownDate(const QVariant& value)
{
    // A null value shows nothing.
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime)
        return formatDate(value.toDate());
    const QString text = value.toString();
    // Text is cut to its first 10 characters, so an ISO date with a time part still shows as its
    // date. Text that is not an ISO date is returned whole.
    const QDate iso = QDate::fromString(text.left(10), Qt::ISODate);
    return iso.isValid() ? formatDate(iso) : text;
}

QTabWidget* addPageControl(QWidget* panel)
{
    // The panel must not have a layout yet, since a new one is set on it here; the tab widget
    // fills it with 4-pixel margins.
    auto* pages = new QTabWidget(panel);
    pages->setObjectName(QStringLiteral("PageControl1"));
    auto* content = new QVBoxLayout(panel);
    content->setContentsMargins(4, 4, 4, 4);
    content->addWidget(pages);
    return pages;
}

QWidget* addPage(QTabWidget* pages, const char* name, const QString& caption)
{
    // The page is made without a parent; addTab gives the tab widget ownership.
    auto* page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    pages->addTab(page, caption);
    return page;
}
