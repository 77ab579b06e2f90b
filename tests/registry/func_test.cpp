// The employee registry ("VENDEDOR EXTERNO") and the employee search, driven as a person would.

#include "app/Commands.h"
#include "db/Session.h"
#include "db/SqlHelpers.h"
#include "registry/TfrmprocuraRepre.h"
#include "support/ScreenDriver.h"
#include "support/ScriptedMessages.h"
#include "support/TestDatabase.h"
#include "ui/DbWidgets.h"
#include "ui/RecordPage.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Drives the representatives screen opened by the "OpVendedorExterno" command and, in a plain
// table test, wholeYears, the age count behind lblIdade. The fixture fixes branch 1 and empties
// the employee and vehicle tables; tests then insert employees directly and call open(), which
// builds and shows the screen. The tests act through keys, clicks and typing, then check the
// message boxes, the grid and the rows in cadfunc. TearDown closes the screen if it still exists,
// lets events run, and clears any day fixed with setToday.
const QString kCpfValido = "529.982.247-25";
// The repeated-CPF cases type this CPF as bare digits ("11144477735") and still expect it to match
// the stored formatted value.
const QString kOutroCpfValido = "111.444.777-35";

class Funcionarios : public DatabaseSuite {
protected:
    void SetUp() override
    {
        Session::CodFilialAtual = "1";
        database().exec("delete from cadfunc");
        // Vehicles are emptied too, because the vehicle combo lists cadveiculo rows, and one test
        // seeds its own.
        database().exec("delete from cadveiculo");
    }

    void TearDown() override
    {
        if (screen)
            screen->close();
        settle();
        // Clearing the fixed day keeps a date set in one test out of the next test's age
        // calculations.
        setToday({});
    }

    ScreenDriver& open()
    {
        screen = Commands::find("OpVendedorExterno")->open(nullptr);
        driver.emplace(screen);
        driver->show();
        return *driver;
    }

    // Values go straight into cadfunc with nothing checked, which is why the list test can store
    // CPFs such as "1". The new code is read back as max(codfunc).
    int addEmployee(const QString& nome, const QString& cpf, const QString& ativo = "S", int filial = 1)
    {
        database().exec(QString("insert into cadfunc (nome, cpf, ativo, codfilial) values (%1, %2, %3, %4)")
                            .arg(sqlText(nome), sqlText(cpf), sqlText(ativo))
                            .arg(filial));
        return database().scalar("select max(codfunc) from cadfunc").toInt();
    }

    int employees() { return database().scalar("select count(*) from cadfunc").toInt(); }

    // Opens the list's row on "Detalhes", as a double-click does.
    void openFromList(ScreenDriver& d, int row)
    {
        auto* grid = d.find<QAbstractItemView>("grdListagem");
        // The grid sits on the second tab, so that tab is shown before the grid takes focus.
        d.find<QTabWidget>("PageControl1")->setCurrentIndex(1);
        // Column 1 holds the name; Return on the focused grid then opens the row.
        grid->setCurrentIndex(grid->model()->index(row, 1));
        grid->setFocus();
        d.key(Qt::Key_Return);
    }

    QStringList listedNames(ScreenDriver& d)
    {
        QStringList names;
        // Names are read from column 1 in screen order, so callers check the order as well.
        for (int r = 0; r < d.rowCount("grdListagem"); ++r)
            names << d.cell("grdListagem", r, 1);
        return names;
    }

    ScriptedMessages::Guard messages;
    // Both guards live for the whole test, so boxes and platform calls made from open() through
    // TearDown are captured.
    ScriptedPlatform::Guard platform;
    QPointer<QWidget> screen;
    std::optional<ScreenDriver> driver;
};

}  // namespace

