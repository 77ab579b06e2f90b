// The product registry, the section registry and the product search, driven as a person would.

#include "app/Commands.h"
#include "db/Dataset.h"
#include "db/Session.h"
#include "db/SqlHelpers.h"
#include "registry/TfrmBuscaProduto.h"
#include "registry/TfrmCadProdutos.h"
#include "support/ScreenDriver.h"
#include "support/ScriptedMessages.h"
#include "support/TempConfig.h"
#include "support/TestDatabase.h"
#include "ui/DbWidgets.h"

#include <QAbstractButton>
#include <QDialog>
#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

// Failures show texts as texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// ---------------------------------------------------------------- price arithmetic

struct PriceCase {
    const char* what;
    std::optional<double> got;
    std::optional<double> expected;
};

// The expected values fit sale = purchase × (1 + markup/100), suggested = sale / (1 −
// commission/100) and markup = (sale − purchase) / purchase × 100. For example, venda(25, 0.10)
// gives 0.125 and expects 0.12, while sugerido(0.10, 20) gives 0.10 / 0.8 = 0.125 and also expects
// 0.12.
TEST(PrecoProduto, ComputesPricesInCentsWithHalvesToEven)
{
    // Each call runs while the array is built, so every case is computed before any check runs.
    const PriceCase cases[] = {
        {"sale from purchase 10,00 and markup 50", PrecoProduto::venda(50, 10), 15.00},
        {"suggested from sale 15,00 and commission 25", PrecoProduto::sugerido(15, 25), 20.00},
        {"markup of 15,00 over 10,00", PrecoProduto::markup(15, 10), 50.00},
        {"suggested without commission", PrecoProduto::sugerido(15, 0), 15.00},
        {"markup below the purchase price", PrecoProduto::markup(8, 10), -20.00},
        // 0,125 and 0,375 are exact halves: they go to the even cent.
        {"sale 0,125 rounds down to even", PrecoProduto::venda(25, 0.10), 0.12},
        {"sale 0,375 rounds up to even", PrecoProduto::venda(50, 0.25), 0.38},
        {"suggested 0,125 rounds down to even", PrecoProduto::sugerido(0.10, 20), 0.12},
        {"markup 33,333...% keeps two decimals", PrecoProduto::markup(4, 3), 33.33},
        // No price exists: the field keeps what it had.
        {"markup over a purchase price of 0", PrecoProduto::markup(15, 0), std::nullopt},
        {"suggested with a commission of 100", PrecoProduto::sugerido(15, 100), std::nullopt},
    };
    // Presence is asserted before the value is compared, so *c.got is never read from an empty
    // optional. The first mismatch in presence stops the test.
    for (const PriceCase& c : cases) {
        ASSERT_EQ(c.got.has_value(), c.expected.has_value()) << c.what;
        if (c.expected) {
            EXPECT_DOUBLE_EQ(*c.got, *c.expected) << c.what;
        }
    }
}

// ---------------------------------------------------------------- screens

class Produtos : public DatabaseSuite {
protected:
    // Runs before each test and leaves only the two departments and two sections inserted here,
    // with the current branch set to "1".
    void SetUp() override
    {
        // Windows of two rows: the lists of a few products are read by window, as a real
        // catalogue's are.
        savedRows_ = Dataset::windowRows();
        // With windows of two rows, the three or four products a test adds span more than one
        // window.
        Dataset::setWindowRows(2);
        // Products added with filial 2 count as another branch against this value.
        Session::CodFilialAtual = "1";
        for (const char* table : {"cadprod", "cadsecao", "caddepartamento"})
            database().exec(QString("delete from %1").arg(table));
        // Department 2 (MESA) owns only section 2 (TOALHAS). The search test relies on this when
        // it filters by MESA.
        database().exec("insert into caddepartamento (coddepto, departamento) values (1, 'CAMA'), (2, 'MESA')");
        database().exec("insert into cadsecao (codsecao, secao, OrdemTabela, codepto, codfilial) values"
                        " (1, 'LENCOIS', 1, 1, 1), (2, 'TOALHAS', 2, 2, 1)");
    }

