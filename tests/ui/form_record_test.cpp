// The record form every screen is built on: Enter as Tab, the yellow field, closing, the
// program-wide settings it makes, and the search-dialog base.

#include "db/Dataset.h"
#include "support/ScreenDriver.h"
#include "support/TestDatabase.h"
#include "ui/FormUtils.h"
#include "ui/PrintValues.h"
#include "ui/RecordForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// A record form holding one field of each kind a screen has, in tab order, then a grid that
// keeps Enter for itself and a button.
class FieldsForm : public TfrmModelo {
public:
    // Counted by the lambda connected to the button below; the Enter test reads it to prove that
    // Return on a button presses it once instead of moving on.
    int okClicks = 0;

    // Each widget goes into Panel2 through one vertical layout in the order added, which the Enter
    // test takes as the tab order; each gets an object name because the tests and wronglyPainted
    // find widgets by name.
    FieldsForm()
    {
        auto* layout = new QVBoxLayout(Panel2);
        auto add = [&](QWidget* w, const char* name) {
            w->setObjectName(QString::fromLatin1(name));
            layout->addWidget(w);
        };
        add(new QLineEdit, "edtCodigo");
        add(new QLineEdit, "edtNome");
        add(new QDateEdit, "dtData");
        auto* combo = new QComboBox;
        combo->setEditable(true);
        add(combo, "cbxTipo");
        add(new QPlainTextEdit, "mmoObs");
        auto* grid = new QTableWidget(2, 2);
        add(grid, "grdLista");
        // Marks the grid as keeping Enter for itself, so the Enter test expects focus to stay on
        // it.
        keepEnter(grid);
        auto* ok = new QPushButton("OK");
        add(ok, "btnOk");
        connect(ok, &QPushButton::clicked, this, [this] { ++okClicks; });
        resize(400, 500);
    }
};

// The five edits under the yellow-field rule, in tab order; the grid and the button are left out,
// so wronglyPainted never checks them.
const QStringList kFields{"edtCodigo", "edtNome", "dtData", "cbxTipo", "mmoObs"};

// The fields painted other than the rule wants: the focused one (or none) yellow, the rest white.
QStringList wronglyPainted(QWidget* form, const QString& focused)
{
    // Names are gathered rather than a single flag so a failing check shows which fields are off;
    // an empty list means all match. With focused "dtData" and edtNome still yellow, the result is
    // {"edtNome"}.
    QStringList wrong;
    for (const QString& name : kFields) {
        // An empty focused name matches no field, so all five must be white, which is what the
        // button case needs.
        const QColor want = name == focused ? QColor(Qt::yellow) : QColor(Qt::white);
        // QPalette::Base is the background role of an edit, the colour the rule paints.
        if (form->findChild<QWidget*>(name)->palette().color(QPalette::Base) != want)
            wrong << name;
    }
    return wrong;
}

// Gives an empty name when nothing has focus, so a check fails with readable text rather than
// dereferencing null.
QString focusedName(const ScreenDriver& d) { return d.focused() ? d.focused()->objectName() : QString(); }

}  // namespace

TEST(RecordForm, EnterMovesOnExceptInMemosGridsThatKeepItAndButtons)
{
    auto* form = new FieldsForm;
    ScreenDriver d(form);
    d.show();

    d.type("edtCodigo", "12");
    // Each Return must move focus one step along the tab order, starting from the field typed
    // into.
    for (const char* next : {"edtNome", "dtData", "cbxTipo", "mmoObs"}) {
        d.key(Qt::Key_Return);
        EXPECT_EQ(focusedName(d), next);
    }
    // Moving on must leave the text of the field it leaves untouched.
    EXPECT_EQ(d.find<QLineEdit>("edtCodigo")->text(), "12");

    d.key(Qt::Key_Return);  // a new line in the memo
    EXPECT_EQ(focusedName(d), "mmoObs");
    EXPECT_EQ(d.find<QPlainTextEdit>("mmoObs")->toPlainText(), "\n");

    d.focus("grdLista");
    // The keypad Enter here and Return elsewhere cover both keys.
    d.key(Qt::Key_Enter);
    EXPECT_EQ(focusedName(d), "grdLista");

    d.focus("btnOk");
    // On a button, Return clicks it once and focus stays there.
    d.key(Qt::Key_Return);
    EXPECT_EQ(form->okClicks, 1);
    EXPECT_EQ(focusedName(d), "btnOk");
    form->close();
}