TEST(Idade, WholeYearsAsAPersonCountsThem)
{
    const struct {
        QDate born, day;
        int years;
    } cases[] = {
        {{2005, 1, 15}, {2023, 1, 14}, 17},  // the day before the birthday
        {{2005, 1, 15}, {2023, 1, 15}, 18},  // the birthday
        {{2005, 1, 15}, {2023, 1, 16}, 18},
        {{2005, 12, 31}, {2006, 12, 30}, 0},
        {{2005, 12, 31}, {2006, 12, 31}, 1},
        {{2000, 2, 29}, {2001, 2, 28}, 0},  // born on a leap day: older from 1 March in a common year
        {{2000, 2, 29}, {2001, 3, 1}, 1},
        {{2000, 2, 29}, {2004, 2, 29}, 4},
        {{2023, 1, 15}, {2023, 1, 15}, 0},
        {{2025, 6, 1}, {2023, 6, 1}, 2},  // a birth date after the day counts backwards
    };
    // Each case is checked on its own, and a failure reports both dates in ISO form. For example,
    // born 2005-01-15 and counted on 2023-01-14 gives 17, because the birthday of that year has
    // not come yet.
    for (const auto& c : cases)
        EXPECT_EQ(wholeYears(c.born, c.day), c.years) << qPrintable(c.born.toString(Qt::ISODate)) << " on "
                                                      << qPrintable(c.day.toString(Qt::ISODate));
}

TEST_F(Funcionarios, NewEmployeeStartsWithTheDefaultsAndIsSavedInTheCurrentBranch)
{
    // Vehicle 7 gives the combo one real entry to choose, with dates that the detail labels show.
    database().exec("insert into cadveiculo (codveiculo, placa, descricao, dtvencimentodoc, dtsegurofim)"
                    " values (7, 'KOM1234', 'KOMBI', '2030-05-31', '2030-06-30')");
    ScreenDriver& d = open();
    EXPECT_EQ(screen->windowTitle(), "Cadastro de Representantes");
    EXPECT_FALSE(d.find<QWidget>("tabDetalhes")->isEnabled());

    // Novo enables the details tab, puts focus on the name and starts the vehicle combo at "<<
    // NENHUM >>".
    d.click("btnNovo");
    EXPECT_TRUE(d.find<QWidget>("tabDetalhes")->isEnabled());
    EXPECT_EQ(d.focused(), d.find<QWidget>("edtnome"));
    EXPECT_EQ(d.find<QComboBox>("cbxVeiculo")->currentText(), "<< NENHUM >>");

    d.type("edtnome", "maria das dores");
    // The CPF is typed as bare digits; the query below expects it stored as 529.982.247-25.
    d.type("edtcpf", "52998224725");
    // Thirty on the birthday itself.
    setToday(QDate(2023, 1, 15));
    // The age is computed with the fixed day, so born 15/01/1993 gives 30 on 15/01/2023.
    d.type("edtdtnascimento", "15011993");
    EXPECT_EQ(d.label("lblIdade"), "30");

    // The vehicle chosen shows its details beside the drop-down.
    auto* veiculo = d.find<DbLookupCombo>("cbxVeiculo");
    ASSERT_TRUE(veiculo->choose(veiculo->findText("KOM1234")));
    EXPECT_EQ(d.label("lblDescricao"), "KOMBI");
    // The insurance end date 2030-06-30 shows in dd/MM/yyyy form.
    EXPECT_EQ(d.label("lblVencimentoSeguro"), "30/06/2030");
    // Going back to "<< NENHUM >>" is why codveiculo is stored as 0.
    ASSERT_TRUE(veiculo->choose(veiculo->findText("<< NENHUM >>")));

    d.key(Qt::Key_F5);
    EXPECT_TRUE(messages->texts().isEmpty()) << qPrintable(messages->texts().join(" | "));
    // Everything not typed comes from the new record's defaults: active, takes commission, not
    // Revenda, Motorista or supervisor, sexo M, tipovendedor E, branch 1.
    EXPECT_EQ(database()
                  .scalar("select concat_ws('|', nome, cpf, ativo, recebecomissao, Revenda, Motorista, supervisor,"
                          " sexo, tipovendedor, codveiculo, codfilial, dtnascimento) from cadfunc")
                  .toString(),
        "MARIA DAS DORES|529.982.247-25|S|S|N|N|N|M|E|0|1|1993-01-15");
    EXPECT_EQ(listedNames(d), QStringList {"MARIA DAS DORES"});
    EXPECT_FALSE(d.find<QWidget>("tabDetalhes")->isEnabled()) << "browsing again";
}

