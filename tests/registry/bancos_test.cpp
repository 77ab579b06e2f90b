// The bank registry, driven as a person would.

#include "app/Commands.h"
#include "db/Session.h"
#include "db/SqlHelpers.h"
#include "support/ScreenDriver.h"
#include "support/ScriptedMessages.h"
#include "support/TestDatabase.h"
#include "ui/DbWidgets.h"

#include <QAbstractButton>
#include <QDialog>
#include <QAbstractItemView>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

// Failures show texts as texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Fixture for the bank registry screen; it opens the screen through the command list and drives it
// with scripted messages and platform answers held by the guards below.
class Bancos : public DatabaseSuite {
protected:
    void SetUp() override
    {
        // Lists and new banks belong to branch 1; a bank on another branch stays out of the list.
        Session::CodFilialAtual = "1";
        // Empties the bank table and the two tables whose rows can refer to a bank, and clears the
        // cash-box and default-bank columns, so each test starts with no bank in use.
        for (const char* table : {"cadbanco", "contaspagar", "contasreceber"})
            database().exec(QString("delete from %1").arg(table));
        database().exec("update cadusuario set codcaixa = null");
        database().exec("update cadparametos set bancorecebimentocartao = null, BancoRecebimentoDuplicata = null");
    }

    void TearDown() override
    {
        // screen is a QPointer, so it is null once the widget is gone and closing is skipped.
        if (screen)
            screen->close();
        settle();
    }

    ScreenDriver& open()
    {
        screen = Commands::find("OpBancos")->open(nullptr);
        // Each open builds a new driver in place for the new screen, so only the reference from
        // the last open is valid.
        driver.emplace(screen);
        driver->show();
        return *driver;
    }

    int addBank(const QString& banco, int filial = 1)
    {
        database().exec(QString("insert into cadbanco (banco, caixa, codfilial) values (%1, 'N', %2)")
                            .arg(sqlText(banco))
                            .arg(filial));
        // The new code is taken as the highest in the table.
        return database().scalar("select max(codbanco) from cadbanco").toInt();
    }

    int banks() { return database().scalar("select count(*) from cadbanco").toInt(); }

    void doubleClickRow(ScreenDriver& d, int row)
    {
        auto* grid = d.find<QAbstractItemView>("DBGrid1");
        grid->setCurrentIndex(grid->model()->index(row, 0));
        // The row is made current before the double-click lands on the centre of its first cell,
        // so the screen acts on that row.
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->currentIndex()).center());
    }

    // Edit mode is read from the save button being enabled.
    bool editing(ScreenDriver& d) { return d.find<QAbstractButton>("btnSalvar")->isEnabled(); }

    ScriptedMessages::Guard messages;
    ScriptedPlatform::Guard platform;
    QPointer<QWidget> screen;
    std::optional<ScreenDriver> driver;
};

TEST_F(Bancos, NameNeedsThreeLetters)
{
    // A bank on branch 2 exists, yet the list starts empty.
    addBank("CAIXA DA OUTRA FILIAL", 2);
    ScreenDriver& d = open();
    auto* pages = d.find<QTabWidget>("pgcBancos");
    EXPECT_EQ(pages->currentWidget(), d.find<QWidget>("tsListagem"));
    EXPECT_EQ(d.rowCount("DBGrid1"), 0) << "the list shows the current branch alone";
    EXPECT_FALSE(d.find<QWidget>("tsDetalhes")->isEnabled());
    EXPECT_FALSE(d.find<QAbstractButton>("btnExcluir")->isEnabled());

    d.click("btnNovo");
    EXPECT_EQ(pages->currentWidget(), d.find<QWidget>("tsDetalhes"));
    EXPECT_TRUE(d.find<QWidget>("tsDetalhes")->isEnabled());
    // Without its spaces " bb " has two letters, so saving is refused with one message, focus goes
    // back to the name and nothing is written.
    d.type("edtbanco", " bb ");
    d.type("edtagencia", "1234-x");
    d.click("btnSalvar");
    ASSERT_EQ(messages->shown().size(), 1);
    EXPECT_EQ(messages->lastText(), "Por favor, informar o nome do banco");
    EXPECT_EQ(messages->last()->caption, "Atençõa");
    EXPECT_EQ(messages->last()->icon, Messages::Icon::Information);
    EXPECT_EQ(d.focused(), d.find<QWidget>("edtbanco"));
    EXPECT_TRUE(editing(d));
    EXPECT_EQ(banks(), 1);

    // "brb" is saved upper-cased, as is the branch code typed in lowercase, and option 1 of
    // rgcaixa is stored as 'N'.
    d.type("edtbanco", "brb");  // three letters, the fewest accepted
    auto* tipo = d.find<DbRadioGroup>("rgcaixa");
    ASSERT_TRUE(tipo->choose(1));
    d.click("btnSalvar");
    EXPECT_EQ(database().scalar("select concat_ws('|', banco, agencia, caixa, codfilial) from cadbanco where codfilial = 1")
                  .toString(),
              "BRB|1234-X|N|1");
    EXPECT_FALSE(editing(d));
    EXPECT_FALSE(d.find<QWidget>("tsDetalhes")->isEnabled());
    ASSERT_EQ(d.rowCount("DBGrid1"), 1);
    EXPECT_EQ(d.cell("DBGrid1", 0, 1), "BRB");
}

