// Bound edits: following the current row, writing the edit buffer, case, length, numbers, dates.

#include "db/SqlHelpers.h"
#include "support/ScriptedMessages.h"
#include "ui/DbWidgets.h"
#include "widgets_fixture.h"

#include <QCalendarWidget>
#include <QVBoxLayout>

namespace {

// Types any text, accented letters included, one key a character.
void typeKeys(QWidget* w, const QString& text)
{
    // The key code is the character's upper-case code point and the event text is the character
    // itself, so an accented letter arrives as its own text.
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
}

// WidgetEdit only reuses the scratch fixture; each test builds its own Form.
class WidgetEdit : public ScratchSuite {};

// A window with the edits under test and a second control to leave them for.
struct Form {
    QWidget window;
    // This second edit takes the focus when a test leaves a bound field.
    QLineEdit* other;

    template <class T>
    T* add(Dataset* ds, const QString& field)
    {
        // The window owns the widget. The layout made in the constructor has to exist before the
        // widget is added.
        auto* w = new T(&window);
        window.layout()->addWidget(w);
        w->bind(ds, field);
        return w;
    }

    Form()
    {
        new QVBoxLayout(&window);
        other = new QLineEdit(&window);
        window.layout()->addWidget(other);
    }

    // Leaves the field the way Tab would, and lets the exit checks run.
    void leaveFor(QWidget* to)
    {
        // Two rounds of events are processed, so anything queued while the first round is handled
        // also runs before the test looks.
        to->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        QApplication::processEvents();
    }
};

TEST_F(WidgetEdit, FollowsTheCurrentRowWritesTheBufferAndPosts)
{
    auto ds = openScratch();
    Form form;
    auto* nome = form.add<DbEdit>(ds.get(), "nome");
    ScratchSuite::showActive(form.window);
    EXPECT_EQ(nome->text(), "ANA");
    ds->moveTo(2);
    EXPECT_EQ(nome->text(), "CAIO");
    ds->next();
    EXPECT_EQ(nome->text(), "DORA");

    // Browsing: typing changes nothing.
    EXPECT_TRUE(nome->isReadOnly());
    // The edit is read-only while browsing, so the typed key neither changes the text nor starts
    // an edit.
    QTest::keyClicks(nome, "X");
    EXPECT_EQ(nome->text(), "DORA");
    EXPECT_EQ(ds->state(), Dataset::Browse);

    ASSERT_TRUE(ds->edit());
    EXPECT_FALSE(nome->isReadOnly());
    nome->selectAll();
    // Typing over the selection writes the edit buffer only; the table keeps the old name until
    // post.
    QTest::keyClicks(nome, "DORALICE");
    EXPECT_EQ(ds->value("nome").toString(), "DORALICE");
    EXPECT_EQ(stored("nome", 4).toString(), "DORA");
    ASSERT_TRUE(ds->post());
    EXPECT_EQ(stored("nome", 4).toString(), "DORALICE");
    EXPECT_TRUE(nome->isReadOnly());

    // A value set by the screen shows at once; a cancelled edit shows the old value again.
    ds->edit();
    ds->setValue("nome", "OUTRA");
    EXPECT_EQ(nome->text(), "OUTRA");
    ds->cancel();
    EXPECT_EQ(nome->text(), "DORALICE");

    // An appended row shows empty; closing empties the edit and refuses input.
    ds->append();
    EXPECT_EQ(nome->text(), "");
    // Append leaves the edit writable, so typing goes straight into the new row.
    QTest::keyClicks(nome, "NOVA");
    ASSERT_TRUE(ds->post());
    EXPECT_EQ(db().scalar("select count(*) from scratch where nome = 'NOVA'").toInt(), 1);
    ds->close();
    EXPECT_EQ(nome->text(), "");
    EXPECT_TRUE(nome->isReadOnly());
}

TEST_F(WidgetEdit, EditOnTypePutsTheRowIntoEditingAndDisplayOnlyNeverTakesInput)
{
    auto ds = openScratch();
    Form form;
    auto* nome = form.add<DbEdit>(ds.get(), "nome");
    auto* email = form.add<DbEdit>(ds.get(), "email");
    // editOnType makes the edit writable during Browse, and the first keystroke puts the dataset
    // into Edit.
    nome->setEditOnType(true);
    email->setDisplayOnly(true);
    EXPECT_FALSE(nome->isReadOnly());
    EXPECT_TRUE(email->isReadOnly());

    // The cursor sits after "ANA", so the typed letters are appended to the name.
    nome->setCursorPosition(3);
    QTest::keyClicks(nome, "LU");
    EXPECT_EQ(ds->state(), Dataset::Edit);
    EXPECT_EQ(ds->value("nome").toString(), "ANALU");
    EXPECT_TRUE(email->isReadOnly()) << "display-only stays read-only while editing";
    ASSERT_TRUE(ds->post());
    EXPECT_EQ(stored("nome", 1).toString(), "ANALU");
}

TEST_F(WidgetEdit, MaximumLengthComesFromTheColumnOrTheScreensLimit)
{
    auto ds = openScratch();
    Form form;
    auto* nome = form.add<DbEdit>(ds.get(), "nome");    // varchar(20)
    auto* email = form.add<DbEdit>(ds.get(), "email");  // varchar(40)
    auto* qtd = form.add<DbEdit>(ds.get(), "qtd");      // int: no text length
    EXPECT_EQ(nome->maxLength(), 20);
    EXPECT_EQ(email->maxLength(), 40);
    // 32767 is QLineEdit's default maxLength, so an int column sets no limit of its own.
    EXPECT_EQ(qtd->maxLength(), 32767);

    // limitLength can only lower the length taken from the column, never raise it.
    email->limitLength(14);
    EXPECT_EQ(email->maxLength(), 14);
    nome->limitLength(50);  // a limit above the column's changes nothing
    EXPECT_EQ(nome->maxLength(), 20);

    ds->edit();
    nome->clear();
    QTest::keyClicks(nome, QString(25, 'Z'));
    // Of the 25 characters typed, the edit keeps the first 20.
    EXPECT_EQ(ds->value("nome").toString(), QString(20, 'Z'));
}

TEST_F(WidgetEdit, CharCaseConvertsAsTypedAndKeepsTheCursor)
{
    auto ds = openScratch();
    Form form;
    auto* nome = form.add<DbEdit>(ds.get(), "nome");
    auto* email = form.add<DbEdit>(ds.get(), "email");
    nome->setCharCase(DbEdit::CharCase::Upper);
    email->setCharCase(DbEdit::CharCase::Lower);
    ds->moveTo(1);
    ds->edit();

    nome->clear();
    // typeKeys is used here so that the accented letters arrive as typed text.
    typeKeys(nome, "joão da");
    EXPECT_EQ(nome->text(), "JOÃO DA");
    nome->setCursorPosition(4);
    typeKeys(nome, "zé");
    // Inserting at position 4 puts "ZÉ" before " DA". The cursor ends at 6, right after the
    // inserted letters; the case conversion does not move it to the end.
    EXPECT_EQ(nome->text(), "JOÃOZÉ DA");
    EXPECT_EQ(nome->cursorPosition(), 6);
    EXPECT_EQ(ds->value("nome").toString(), "JOÃOZÉ DA");

    QTest::keyClicks(email, "Beto@Mail.COM");
    EXPECT_EQ(ds->value("email").toString(), "beto@mail.com");
    ASSERT_TRUE(ds->post());
    EXPECT_EQ(stored("nome", 2).toString(), "JOÃOZÉ DA");
    EXPECT_EQ(stored("email", 2).toString(), "beto@mail.com");
}

TEST_F(WidgetEdit, NumbersAreReadInTheBrazilianFormAndAnUnreadableOneKeepsTheFocus)
{
    // The messages shown during the test are recorded in messages and read back below.
    ScriptedMessages::Guard messages;
    auto ds = openScratch();
    ds->setFloatFormat(",0.00;-,0.00");
    Form form;
    auto* valor = form.add<DbEdit>(ds.get(), "valor");
    auto* qtd = form.add<DbEdit>(ds.get(), "qtd");
    ScratchSuite::showActive(form.window);
    EXPECT_EQ(valor->text(), "1.234,50");
    EXPECT_EQ(qtd->text(), "3");
    EXPECT_TRUE(valor->alignment() & Qt::AlignRight);
    ds->next();
    EXPECT_EQ(valor->text(), "-7,25");

    ds->edit();
    // written is the value expected in the buffer after leaving, and shownAfter is the reformatted
    // text.
    struct Case {
        QLineEdit* edit;
        QString typed;
        QVariant written;  // invalid: unreadable
        QString shownAfter;
    };
    // "1234,5" is read as 1234.5 and reformatted as "1.234,50". In the int column "1.000" is read
    // with the dot as a thousands separator, giving 1000, shown without grouping.
    const Case cases[] = {
        {valor, "2.345,67", 2345.67, "2.345,67"},
        {valor, "-10", -10.0, "-10,00"},
        {valor, "1234,5", 1234.5, "1.234,50"},
        {valor, "", QVariant(), ""},
        {qtd, "1.000", 1000LL, "1000"},
        {qtd, "12x", QVariant(), ""},
        {qtd, "12,5", QVariant(), ""},  // a whole-number column takes no fraction
        {valor, "1,2,3", QVariant(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.typed));
        messages->clear();
        c.edit->setFocus();
        QApplication::processEvents();
        c.edit->selectAll();
        // Delete on the selection clears the field before the new text is typed.
        QTest::keyClick(c.edit, Qt::Key_Delete);
        QTest::keyClicks(c.edit, c.typed);
        // Empty text counts as readable, and its expected value is the empty QVariant.
        const bool readable = c.written.isValid() || c.typed.isEmpty();
        if (!readable)
            messages->expectErrors();
        form.leaveFor(form.other);
        if (readable) {
            EXPECT_TRUE(messages->shown().isEmpty()) << qPrintable(messages->lastText());
            EXPECT_EQ(ds->value(c.edit == valor ? "valor" : "qtd"), c.written);
            EXPECT_EQ(c.edit->text(), c.shownAfter);
            EXPECT_TRUE(form.other->hasFocus());
        } else {
            ASSERT_EQ(messages->shown().size(), 1);
            EXPECT_EQ(messages->lastText(), conversionErrorMessage(c.typed, false));
            EXPECT_EQ(messages->last()->icon, Messages::Icon::Error);
            // A refused value keeps the focus in the field, and the error is shown exactly once.
            EXPECT_TRUE(c.edit->hasFocus()) << "the focus goes back to the field";
            EXPECT_EQ(c.edit->text(), c.typed) << "what was typed stays for correcting";
            // Corrected (emptied), the field lets the user go.
            c.edit->selectAll();
            QTest::keyClick(c.edit, Qt::Key_Delete);
            form.leaveFor(form.other);
            EXPECT_EQ(messages->shown().size(), 1);
            EXPECT_TRUE(form.other->hasFocus());
        }
    }
    // valor was last emptied by the loop, so the row posts 7 in qtd and NULL in valor.
    qtd->setFocus();
    QTest::keyClicks(qtd, "7");
    form.leaveFor(form.other);
    ASSERT_TRUE(ds->post());
    EXPECT_EQ(stored("qtd", 2).toInt(), 7);
    EXPECT_TRUE(stored("valor", 2).isNull());
}

// A save pressed while a field still holds unreadable text (F5 without leaving it) writes nothing:
// the last readable value ("12" of "12x") must not reach the table.
TEST_F(WidgetEdit, PostIsRefusedWhileAFieldHoldsUnreadableText)
{
    ScriptedMessages::Guard messages;
    auto ds = openScratch();
    Form form;
    auto* qtd = form.add<DbEdit>(ds.get(), "qtd");
    ScratchSuite::showActive(form.window);
    ds->edit();
    qtd->setFocus();
    QApplication::processEvents();
    qtd->selectAll();
    QTest::keyClick(qtd, Qt::Key_Delete);
    QTest::keyClicks(qtd, "12x");
    // Post is refused while qtd holds "12x": the state stays Edit and the table keeps 3. After
    // Backspace leaves "12", the same post writes 12.
    messages->expectErrors();
    EXPECT_FALSE(ds->post());
    EXPECT_EQ(ds->state(), Dataset::Edit);
    EXPECT_EQ(messages->lastText(), conversionErrorMessage("12x", false));
    EXPECT_EQ(stored("qtd", 1).toInt(), 3);
    QTest::keyClick(qtd, Qt::Key_Backspace);
    EXPECT_TRUE(ds->post());
    EXPECT_EQ(stored("qtd", 1).toInt(), 12);
}

TEST_F(WidgetEdit, DateEditShowsNullAsEmptyAndWritesDates)
{
    ScriptedMessages::Guard messages;
    auto ds = openScratch();
    Form form;
    auto* nascimento = form.add<DbDateEdit>(ds.get(), "nascimento");
    ScratchSuite::showActive(form.window);
    EXPECT_EQ(nascimento->text(), "01/02/1980");
    ds->next();
    // text() drops the mask's blanks and leaves "//", while displayText shows the placeholders.
    EXPECT_EQ(nascimento->text(), "//") << "the empty mask";
    EXPECT_EQ(nascimento->displayText(), "__/__/____");

    ds->edit();
    nascimento->setFocus();
    // Starting at the beginning lets the digits fill the mask left to right, so "05032024" becomes
    // 5 March 2024 in the buffer at once.
    nascimento->home(false);
    QTest::keyClicks(nascimento, "05032024");
    EXPECT_EQ(nascimento->text(), "05/03/2024");
    EXPECT_EQ(ds->value("nascimento").toDate(), QDate(2024, 3, 5));
    form.leaveFor(form.other);
    EXPECT_TRUE(messages->shown().isEmpty());
    ASSERT_TRUE(ds->post());
    EXPECT_EQ(stored("nascimento", 2).toDate(), QDate(2024, 3, 5));

    // An impossible date is refused on leaving.
    ds->edit();
    nascimento->setFocus();
    nascimento->home(false);
    QTest::keyClicks(nascimento, "31022024");
    messages->expectErrors();
    form.leaveFor(form.other);
    ASSERT_EQ(messages->shown().size(), 1);
    // The message quotes the masked text, and the second argument is true for a date.
    EXPECT_EQ(messages->lastText(), conversionErrorMessage("31/02/2024", true));
    EXPECT_TRUE(nascimento->hasFocus());

    // Emptied: NULL.
    nascimento->selectAll();
    // An emptied date writes NULL without showing a new message.
    QTest::keyClick(nascimento, Qt::Key_Delete);
    form.leaveFor(form.other);
    EXPECT_EQ(messages->shown().size(), 1);
    EXPECT_TRUE(ds->value("nascimento").isNull());
    ASSERT_TRUE(ds->post());
    EXPECT_TRUE(stored("nascimento", 2).isNull());

    // The calendar writes the picked date; while browsing it does not open.
    nascimento->showCalendar();
    // While browsing, the calendar either does not exist yet or stays hidden.
    EXPECT_TRUE(nascimento->calendar() == nullptr || !nascimento->calendar()->isVisible());
    ds->edit();
    nascimento->showCalendar();
    ASSERT_NE(nascimento->calendar(), nullptr);
    EXPECT_TRUE(nascimento->calendar()->isVisible());
    // Picking a date writes it to the field, shows it in the mask and closes the calendar.
    Q_EMIT nascimento->calendar()->clicked(QDate(2023, 12, 25));
    EXPECT_FALSE(nascimento->calendar()->isVisible());
    EXPECT_EQ(nascimento->text(), "25/12/2023");
    EXPECT_EQ(ds->value("nascimento").toDate(), QDate(2023, 12, 25));
}

}  // namespace