TEST_F(Funcionarios, SaveRefusesAShortNameAMissingInvalidOrRepeatedCpf)
{
    addEmployee("JOAO JA CADASTRADO", kOutroCpfValido);
    ScreenDriver& d = open();
    // A four-letter name is refused even when padded with spaces; an empty or all-zero CPF gets
    // the "informar" message, a wrong check digit gets "Inválido", and the CPF of the stored
    // employee gets the repeat message.
    const struct {
        const char* nome;
        const char* cpf;
        const char* message;
        const char* redField;
    } cases[] = {
        {"JOSE", "52998224725", "Por favor, informe um nome", "edtnome"},
        {"   JOSE   ", "52998224725", "Por favor, informe um nome", "edtnome"},
        {"JOSEF", "", "Por favor, informar CPF", "edtcpf"},
        {"JOSEF", "00000000000", "Por favor, informar CPF", "edtcpf"},
        {"JOSEF", "52998224724", "CPF Inválido", nullptr},
        {"JOSEF", "11144477735", "CPF já cadastrado anteriormente", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("%1 / %2").arg(c.nome, c.cpf).toStdString());
        // Each round starts with F1 and ends with F4, and the count check between them proves no
        // refused case was written.
        d.key(Qt::Key_F1);
        // The CPF is typed first, so typing the name moves focus away from it and runs its own
        // check.
        d.type("edtcpf", c.cpf);
        d.type("edtnome", c.nome);
        settle();  // leaving the CPF checked it
        // Clearing drops whatever the CPF check showed, so only the save's messages are compared.
        messages->clear();
        // F5 presses "Salvar" even when the CPF check disabled it: the save checks again.
        d.key(Qt::Key_F5);
        EXPECT_EQ(messages->texts(), QStringList {c.message});
        ASSERT_NE(messages->last(), nullptr);
        EXPECT_EQ(messages->last()->caption, "Atenção");
        EXPECT_EQ(messages->last()->icon, Messages::Icon::Warning);
        // Only the name and missing-CPF cases also mark their field as invalid.
        if (c.redField) {
            EXPECT_TRUE(isMarkedInvalid(d.find<QWidget>(c.redField)));
        }
        EXPECT_EQ(employees(), 1);
        d.key(Qt::Key_F4);
    }

    // Five characters are enough.
    d.key(Qt::Key_F1);
    d.type("edtcpf", "52998224725");
    d.type("edtnome", "JOSEF");
    d.key(Qt::Key_F5);
    // The second employee is written, so five characters pass.
    EXPECT_EQ(employees(), 2);
}

TEST_F(Funcionarios, LeavingTheCpfChecksItAndTheNextChangeEnablesSalvarAgain)
{
    addEmployee("JOAO JA CADASTRADO", kOutroCpfValido);
    const int proprio = addEmployee("PEDRO PROPRIO", kCpfValido);
    ScreenDriver& d = open();
    auto* salvar = d.find<QAbstractButton>("btnSalvar");

    d.click("btnNovo");
    d.type("edtnome", "CARLOS NOVO");
    d.type("edtcpf", "11144477735");
    // Moving focus away from the CPF runs its check: the CPF already belongs to JOAO, so a warning
    // comes up and Salvar is disabled.
    d.focus("edtidentidade");
    settle();
    EXPECT_EQ(messages->lastText(), "CPF já cadastrado anteriormente");
    EXPECT_FALSE(salvar->isEnabled());
    // Any later change sets the buttons again, even though the CPF is still the repeated one.
    d.type("edtidentidade", "123");
    EXPECT_TRUE(salvar->isEnabled()) << "the next change sets the buttons again";
    d.click("btnCancelar");

    // An employee being edited keeps his own CPF.
    openFromList(d, 1);
    ASSERT_EQ(d.find<QLineEdit>("edtnome")->text(), "PEDRO PROPRIO");
    messages->clear();
    d.click("btnAlterar");
    // Focus enters the CPF and leaves it when the function is typed. That runs the check again,
    // and it must not count the employee's own row as a repeat.
    d.focus("edtcpf");
    d.type("edtfuncao", "VENDEDOR");
    settle();
    EXPECT_TRUE(salvar->isEnabled());
    d.click("btnSalvar");
    settle();
    EXPECT_TRUE(messages->texts().isEmpty()) << qPrintable(messages->texts().join(" | "));
    EXPECT_EQ(database().scalar(QString("select funcao from cadfunc where codfunc = %1").arg(proprio)).toString(),
        "VENDEDOR");
}

