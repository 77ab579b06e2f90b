// Bound choices and displays: check box, radio group, lookup combo, memo, read-only text.

#include "ui/DbWidgets.h"
#include "widgets_fixture.h"

#include <QGridLayout>
#include <QRadioButton>
#include <QSignalSpy>
#include <QVBoxLayout>

namespace {

// Each test gets a fresh window with a vertical layout that collects the widgets added by add().
class WidgetChoice : public ScratchSuite {
protected:
    void SetUp() override
    {
        ScratchSuite::SetUp();
        new QVBoxLayout(&window);
    }

    // The constructor arguments are forwarded, with the window appended as the last argument. The
    // widget then goes into the layout, and the window owns it.
    template <class T, class... Args>
    T* add(Args&&... args)
    {
        auto* w = new T(std::forward<Args>(args)..., &window);
        window.layout()->addWidget(w);
        return w;
    }

    QWidget window;
};

TEST_F(WidgetChoice, CheckBoxStoresItsDeclaredValues)
{
    auto ds = openScratch();
    auto* ativo = add<DbCheckBox>("Ativo:");
    auto* sexo = add<DbCheckBox>("Feminino");
    // "F" checks the box and "M" unchecks it. ativo keeps the defaults, which the rows below show
    // to be "S" and "N".
    sexo->setStoredValues("F", "M");
    ativo->bind(ds.get(), "ativo");
    sexo->bind(ds.get(), "sexo");
    showActive(window);

    // ativo S, N, NULL, N; sexo F, M, X, F
    const bool ativoShown[] = {true, false, false, false};
    const bool sexoShown[] = {true, false, false, true};
    for (int row = 0; row < 4; ++row) {
        ds->moveTo(row);
        EXPECT_EQ(ativo->isChecked(), ativoShown[row]) << row;
        EXPECT_EQ(sexo->isChecked(), sexoShown[row]) << row;
    }

    // Browsing: a click changes nothing.
    ds->moveTo(0);
    // In Browse the click is refused: the box stays checked and the dataset is not put into Edit.
    QTest::mouseClick(ativo, Qt::LeftButton);
    EXPECT_TRUE(ativo->isChecked());
    EXPECT_EQ(ds->state(), Dataset::Browse);

    ds->edit();
    // In Edit, the click unchecks ativo and writes "N". Space toggles sexo from "F" to "M".
    QTest::mouseClick(ativo, Qt::LeftButton);
    QTest::keyClick(sexo, Qt::Key_Space);
    EXPECT_FALSE(ativo->isChecked());
    EXPECT_EQ(ds->value("ativo").toString(), "N");
    EXPECT_EQ(ds->value("sexo").toString(), "M");
    ASSERT_TRUE(ds->post());
    EXPECT_EQ(stored("ativo", 1).toString(), "N");
    EXPECT_EQ(stored("sexo", 1).toString(), "M");

    // A NULL flag checked becomes the checked value.
    ds->moveTo(2);
    ds->edit();
    QTest::mouseClick(ativo, Qt::LeftButton);
    ASSERT_TRUE(ds->post());
    // Row 2 held NULL and showed unchecked, so the click checks the box and writes the checked
    // value "S".
    EXPECT_EQ(stored("ativo", 3).toString(), "S");
}

TEST_F(WidgetChoice, RadioGroupStoresTheCodeOfTheCheckedButton)
{
    auto ds = openScratch();
    // Each item pairs a caption with the code written to the field.
    auto* sexo = add<DbRadioGroup>("Sexo:", QList<DbRadioGroup::Item>{{"Masculino", "M"}, {"Feminino", "F"}}, 1);
    sexo->bind(ds.get(), "sexo");
    showActive(window);
    QSignalSpy chosen(sexo, &DbRadioGroup::itemChosen);

    // Row 0 holds "F", which selects button 1. Row 1 holds "M", which selects button 0. Row 2
    // holds "X", which matches no button.
    EXPECT_EQ(sexo->itemIndex(), 1);
    ds->next();
    EXPECT_EQ(sexo->itemIndex(), 0);
    ds->next();
    EXPECT_EQ(sexo->itemIndex(), -1) << "a code of no button checks none";
    EXPECT_FALSE(sexo->button(0)->isChecked());
    EXPECT_FALSE(sexo->button(1)->isChecked());

    QTest::mouseClick(sexo->button(1), Qt::LeftButton);
    EXPECT_EQ(sexo->itemIndex(), -1) << "browsing refuses the click";
    EXPECT_EQ(chosen.count(), 0);

    ds->edit();
    QTest::mouseClick(sexo->button(1), Qt::LeftButton);
    EXPECT_EQ(sexo->itemIndex(), 1);
    EXPECT_EQ(ds->value("sexo").toString(), "F");
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toInt(), 1);
    // The arrow key moves the choice like a click.
    sexo->button(1)->setFocus();
    // Up from button 1 selects button 0 and writes its code "M", the same way a click would.
    QTest::keyClick(sexo->button(1), Qt::Key_Up);
    EXPECT_EQ(ds->value("sexo").toString(), "M");
    ASSERT_TRUE(ds->post());
    EXPECT_EQ(stored("sexo", 3).toString(), "M");
}