TEST(RecordForm, TheFocusedEditIsYellowAndTheOthersWhite)
{
    auto* form = new FieldsForm;
    ScreenDriver d(form);
    d.show();

    // Focus is set directly on each field in turn and all five are checked after each move, so a
    // field left yellow from before is caught.
    for (const QString& name : kFields) {
        d.focus(name);
        EXPECT_EQ(wronglyPainted(form, name), QStringList()) << "focus on " << name.toStdString();
    }
    d.focus("edtCodigo");
    // Focus moved by Enter, not by the driver, must repaint too.
    d.key(Qt::Key_Return);
    EXPECT_EQ(wronglyPainted(form, "edtNome"), QStringList()) << "after Enter";

    d.focus("btnOk");
    EXPECT_EQ(wronglyPainted(form, QString()), QStringList()) << "focus on a button";
    form->close();
}

TEST(RecordForm, NeitherEscNorTheWindowManagerClosesItButItsOwnCloseDoes)
{
    auto* form = new FieldsForm;
    QPointer<QWidget> alive = form;
    ScreenDriver d(form);
    d.show();
    // The form asks for no close box in its title bar.
    EXPECT_FALSE(form->windowFlags() & Qt::WindowCloseButtonHint);

    d.focus("edtNome");
    d.key(Qt::Key_Escape);
    QCloseEvent fromWindowManager;  // the close box, or Alt+F4
    // The close request goes to the QWindow, the way a window manager's close box or Alt+F4
    // arrives, not to the widget.
    QApplication::sendEvent(form->windowHandle(), &fromWindowManager);
    settle();
    // The QPointer turns null once the form is destroyed, so its still being set shows that
    // neither Esc nor the close request freed it.
    ASSERT_TRUE(alive);
    EXPECT_TRUE(form->isVisible());

    form->close();
    settle();
    // The form's own close both closes and frees it, so the same pointer is null after settle().
    EXPECT_FALSE(alive) << "a closed record form is freed";
}

TEST(RecordForm, ClosingClosesTheWindowsOpenDatasetsWhicheverWayItCloses)
{
    TestDatabase db(false);
    const std::pair<const char*, std::function<void(TfrmModelo*)>> ways[] = {
        {"close", [](TfrmModelo* f) { f->close(); }},
        {"accept", [](TfrmModelo* f) { f->accept(); }},
        {"reject", [](TfrmModelo* f) { f->reject(); }},
    };
    // Each way gets a new form with three datasets: one owned by the form, one owned by the grid
    // inside it, and one never opened.
    for (const auto& [way, closeIt] : ways) {
        auto* form = new FieldsForm;
        auto* own = new Dataset(form);
        // Owned by a child widget, so the closing must reach datasets below the form's direct
        // children.
        auto* nested = new Dataset(form->findChild<QWidget*>("grdLista"));
        auto* never = new Dataset(form);  // never opened: closing the window leaves it be
        own->setSql("select 1 as n");
        nested->setSql("select 2 as n");
        ASSERT_TRUE(own->open() && nested->open());
        int closes = 0;
        // Each connection adds one only if its dataset is inactive when afterClose fires.
        for (Dataset* ds : {own, nested, never})
            QObject::connect(ds, &Dataset::afterClose, [&closes, ds] { closes += !ds->isActive(); });

        ScreenDriver d(form);
        d.show();
        closeIt(form);
        // Own and nested give 2; a never-opened dataset that also emitted afterClose would be
        // inactive and make it 3.
        EXPECT_EQ(closes, 2) << way;
        settle();
    }
}

