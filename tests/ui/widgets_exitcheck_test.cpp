// Checks made on leaving a field: once per leaving, the focus sent back on failure, and never
// fired by the focus changes of a message box, another window or the window closing.

#include "support/ScreenDriver.h"
#include "support/ScriptedMessages.h"
#include "ui/DbWidgets.h"
#include "ui/FieldExitCheck.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QMessageBox>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

void pump()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

void activate(QWidget& window)
{
    window.show();
    QApplication::setActiveWindow(&window);
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

// A window with three edits; the first two carry checks that count their runs.
class WidgetExitCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&window);
        for (QLineEdit** e : {&cpf, &nome, &other}) {
            *e = new QLineEdit(&window);
            layout->addWidget(*e);
        }
        cpf->setObjectName("cpf");
        nome->setObjectName("nome");
        button = new QPushButton("Salvar", &window);
        layout->addWidget(button);
        FieldExitCheck::attach(cpf, [this] {
            ++cpfRuns;
            if (cpfValid)
                return true;
            Messages::warning("CPF inválido");
            return false;
        });
        FieldExitCheck::attach(nome, [this] {
            ++nomeRuns;
            if (nomeValid)
                return true;
            Messages::warning("Por favor, informe um nome");
            return false;
        });
        activate(window);
        cpf->setFocus();
        pump();
        ASSERT_TRUE(cpf->hasFocus());
    }

    QWidget window;
    QLineEdit *cpf, *nome, *other;
    QPushButton* button;
    int cpfRuns = 0, nomeRuns = 0;
    bool cpfValid = false, nomeValid = true;
};

TEST_F(WidgetExitCheck, AFailedCheckShowsItsMessageOnceAndPutsTheFocusBack)
{
    ScriptedMessages::Guard messages;
    other->setFocus();
    pump();
    EXPECT_EQ(cpfRuns, 1);
    EXPECT_EQ(messages->texts(), QStringList{"CPF inválido"});
    EXPECT_TRUE(cpf->hasFocus());

    // Tab leaves the field the same way: one more run, one more message.
    QTest::keyClick(cpf, Qt::Key_Tab);
    pump();
    EXPECT_EQ(cpfRuns, 2);
    EXPECT_EQ(messages->shown().size(), 2);
    EXPECT_TRUE(cpf->hasFocus());

    // Valid now: the focus goes where the user sent it, and the next field is not checked on
    // entering it.
    cpfValid = true;
    nome->setFocus();
    pump();
    EXPECT_EQ(cpfRuns, 3);
    EXPECT_EQ(messages->shown().size(), 2);
    EXPECT_TRUE(nome->hasFocus());
    EXPECT_EQ(nomeRuns, 0);
}

TEST_F(WidgetExitCheck, ChecksRunInOrderAndStopAtTheFirstRefusal)
{
    ScriptedMessages::Guard messages;
    QStringList ran;
    FieldExitCheck::attach(cpf, [&] {
        ran << "second";
        return true;
    });
    other->setFocus();
    pump();
    EXPECT_TRUE(ran.isEmpty()) << "the first check refused";
    cpfValid = true;
    other->setFocus();
    pump();
    EXPECT_EQ(ran, QStringList{"second"});
    EXPECT_TRUE(other->hasFocus());
}

// A message service that does to the focus what a real box does: a window of its own takes the
// focus, and when it goes the field's window is active again, its focus on the control the
// user had gone to.
class WindowedMessages : public Messages::Service {
public:
    QStringList shown;

    Messages::Button show(const Messages::Box& box) override
    {
        shown << box.text;
        QWidget* previous = QApplication::activeWindow();
        QDialog dialog;
        auto* ok = new QPushButton("OK", &dialog);
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        ok->setFocus();
        pump();
        dialog.hide();
        if (previous)
            QApplication::setActiveWindow(previous);
        pump();
        return Messages::Button::Ok;
    }

    std::optional<QString> input(const Messages::Input&) override { return std::nullopt; }
};