// Without a bound field, the group takes clicks in any state and reports them through itemChosen.
TEST_F(WidgetChoice, RadioGroupWithoutAFieldIsAPlainChoiceLaidOutDownItsColumns)
{
    QList<DbRadioGroup::Item> items;
    // Each caption doubles as its own code, so itemValue returns the caption.
    for (const char* caption : {"Cliente", "CPF", "RG", "Cód. Interno", "IE", "Fantasia", "Telefone", "Endereço"})
        items.append({caption, QString::fromUtf8(caption)});
    auto* filtros = add<DbRadioGroup>("Filtros", items, 3);
    filtros->setItemIndex(0);
    showActive(window);
    QSignalSpy chosen(filtros, &DbRadioGroup::itemChosen);

    // Three a column: "RG" ends the first column, "Cód. Interno" starts the second.
    auto* grid = qobject_cast<QGridLayout*>(filtros->layout());
    ASSERT_NE(grid, nullptr);
    // The buttons fill each column top to bottom, three at a time, so button i sits at row i % 3
    // and column i / 3. Button 7 is therefore at (1, 2).
    int row, column, rowSpan, columnSpan;
    grid->getItemPosition(grid->indexOf(filtros->button(2)), &row, &column, &rowSpan, &columnSpan);
    EXPECT_EQ(std::pair(row, column), std::pair(2, 0));
    grid->getItemPosition(grid->indexOf(filtros->button(3)), &row, &column, &rowSpan, &columnSpan);
    EXPECT_EQ(std::pair(row, column), std::pair(0, 1));
    grid->getItemPosition(grid->indexOf(filtros->button(7)), &row, &column, &rowSpan, &columnSpan);
    EXPECT_EQ(std::pair(row, column), std::pair(1, 2));

    QTest::mouseClick(filtros->button(6), Qt::LeftButton);
    EXPECT_EQ(filtros->itemIndex(), 6);
    EXPECT_EQ(filtros->itemValue().toString(), "Telefone");
    EXPECT_EQ(chosen.count(), 1);
}

TEST_F(WidgetChoice, LookupComboWritesTheKeyAndMovesTheList)
{
    auto ds = openScratch();
    Dataset veiculos;
    veiculos.setSql("select codveiculo, placa, descricao from veiculo order by placa");
    ASSERT_TRUE(veiculos.open());  // << NENHUM >>, AAA1111, BBB2222
    auto* combo = add<DbLookupCombo>();
    // The combo shows placa for each list row and writes that row's codveiculo into the bound
    // field.
    combo->setList(&veiculos, "codveiculo", "placa");
    combo->bind(ds.get(), "codveiculo");
    auto* descricao = add<DbText>();
    // descricao is bound to the list itself, so it shows whichever list row the combo has made
    // current.
    descricao->bind(&veiculos, "descricao");
    showActive(window);

    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->currentText(), "BBB2222");
    EXPECT_EQ(descricao->text(), "KOMBI") << "the list follows the entry shown";
    ds->next();
    EXPECT_EQ(combo->currentText(), "AAA1111");
    EXPECT_EQ(descricao->text(), "FIAT UNO");
    ds->next();
    EXPECT_EQ(combo->currentIndex(), -1) << "NULL shows nothing";
    ds->next();
    EXPECT_EQ(combo->currentText(), "<< NENHUM >>") << "key 0 is an entry like any other";

    // Browsing: keys do not change the choice.
    combo->setFocus();
    // In Browse, Down leaves the choice unchanged and does not start an edit.
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(combo->currentText(), "<< NENHUM >>");
    EXPECT_EQ(ds->state(), Dataset::Browse);

    QSignalSpy chosen(combo, &DbLookupCombo::keyChosen);
    ds->edit();
    // In Edit, Down moves from "<< NENHUM >>" to "AAA1111". It writes key 1, moves the list so
    // descricao changes, and emits keyChosen once.
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(combo->currentText(), "AAA1111");
    EXPECT_EQ(ds->value("codveiculo").toInt(), 1);
    EXPECT_EQ(descricao->text(), "FIAT UNO");
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toInt(), 1);
    ASSERT_TRUE(ds->post());
    EXPECT_EQ(stored("codveiculo", 4).toInt(), 1);

    // The list re-read keeps showing the field's key.
    ASSERT_TRUE(veiculos.refresh());
    EXPECT_EQ(combo->currentText(), "AAA1111");
    veiculos.close();
    EXPECT_EQ(combo->currentIndex(), -1);
    ASSERT_TRUE(veiculos.open());
    EXPECT_EQ(combo->currentText(), "AAA1111");
}