    // The screen is closed only if the QPointer still holds it. settle() lets the closing finish
    // before the window size is restored for the next test.
    void TearDown() override
    {
        if (screen)
            screen->close();
        settle();
        Dataset::setWindowRows(savedRows_);
    }

    // Holds the window size found before the test, so TearDown can put it back.
    int savedRows_ = 0;

    ScreenDriver& open(const char* command = "OpProdutos")
    {
        // The screen is opened with no parent widget. Calling open again replaces the driver, so a
        // reference from an earlier call must not be used after that.
        screen = Commands::find(command)->open(nullptr);
        driver.emplace(screen);
        driver->show();
        return *driver;
    }

    // Every product gets pcompra 10 and punit 15. Later checks such as punit "15" rely on this.
    int addProduct(const QString& descricao, int filial, int secao = 1, const QString& referencia = {})
    {
        database().exec(QString("insert into cadprod (descricao, Referencia, codsecao, pcompra, punit, codfilial)"
                                " values (%1, %2, %3, 10, 15, %4)")
                            .arg(sqlText(descricao), sqlText(referencia))
                            .arg(secao)
                            .arg(filial));
        // Returns the highest code in the table, which is the new product's code as long as codes
        // only grow.
        return database().scalar("select max(codprod) from cadprod").toInt();
    }

    QString column(int codprod, const QString& expr)
    {
        // The expression is pasted into the query as it stands, so callers can pass concat_ws(...)
        // or ifnull(...). A numeric column comes back as its text form, for example "30".
        return database().scalar(QString("select %1 from cadprod where codprod = %2").arg(expr).arg(codprod)).toString();
    }

    // The code of the product the grid is on.
    int gridProduct(ScreenDriver& d)
    {
        auto* grid = d.find<QAbstractItemView>("DBGrid1");
        // Column 0 of DBGrid1 holds codprod.
        return d.cell("DBGrid1", grid->currentIndex().row(), 0).toInt();
    }

    void selectRow(ScreenDriver& d, int codprod)
    {
        auto* grid = d.find<QAbstractItemView>("DBGrid1");
        // Only the rows the grid currently reports are searched. If none matches, the failure is
        // recorded, the test goes on and the current row is left as it was.
        for (int r = 0; r < d.rowCount("DBGrid1"); ++r)
            if (d.cell("DBGrid1", r, 0).toInt() == codprod) {
                grid->setCurrentIndex(grid->model()->index(r, 0));
                return;
            }
        ADD_FAILURE() << "product " << codprod << " is not in the grid";
    }

    void doubleClickRow(ScreenDriver& d, int codprod)
    {
        selectRow(d, codprod);
        auto* grid = d.find<QAbstractItemView>("DBGrid1");
        // The double-click lands on the centre of the current cell, in viewport coordinates, so it
        // hits the row selectRow just made current.
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->currentIndex()).center());
    }

    bool enabled(ScreenDriver& d, const char* button) { return d.find<QAbstractButton>(button)->isEnabled(); }

    // The guards script the answers to message boxes and the platform's file dialogs. They also
    // record what was shown or started.
    ScriptedMessages::Guard messages;
    ScriptedPlatform::Guard platform;
    // Becomes null once the widget is destroyed, which is how a test sees the screen has gone.
    QPointer<QWidget> screen;
    std::optional<ScreenDriver> driver;
};