TEST_F(WidgetExitCheck, TheFocusChangesOfAMessageBoxFireNoOtherCheck)
{
    auto previous = Messages::install(std::make_unique<WindowedMessages>());
    auto& boxes = static_cast<WindowedMessages&>(Messages::service());
    nomeValid = false;  // the field the user went to would complain too, were it checked

    nome->setFocus();
    pump();
    EXPECT_EQ(boxes.shown, QStringList{"CPF inválido"});
    EXPECT_EQ(cpfRuns, 1);
    EXPECT_EQ(nomeRuns, 0);
    EXPECT_TRUE(cpf->hasFocus());
    Messages::install(std::move(previous));
}

TEST_F(WidgetExitCheck, TheRealMessageBoxShowsOnceAndTheFocusComesBack)
{
    auto previous = Messages::install(nullptr);  // the program's own dialogs
    ShowCloser closer([](QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; });
    nomeValid = false;
    nome->setFocus();
    EXPECT_TRUE(QTest::qWaitFor([&] { return closer.count() > 0 && !QApplication::activeModalWidget(); }, 5000));
    pump();
    EXPECT_EQ(closer.count(), 1);
    EXPECT_EQ(cpfRuns, 1);
    EXPECT_EQ(nomeRuns, 0);
    // The offscreen platform does not give the activation back the way a window manager does.
    EXPECT_EQ(window.focusWidget(), cpf);
    activate(window);
    pump();
    EXPECT_TRUE(cpf->hasFocus());
    EXPECT_EQ(cpfRuns, 1);
    EXPECT_EQ(nomeRuns, 0);
    Messages::install(std::move(previous));
}

TEST_F(WidgetExitCheck, NoCheckWhenTheFocusLeavesForAnotherWindowOrTheWindowCloses)
{
    ScriptedMessages::Guard messages;
    QWidget elsewhere;
    auto* edit = new QLineEdit(&elsewhere);
    activate(elsewhere);
    edit->setFocus();
    pump();
    EXPECT_EQ(cpfRuns, 0);

    activate(window);
    pump();
    EXPECT_TRUE(cpf->hasFocus()) << "the window gives the focus back to the field it had";
    EXPECT_EQ(cpfRuns, 0);

    // The screen disables the field (a save ending the editing): the focus moves on unchecked.
    cpf->setEnabled(false);
    pump();
    EXPECT_EQ(cpfRuns, 0);
    cpf->setEnabled(true);
    cpf->setFocus();
    pump();

    window.close();
    pump();
    EXPECT_EQ(cpfRuns, 0);
    EXPECT_TRUE(messages->shown().isEmpty());
}

TEST_F(WidgetExitCheck, AButtonPressedToLeaveIsNotClickedWhenTheCheckFails)
{
    ScriptedMessages::Guard messages;
    QSignalSpy clicked(button, &QPushButton::clicked);
    QTest::mousePress(button, Qt::LeftButton);
    pump();
    QTest::mouseRelease(button, Qt::LeftButton);
    EXPECT_EQ(cpfRuns, 1);
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_FALSE(button->isDown());
    EXPECT_TRUE(cpf->hasFocus());

    cpfValid = true;
    QTest::mousePress(button, Qt::LeftButton);
    pump();
    QTest::mouseRelease(button, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
}

TEST_F(WidgetExitCheck, AFieldMadeOfSeveralControlsIsLeftOnlyWhenTheFocusGoesOutOfIt)
{
    ScriptedMessages::Guard messages;
    auto* sexo = new DbRadioGroup("Sexo:", {{"Masculino", "M"}, {"Feminino", "F"}});
    window.layout()->addWidget(sexo);
    sexo->show();
    int runs = 0;
    FieldExitCheck::attach(sexo, [&] {
        ++runs;
        return sexo->itemIndex() >= 0;
    });
    cpfValid = true;
    sexo->button(0)->setFocus();
    pump();
    sexo->button(1)->setFocus();
    pump();
    EXPECT_EQ(runs, 0) << "moving inside the group is not leaving it";
    other->setFocus();
    pump();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(sexo->button(1)->hasFocus()) << "back to the very control that was left";
}

}  // namespace