TEST(RecordForm, SetsHintsDatesAndSeparatorsForTheWholeProgram)
{
    // The locale and separators are reset first, so the values checked can only come from building
    // the form.
    QLocale::setDefault(QLocale::c());
    SeparadorTraco96.clear();
    SeparadorIgual96.clear();
    SeparadorTraco136.clear();

    // Building and closing a bare form is enough to set them.
    auto* form = new TfrmModelo;
    form->close();
    settle();

    EXPECT_EQ(QLocale().dateFormat(QLocale::ShortFormat), "dd/MM/yyyy");
    // Short dates show day and month zero-padded to two digits and a four-digit year, separated by
    // slashes.
    EXPECT_EQ(QLocale().toString(QDate(2024, 3, 5), QLocale::ShortFormat), "05/03/2024");
    // 96 dashes, 96 equals signs and 136 dashes.
    EXPECT_EQ(SeparadorTraco96, QString(96, '-'));
    EXPECT_EQ(SeparadorIgual96, QString(96, '='));
    EXPECT_EQ(SeparadorTraco136, QString(136, '-'));

    EXPECT_EQ(QToolTip::palette().color(QPalette::ToolTipBase), QColor(Qt::yellow));
    // This style hint is in milliseconds.
    EXPECT_EQ(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 100);
    QLineEdit edit;
    edit.setToolTip("CÓDIGO");
    QHelpEvent hint(QEvent::ToolTip, QPoint(1, 1), QPoint(1, 1));
    // A plain edit outside any form ends up with a 7000 ms duration once a tooltip event reaches
    // it, so the setting reaches widgets beyond the form.
    QApplication::sendEvent(&edit, &hint);
    QToolTip::hideText();
    EXPECT_EQ(edit.toolTipDuration(), 7000);
}

TEST(RecordForm, MoneyFieldsOfEveryDatasetOfTheWindowShowTwoDecimalsWithThousands)
{
    TestDatabase db(false);
    // The two values exercise a negative sign, thousands grouping and more than two decimals.
    db.exec("create table tb (id int primary key, valor decimal(12,2))");
    db.exec("insert into tb values (1, -1234.5), (2, 1234567.891)");

    QWidget window;
    auto* top = new Dataset(&window);
    // This dataset is owned by an inner widget, so FormataCamposValor must search below the
    // window's direct children.
    auto* nested = new Dataset(new QWidget(&window));
    for (Dataset* ds : {top, nested}) {
        ds->setSql("select valor from tb order by id");
        ASSERT_TRUE(ds->open());
    }
    FormataCamposValor(&window);
    for (Dataset* ds : {top, nested}) {
        // -1234.5 shows as "-1.234,50": dots group thousands and a comma separates two decimals;
        // 1234567.891 likewise becomes "1.234.567,89".
        EXPECT_EQ(ds->displayText(0, 0), "-1.234,50");
        EXPECT_EQ(ds->displayText(1, 0), "1.234.567,89");
    }
}

TEST(SearchDialogBase, UpperCaseSearchEditAndSairClosesByButtonOrEsc)
{
    // Runs once closing by Esc and once by clicking Sair.
    for (const bool byKey : {true, false}) {
        // Captured outside because driveModal's second function runs while the dialog is open, and
        // the checks on these values come after it returns.
        QString title, typed;
        // The first function opens the dialog modally and the second drives it meanwhile.
        driveModal([] { (new TfrmModelo1)->exec(); },
                   [&](ScreenDriver& d) {
                       title = d.screen()->windowTitle();
                       EXPECT_EQ(d.find<QLineEdit>("Edit1")->text(), "EDIT1");
                       EXPECT_EQ(d.find<QPushButton>("btnSair")->text(), "Sair [ESC]");
                       EXPECT_EQ(d.find<QPushButton>("btnSair")->toolTip(), "SAIR [ESC]");
                       // Lower-case input with accents comes back as "ROTA ÇÃO", so accented
                       // letters are upper-cased too.
                       d.type("Edit1", "rota ção");
                       typed = d.find<QLineEdit>("Edit1")->text();
                       if (byKey)
                           d.key(Qt::Key_Escape);
                       else
                           d.click("btnSair");
                       EXPECT_FALSE(d.screen()->isVisible()) << (byKey ? "Esc" : "click");
                   });
        EXPECT_EQ(title, "Buscar Kits");
        EXPECT_EQ(typed, "ROTA ÇÃO");
    }
}