// Worked chain: with purchase 10, markup 50 gives 15,00. Commission 25 turns that into 15 / 0.75 =
// 20,00. Sale 16,50 gives a markup of (16,5 − 10) / 10 = 65,00 and a suggested price of 16,5 /
// 0.75 = 22,00.
TEST_F(Produtos, PricesFollowTheFieldBeingTypedIn)
{
    ScreenDriver& d = open();
    d.click("btnNovo");
    // "Novo" puts the cursor in the description field first.
    EXPECT_EQ(d.focused(), d.find<QWidget>("edtdescricao"));

    // The purchase price typed gives the sale price (no markup yet: the same price).
    d.type("edtpcompra", "10,00");
    EXPECT_EQ(d.find<QLineEdit>("edtpunit")->text(), "10,00");
    // The markup typed gives the sale price, which gives the suggested price; the markup stays as typed.
    d.type("edtMarkUp", "50");
    EXPECT_EQ(d.find<QLineEdit>("edtpunit")->text(), "15,00");
    EXPECT_EQ(d.find<QLineEdit>("edtpsugestao")->text(), "15,00");
    EXPECT_EQ(d.find<QLineEdit>("edtMarkUp")->text(), "50");
    d.type("edtpercomis", "25");
    EXPECT_EQ(d.find<QLineEdit>("edtpsugestao")->text(), "20,00");

    // The sale price typed gives the markup and the suggested price.
    d.type("edtpunit", "16,50");
    EXPECT_EQ(d.find<QLineEdit>("edtMarkUp")->text(), "65,00");
    EXPECT_EQ(d.find<QLineEdit>("edtpsugestao")->text(), "22,00");
    EXPECT_EQ(d.find<QLineEdit>("edtpcompra")->text(), "10,00");

    // A thousands point is no decimal point.
    d.type("edtpcompra", "1.500,00");
    // 1500 × 1,65 (the markup of 65 computed above) = 2475.
    EXPECT_EQ(d.find<QLineEdit>("edtpunit")->text(), "2.475,00");

    // A commission of 100 has no suggested price: the one of "10" typed on the way stays.
    d.type("edtpercomis", "100");
    // 2475 / (1 − 0,10) = 2750: typing "10" gives this value, and the 100 that follows leaves it
    // alone.
    EXPECT_EQ(d.find<QLineEdit>("edtpsugestao")->text(), "2.750,00");
}

TEST_F(Produtos, SavingNeedsASectionAndMovesTheProductToTheCurrentBranch)
{
    // A product of branch 2 that the screen later edits and saves.
    const int outra = addProduct("FRONHA", 2);
    ScreenDriver& d = open();
    d.click("btnNovo");
    d.type("edtdescricao", "lencol casal");
    d.type("edtpcompra", "20");
    d.click("btnSalvar");
    // The save is refused with a warning, and the table still holds only the one product added
    // before the screen opened.
    EXPECT_EQ(messages->lastText(), "Favor informar a seção do produto!");
    EXPECT_EQ(messages->last()->caption, "Atenção");
    EXPECT_EQ(messages->last()->icon, Messages::Icon::Warning);
    EXPECT_TRUE(enabled(d, "btnSalvar")) << "the product stays in edit";
    EXPECT_EQ(database().scalar("select count(*) from cadprod").toInt(), 1);

    auto* secao = d.find<DbLookupCombo>("cbSecao");
    ASSERT_TRUE(secao->choose(secao->findText("LENCOIS")));
    d.click("btnSalvar");
    // The description is stored in upper case. With no markup the sale price equals the purchase
    // price. The branch is taken from the session.
    EXPECT_EQ(database().scalar("select concat_ws('|', descricao, codsecao, pcompra, punit, codfilial) from cadprod"
                                " where descricao = 'LENCOL CASAL'")
                  .toString(),
              "LENCOL CASAL|1|20.00|20|1");
    EXPECT_FALSE(enabled(d, "btnSalvar"));
    EXPECT_TRUE(enabled(d, "btnSair"));
    EXPECT_TRUE(enabled(d, "btnExcluir"));
    EXPECT_NE(d.find<QLineEdit>("edtcodprod")->text(), "") << "the new code shows";
    // The count label is read only after the lists have loaded. It shows two digits and counts the
    // products of every branch.
    d.waitForLists();
    EXPECT_EQ(d.label("lblQuantidade"), "02");

    // A product of another branch saved here comes to this branch.
    selectRow(d, outra);
    d.click("btnAlterar");
    d.type("edtReferencia", "f-01");
    d.click("btnSalvar");
    // The reference is stored in upper case, and the branch changes from 2 to 1.
    EXPECT_EQ(column(outra, "concat_ws('|', Referencia, codfilial)"), "F-01|1");
}