TEST_F(WidgetChoice, LookupComboWithoutAFieldKeepsItsOwnChoice)
{
    Dataset veiculos;
    veiculos.setSql("select codveiculo, placa from veiculo order by placa");
    ASSERT_TRUE(veiculos.open());
    auto* combo = add<DbLookupCombo>();
    combo->setList(&veiculos, "codveiculo", "placa");
    showActive(window);
    // With no field bound, no key is selected until one is chosen.
    EXPECT_TRUE(combo->selectedKey().isNull());

    // selectKey picks an entry by its key. Up then moves to the entry before it, key 1, and emits
    // keyChosen.
    combo->selectKey(2);
    EXPECT_EQ(combo->currentText(), "BBB2222");
    QSignalSpy chosen(combo, &DbLookupCombo::keyChosen);
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Up);
    EXPECT_EQ(combo->selectedKey().toInt(), 1);
    ASSERT_EQ(chosen.count(), 1);
    // Re-reading the list keeps the key the user picked.
    ASSERT_TRUE(veiculos.refresh());
    EXPECT_EQ(combo->selectedKey().toInt(), 1);
}

TEST_F(WidgetChoice, MemoFollowsTheRowAndWritesUpToTheColumnsLength)
{
    auto ds = openScratch();
    auto* obs = add<DbMemo>();
    obs->bind(ds.get(), "obs");  // varchar(30)
    showActive(window);
    // The memo shows the current row's text and stays read-only while browsing.
    EXPECT_EQ(obs->toPlainText(), "primeira");
    EXPECT_TRUE(obs->isReadOnly());
    ds->next();
    EXPECT_EQ(obs->toPlainText(), "");

    ds->edit();
    EXPECT_FALSE(obs->isReadOnly());
    obs->setFocus();
    QTest::keyClicks(obs, "linha um");
    QTest::keyClick(obs, Qt::Key_Return);
    QTest::keyClicks(obs, "linha dois, longa demais");
    // Return adds a newline, which counts as one character. "linha um\n" is 9 characters, so the
    // 30-character column keeps only the first 21 of the second line.
    const QString expected = QString("linha um\nlinha dois, longa demais").left(30);
    EXPECT_EQ(obs->toPlainText(), expected);
    EXPECT_EQ(ds->value("obs").toString(), expected);
    ASSERT_TRUE(ds->post());
    EXPECT_EQ(stored("obs", 2).toString(), expected);
}

TEST_F(WidgetChoice, TextShowsTheDisplayTextOrAFormattedNumber)
{
    auto ds = openScratch();
    auto* valor = add<DbText>();
    auto* nascimento = add<DbText>();
    auto* nome = add<DbText>();
    valor->bind(ds.get(), "valor");
    // A format set after bind still applies to the row already shown: 1234.5 is shown as
    // "1.234,50".
    valor->setFormat("##,##0.00");
    nascimento->bind(ds.get(), "nascimento");
    nome->bind(ds.get(), "nome");
    EXPECT_EQ(valor->text(), "1.234,50");
    // With no format, the date shows the field's own display text.
    EXPECT_EQ(nascimento->text(), "01/02/1980");
    ds->next();
    EXPECT_EQ(valor->text(), "-7,25");
    EXPECT_EQ(nascimento->text(), "");
    ds->edit();
    // The edit buffer reaches the text before any post.
    ds->setValue("nome", "ROBERTO");
    EXPECT_EQ(nome->text(), "ROBERTO");
    ds->close();
    // Closing the dataset empties the text.
    EXPECT_EQ(nome->text(), "");
}

}  // namespace