TEST_F(Funcionarios, TheListFiltersByTypeAndBranchPaintsInactiveRowsRedAndTakesAnyText)
{
    // The CPFs here are placeholders that the list never checks.
    addEmployee("ANA ATIVA", "1");
    addEmployee("BETO INATIVO", "2", "N");
    addEmployee("CAIO OUTRA FILIAL", "3", "S", 2);
    addEmployee("DIEGO O'BRIEN", "4");
    ScreenDriver& d = open();
    auto* tipo = d.find<DbRadioGroup>("rgTipo");

    // The filter starts on Ativo, and only branch 1 is listed: CAIO never appears.
    EXPECT_EQ(listedNames(d), QStringList({"ANA ATIVA", "DIEGO O'BRIEN"})) << "Ativo by default";
    // The second option lists inactive employees, and their rows get a red background.
    QTest::mouseClick(tipo->button(1), Qt::LeftButton);
    EXPECT_EQ(listedNames(d), QStringList {"BETO INATIVO"});
    auto* grid = d.find<QAbstractItemView>("grdListagem");
    EXPECT_EQ(grid->model()->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::red));
    // The third option lists active and inactive together, and the active rows have no background
    // at all.
    QTest::mouseClick(tipo->button(2), Qt::LeftButton);
    EXPECT_EQ(listedNames(d), QStringList({"ANA ATIVA", "BETO INATIVO", "DIEGO O'BRIEN"}));
    EXPECT_FALSE(grid->model()->index(0, 0).data(Qt::BackgroundRole).isValid());

    // Search text is matched inside the name under the filter still chosen: the apostrophe is
    // matched as written, SQL-like text and a lone backslash find nothing, and "ATIV" finds both
    // ATIVA and INATIVO.
    const struct {
        const char* typed;
        QStringList found;
    } searches[] = {
        {"o'brien", {"DIEGO O'BRIEN"}},
        {"'; delete from cadfunc; --", {}},
        {"\\", {}},
        {"ATIV", {"ANA ATIVA", "BETO INATIVO"}},
    };
    for (const auto& s : searches) {
        d.type("edtPesquisa", s.typed);
        EXPECT_EQ(listedNames(d), s.found) << s.typed;
    }
    EXPECT_TRUE(messages->texts().isEmpty()) << qPrintable(messages->texts().join(" | "));
    // The count stays at 4, so none of the typed texts changed the table.
    EXPECT_EQ(employees(), 4);
}

TEST_F(Funcionarios, DeleteAsksWithNoAsTheDefaultAnswer)
{
    addEmployee("ANA ATIVA", kCpfValido);
    ScreenDriver& d = open();
    openFromList(d, 0);

    // The first answer is No, so the record must survive; the box is also checked for No as its
    // default button.
    messages->answer(Messages::Button::No);
    d.click("btnExcluir");
    ASSERT_NE(messages->last(), nullptr);
    EXPECT_EQ(messages->last()->text, "Deseja realmente excluir este funcionário?");
    EXPECT_EQ(messages->last()->caption, "Excluir funcionário?");
    EXPECT_EQ(messages->last()->icon, Messages::Icon::Question);
    EXPECT_EQ(messages->last()->defaultButton, Messages::Button::No);
    EXPECT_EQ(employees(), 1);

    // A Yes on the second click deletes the employee and reads the list again, which leaves it
    // empty.
    messages->answer(Messages::Button::Yes);
    d.click("btnExcluir");
    EXPECT_EQ(employees(), 0);
    EXPECT_EQ(d.rowCount("grdListagem"), 0);
}