TEST_F(Produtos, EditsAreHeldUntilSalvarAndDiscardedOnClose)
{
    const int a = addProduct("TOALHA DE ROSTO", 1);
    const int b = addProduct("TOALHA DE BANHO", 1);

    // A double-click edits without changing the buttons; moving on keeps the edit held, and
    // leaving the screen drops it.
    {
        // This screen is closed inside the block. The second open() below replaces the driver this
        // reference points to.
        ScreenDriver& d = open();
        doubleClickRow(d, a);
        // A double-click allows typing without entering the "Alterar" state, so "Salvar" stays
        // disabled.
        EXPECT_FALSE(enabled(d, "btnSalvar"));
        EXPECT_TRUE(enabled(d, "btnSair"));
        d.type("edtdescricao", "toalha de mao");
        selectRow(d, b);
        EXPECT_EQ(column(a, "descricao"), "TOALHA DE ROSTO");
        d.click("btnSair");
        settle();
        // settle() let the closing finish, so the QPointer must now be null.
        EXPECT_FALSE(screen);
        EXPECT_EQ(column(a, "descricao"), "TOALHA DE ROSTO");
    }

    // "Salvar" writes every held edit at once, those of products left behind included.
    ScreenDriver& d = open();
    // Both datasets behind the grid read by window. This is the setting under which held edits are
    // checked.
    EXPECT_TRUE(d.screen()->findChild<Dataset*>("tblProdutos")->isWindowed());
    EXPECT_TRUE(d.screen()->findChild<Dataset*>("qryProdutosFilial")->isWindowed());
    selectRow(d, a);
    d.click("btnAlterar");
    d.type("edtdescricao", "toalha de mao");
    doubleClickRow(d, b);
    d.type("edtpunit", "30");
    // Moving to b writes nothing for a yet.
    EXPECT_EQ(column(a, "descricao"), "TOALHA DE ROSTO");
    d.click("btnSalvar");
    EXPECT_EQ(column(a, "descricao"), "TOALHA DE MAO");
    // Both held edits are written by the single "Salvar".
    EXPECT_EQ(column(b, "punit"), "30");
}

TEST_F(Produtos, CancelarWithEditsHeldForOtherProductsDiscardsThemAllOnceAgreed)
{
    const int a = addProduct("TOALHA DE ROSTO", 1);
    const int b = addProduct("TOALHA DE BANHO", 1);
    ScreenDriver& d = open();
    selectRow(d, a);
    d.click("btnAlterar");
    d.type("edtdescricao", "toalha de mao");
    doubleClickRow(d, b);
    d.type("edtpunit", "30");

    // "Não" keeps every edit and the editing.
    messages->answer(Messages::Button::No);
    d.click("btnCancelar");
    EXPECT_EQ(messages->lastText(), "Há alterações de outros produtos ainda não salvas.\nCancelar descarta todas elas. Continuar?");
    EXPECT_TRUE(enabled(d, "btnSalvar"));

    messages->answer(Messages::Button::Yes);
    d.click("btnCancelar");
    // "Sim" discards both held edits and leaves the editing state.
    EXPECT_FALSE(enabled(d, "btnSalvar"));
    EXPECT_TRUE(enabled(d, "btnSair"));
    // A later "Salvar" has nothing of them left to write.
    selectRow(d, a);
    EXPECT_EQ(d.find<QLineEdit>("edtdescricao")->text(), "TOALHA DE ROSTO");
    d.click("btnAlterar");
    d.click("btnSalvar");
    EXPECT_EQ(column(a, "descricao"), "TOALHA DE ROSTO");
    // b keeps the 15 that addProduct gave it.
    EXPECT_EQ(column(b, "punit"), "15");

    // With nothing else held, "Cancelar" drops the current edit without a question.
    messages->clear();
    d.click("btnAlterar");
    d.type("edtdescricao", "toalha de mao");
    d.click("btnCancelar");
    EXPECT_TRUE(messages->shown().isEmpty()) << qPrintable(messages->texts().join(" | "));
    EXPECT_EQ(d.find<QLineEdit>("edtdescricao")->text(), "TOALHA DE ROSTO");
}