TEST_F(Bancos, FunctionKeysDoNothingWhateverTheCaptionsSay)
{
    addBank("BRADESCO");
    ScreenDriver& d = open();
    EXPECT_EQ(d.find<QAbstractButton>("btnNovo")->text(), "&Novo [F1]");
    // The caption names F1, yet neither F1 nor F2 starts editing.
    d.key(Qt::Key_F1);
    d.key(Qt::Key_F2);
    EXPECT_FALSE(editing(d));

    // A double-click shows the row's details without making them editable.
    doubleClickRow(d, 0);
    EXPECT_EQ(d.find<QTabWidget>("pgcBancos")->currentWidget(), d.find<QWidget>("tsDetalhes"));
    EXPECT_EQ(d.find<QLineEdit>("edtbanco")->text(), "BRADESCO");
    EXPECT_FALSE(d.find<QWidget>("tsDetalhes")->isEnabled()) << "shown, not editable";

    d.click("btnAlterar");
    EXPECT_TRUE(editing(d));
    d.key(Qt::Key_F5);
    EXPECT_TRUE(editing(d)) << "F5 is not \"Salvar\" here";
}

TEST_F(Bancos, DeletingAsksNothingButKeepsABankInUse)
{
    const int livre = addBank("CAIXA GERAL");
    const int usado = addBank("SANTANDER");
    // A bill to pay that refers to SANTANDER puts that bank in use.
    database().exec(QString("insert into contaspagar (codbanco, valor, codfilial) values (%1, 10, 1)").arg(usado));
    ScreenDriver& d = open();
    ASSERT_EQ(d.cell("DBGrid1", 1, 1), "SANTANDER");

    doubleClickRow(d, 1);
    d.click("btnAlterar");
    d.click("btnExcluir");
    // Deleting a bank in use is refused with a warning naming where it is used, and both banks
    // remain.
    EXPECT_EQ(messages->lastText(), "Este banco não pode ser excluído, pois está em uso em: contas a pagar.");
    EXPECT_EQ(messages->last()->icon, Messages::Icon::Warning);
    EXPECT_EQ(banks(), 2);

    d.click("btnCancelar");
    messages->clear();
    doubleClickRow(d, 0);
    d.click("btnAlterar");
    d.click("btnExcluir");
    // A bank in no use is deleted with no question, and the screen leaves edit mode.
    EXPECT_TRUE(messages->shown().isEmpty());
    EXPECT_EQ(database().scalar(QString("select count(*) from cadbanco where codbanco = %1").arg(livre)).toInt(), 0);
    EXPECT_EQ(d.rowCount("DBGrid1"), 1);
    EXPECT_FALSE(editing(d));

    // A bank that is someone's cash box is in use too.
    database().exec(QString("update cadusuario set codcaixa = %1").arg(usado));
    // With the bills gone the cash box is the only use left, and row 0 is now SANTANDER.
    database().exec("delete from contaspagar");
    doubleClickRow(d, 0);
    d.click("btnAlterar");
    d.click("btnExcluir");
    EXPECT_EQ(messages->lastText(), "Este banco não pode ser excluído, pois está em uso em: caixa de usuários.");
    EXPECT_EQ(banks(), 1);
}

}  // namespace