TEST_F(Produtos, DeletingAsksFirstAndKeepsTheEditsHeldForOtherProducts)
{
    const int a = addProduct("JOGO AMERICANO", 1);
    const int b = addProduct("CAMINHO DE MESA", 1);
    ScreenDriver& d = open();
    selectRow(d, b);
    // "Não" to the delete question must leave both rows in place.
    messages->answer(Messages::Button::No);
    d.click("btnExcluir");
    EXPECT_EQ(messages->lastText(), "Excluir Registro?");
    EXPECT_EQ(messages->last()->icon, Messages::Icon::Question);
    EXPECT_EQ(database().scalar("select count(*) from cadprod").toInt(), 2);

    // Holds an edit for a before b is deleted.
    doubleClickRow(d, a);
    d.type("edtdescricao", "jogo americano xadrez");
    selectRow(d, b);
    messages->answer(Messages::Button::Yes);
    d.click("btnExcluir");
    EXPECT_EQ(database().scalar("select count(*) from cadprod where codprod = " + QString::number(b)).toInt(), 0);
    // One product is left, shown as "01".
    EXPECT_EQ(d.rowCount("DBGrid1"), 1);
    EXPECT_EQ(d.label("lblQuantidade"), "01");

    d.click("btnAlterar");
    d.click("btnSalvar");
    // The edit held for a survived the deletion of b and is written by this save.
    EXPECT_EQ(column(a, "descricao"), "JOGO AMERICANO XADREZ");
}

TEST_F(Produtos, SearchMovesTheGridToTheFirstMatchOfTheCurrentBranch)
{
    // A branch 2 product whose name matches "camisa" but must never be selected.
    addProduct("CAMISA BRANCA", 2);
    const int blusa = addProduct("BLUSA", 1, 2);
    const int azul = addProduct("CAMISA AZUL", 1, 1);
    const int rosa = addProduct("CAMISA ROSA", 1, 2);
    ScreenDriver& d = open();
    d.waitForLists();
    // Of the current branch's products, the grid opens on BLUSA.
    EXPECT_EQ(gridProduct(d), blusa) << "opens on the branch's first product";
    EXPECT_EQ(d.label("lblQuantidade"), "04") << "the whole grid, every branch";

    d.type("edtPesquisa", "camisa");
    // The search text is turned into upper case as it is typed.
    EXPECT_EQ(d.find<QLineEdit>("edtPesquisa")->text(), "CAMISA");
    EXPECT_EQ(gridProduct(d), azul) << "products of other branches are never selected";
    EXPECT_EQ(d.rowCount("DBGrid1"), 4) << "they stay in the grid";
    d.type("edtPesquisa", "camisa r");
    EXPECT_EQ(gridProduct(d), rosa);

    // Emptying the text lifts the filter and leaves the grid where it is.
    d.type("edtPesquisa", "");
    // Backspace on the empty field raises a key event after the text is cleared.
    d.key(Qt::Key_Backspace);
    ASSERT_EQ(d.find<QLineEdit>("edtPesquisa")->text(), "");
    EXPECT_EQ(gridProduct(d), rosa);

    // The section and department narrow the search, text or not.
    auto* secao = d.find<DbLookupCombo>("cbFiltroSecao");
    EXPECT_EQ(secao->currentText(), "<< TODOS >>");
    ASSERT_TRUE(secao->choose(secao->findText("LENCOIS")));
    // With section LENCOIS and no text, the first branch 1 product of section 1 is CAMISA AZUL.
    EXPECT_EQ(gridProduct(d), azul);
    ASSERT_TRUE(secao->choose(secao->findText("<< TODOS >>")));
    auto* depto = d.find<DbLookupCombo>("cbDepartamento");
    EXPECT_EQ(depto->currentText(), "<< TODOS >>");
    ASSERT_TRUE(depto->choose(depto->findText("MESA")));
    // MESA has only section TOALHAS, which holds BLUSA and CAMISA ROSA. BLUSA is selected first.
    EXPECT_EQ(gridProduct(d), blusa);
    d.type("edtPesquisa", "camisa");
    EXPECT_EQ(gridProduct(d), rosa);

    // An apostrophe is only a letter.
    d.type("edtPesquisa", "camisa d'agua");
    // No message may be shown when the search text contains an apostrophe.
    EXPECT_TRUE(messages->texts().isEmpty()) << qPrintable(messages->texts().join(" | "));
}

TEST_F(Produtos, NeitherF1NorF3ActsHere)
{
    addProduct("EDREDOM", 1);
    ScreenDriver& d = open();
    d.key(Qt::Key_F1);
    EXPECT_FALSE(enabled(d, "btnSalvar")) << "F1 is not \"Novo\" here";
    d.key(Qt::Key_F3);
    // Nothing may be recorded as started by the platform.
    EXPECT_TRUE(platform->started.isEmpty()) << "nor F3 the calculator";
}

TEST_F(Produtos, CommissionFieldsHideForTheConfiguredCompany)
{
    // The company's CNPJ is stored with punctuation. The setting below is compared in digits only.
    database().exec("update cadempresa set cnpj = '12.345.678/0001-95'");
    TempConfig config;
    const QStringList fields{"edtpercomis", "edtpsugestao"};
    // Three settings are tried: none, another number, and the company's number in digits. Only the
    // last one hides the commission fields.
    for (const QString& configured : {QString(), QString("98765432000110"), QString("12345678000195")}) {
        SCOPED_TRACE(configured.toStdString());
        config.set("products/cnpj_without_commission", configured);
        ScreenDriver& d = open();
        // The matching of the setting against the CNPJ is checked only through this expected
        // result.
        const bool hidden = configured == "12345678000195";
        for (const QString& f : fields) {
            QWidget* w = d.find<QWidget>(f);
            EXPECT_EQ(w->isVisible(), !hidden) << qPrintable(f);
            // Labels tied to a field by buddy must be hidden or shown together with it.
            for (QLabel* label : screen->findChildren<QLabel*>()) {
                if (label->buddy() == w) {
                    EXPECT_EQ(label->isVisible(), !hidden) << qPrintable(label->text());
                }
            }
        }
        // Each pass closes its screen before the next open() replaces the driver.
        screen->close();
        settle();
    }
}

TEST_F(Produtos, SectionButtonsFollowTheRowAndDeleteAtOnce)
{
    database().exec("delete from cadsecao");
    ScreenDriver& d = open("OpSecao");
    EXPECT_EQ(screen->windowTitle(), "Cadastro de Seção");
    // Builds a string of 1s and 0s in the order Novo, Alterar, Salvar, Cancelar, Excluir, Sair.
    // For example, "100001" means only Novo and Sair are enabled.
    auto buttons = [&] {
        QString on;
        for (const char* b : {"btnNovo", "btnAlterar", "btnSalvar", "btnCancelar", "btnExcluir", "btnSair"})
            on += enabled(d, b) ? "1" : "0";
        return on;
    };
    EXPECT_EQ(buttons(), "100001");

    d.click("btnNovo");
    EXPECT_EQ(buttons(), "001100");
    // The grid cannot be used while a new section is being edited.
    EXPECT_FALSE(d.find<QWidget>("DBGrid1")->isEnabled());
    d.type("edtsecao", "jogos de cama");
    d.type("edtOrdemTabela", "3");
    d.key(Qt::Key_Escape);
    settle();
    // Escape during an edit must not close or hide the screen.
    ASSERT_TRUE(screen && screen->isVisible()) << "Escape does not leave an edit";
    d.click("btnSalvar");
    EXPECT_EQ(database().scalar("select concat_ws('|', secao, OrdemTabela, codfilial) from cadsecao").toString(),
              "JOGOS DE CAMA|3|1");
    EXPECT_EQ(buttons(), "110011");
    EXPECT_EQ(d.cell("DBGrid1", 0, 1), "JOGOS DE CAMA");

    // No question, no look at the products of the section.
    addProduct("LENCOL", 1, database().scalar("select codsecao from cadsecao").toInt());
    d.click("btnExcluir");
    EXPECT_TRUE(messages->shown().isEmpty());
    EXPECT_EQ(database().scalar("select count(*) from cadsecao").toInt(), 0);
    // With no section left, the buttons go back to their opening state.
    EXPECT_EQ(buttons(), "100001");
}

}  // namespace
