// The commission bands: the lookup the card settlement uses, and the bands screen.

#include "settings/CommissionBands.h"
#include "settings/TfrmComissaoParam.h"
#include "settings_fixture.h"

#include "report/Preview.h"
#include "report/TextDocument.h"

#include <QDate>
#include <QTabWidget>

namespace {

// Each test starts from exactly four bands, codes 1 to 4, so a band added by a test gets a code
// above 4.
class Comissao : public SettingsScreen {
protected:
    void SetUp() override
    {
        SettingsScreen::SetUp();
        database().exec("delete from comissaoparam");
        // Registered in this order; "LARGA" starts lowest of all but came last.
        database().exec("insert into comissaoparam (codcomissao, descricao, vlinicial, valorfim, perccomissao) values "
                        "(1, 'ATE 100', 0, 100, 5), (2, 'ATE 500', 100.01, 500, 10), "
                        "(3, 'ESPECIAL', 200, 300, 20), (4, 'LARGA', 50, 1000, 3)");
    }

    // show returns the driver that clicks, types and reads widgets on the opened screen.
    ScreenDriver& open() { return show(new TfrmComissaoParam); }

    // Which buttons are enabled, in the bar's order.
    QString states()
    {
        QString out;
        // Each button gives one digit, in the listed order. "1100011" is the listing state, with
        // Novo, Alterar, Imprimir and Sair enabled. "0011100" is the editing state, with Salvar,
        // Cancelar and Excluir enabled.
        for (const char* b : {"btnNovo", "btnAlterar", "btnSalvar", "btnCancelar", "btnExcluir", "btnImprimir", "btnSair"})
            out += enabled(b) ? '1' : '0';
        return out;
    }
    // The visible tab is either tsListagem or tsDetalhes.
    QWidget* page() { return driver->find<QTabWidget>("pgcComissao")->currentWidget(); }
};

TEST_F(Comissao, BandLookupTakesBothBoundsAndTheBandRegisteredFirst)
{
    const struct {
        double sold;
        int band;  // 0: none
        double commission;
    } cases[] = {
        {0, 1, 0},             // lower bound of the first band
        {100, 1, 5},           // its upper bound; "LARGA" covers it too but came later
        {100.01, 2, 10.001},   // lower bound of the second
        {250, 2, 25},          // three bands overlap: the one registered first
        {1000, 4, 30},         // upper bound of the last
        {1000.01, 0, 0},       // beyond every band
        {-5, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sold);
        // Both bounds are inclusive. The commission is sold × perc / 100, and due is what is left.
        // For example, 100.01 at 10% gives 10.001, with 90.009 due.
        const CommissionBands::Commission got = CommissionBands::forSoldValue(c.sold);
        EXPECT_EQ(got.found, c.band != 0);
        EXPECT_EQ(got.codcomissao, c.band);
        EXPECT_NEAR(got.commission, c.commission, 1e-9);
        EXPECT_NEAR(got.due, c.sold - c.commission, 1e-9);
    }
}

TEST_F(Comissao, NewBandIsStampedWithTheUserAndTheDay)
{
    open();
    EXPECT_EQ(page(), driver->find<QWidget>("tsListagem"));
    EXPECT_EQ(states(), "1100011");
    EXPECT_EQ(driver->rowCount("DBGrid1"), 4);

    driver->click("btnNovo");
    EXPECT_EQ(page(), driver->find<QWidget>("tsDetalhes"));
    EXPECT_EQ(states(), "0011100");
    driver->key(Qt::Key_Escape);
    // Esc is pressed while editing, with Sair disabled, so the screen must stay open.
    EXPECT_TRUE(driver->isOpen()) << "Esc acts only while \"Sair\" is enabled";

    driver->type("edtdescricao", "faixa nova");
    // The amounts are typed in the Brazilian format: "2.000,5" is stored as 2000.50. The
    // description is saved in upper case, stamped with user 1, ADMIN, and today's date.
    driver->type("edtvlinicial", "1.000,00");
    driver->type("edtvalorfim", "2.000,5");
    driver->type("edtperccomissao", "7,5");
    driver->click("btnSalvar");
    EXPECT_EQ(states(), "1100011");
    EXPECT_EQ(page(), driver->find<QWidget>("tsListagem"));
    EXPECT_EQ(text("select concat_ws('|', descricao, vlinicial, valorfim, perccomissao, codusur, nomeusur) "
                   "from comissaoparam where codcomissao > 4"),
              "FAIXA NOVA|1000.00|2000.50|7.5000|1|ADMIN");
    EXPECT_EQ(database().scalar("select dtlancamento from comissaoparam where codcomissao > 4").toDate(), QDate::currentDate());
    ASSERT_EQ(driver->rowCount("DBGrid1"), 5);
    // The new band shows as the fifth row, index 4, with its amounts formatted back with decimal
    // commas.
    EXPECT_EQ(driver->cell("DBGrid1", 4, 2), "1.000,00");
    EXPECT_EQ(driver->cell("DBGrid1", 4, 3), "2.000,50");
    EXPECT_TRUE(messages->shown().isEmpty()) << qPrintable(messages->texts().join(" | "));

    // The search filters the list by description as it is typed.
    driver->type("edtBusca", "at");
    // The search text is turned to upper case as it is typed. "AT" matches only "ATE 100" and "ATE
    // 500".
    EXPECT_EQ(driver->find<QLineEdit>("edtBusca")->text(), "AT");
    EXPECT_EQ(driver->rowCount("DBGrid1"), 2);
    driver->find<QLineEdit>("edtBusca")->clear();
    EXPECT_EQ(driver->rowCount("DBGrid1"), 5);
}

TEST_F(Comissao, ABandIsChangedAndDeletedOnlyAfterTheQuestion)
{
    open();
    // Row 2 is "ESPECIAL", code 3. A double click opens it in the details tab.
    doubleClickRow("DBGrid1", 2);
    EXPECT_EQ(page(), driver->find<QWidget>("tsDetalhes"));
    EXPECT_EQ(driver->find<QLineEdit>("edtdescricao")->text(), "ESPECIAL");
    driver->click("btnAlterar");
    driver->type("edtperccomissao", "25");
    driver->click("btnSalvar");
    EXPECT_EQ(text("select perccomissao from comissaoparam where codcomissao = 3"), "25.0000");

    doubleClickRow("DBGrid1", 2);
    driver->click("btnAlterar");
    // The answer is queued before the click that asks the question. "No" leaves all four bands and
    // keeps the form in editing.
    messages->answer(Messages::Button::No);
    driver->click("btnExcluir");
    EXPECT_EQ(messages->lastText(), "Excluir Faixa de Comissão?");
    EXPECT_EQ(messages->last()->icon, Messages::Icon::Question);
    EXPECT_EQ(database().scalar("select count(*) from comissaoparam").toInt(), 4);
    EXPECT_TRUE(enabled("btnSalvar")) << "\"Não\" keeps the band in editing";

    messages->answer(Messages::Button::Yes);
    driver->click("btnExcluir");
    EXPECT_EQ(database().scalar("select count(*) from comissaoparam where codcomissao = 3").toInt(), 0);
    EXPECT_EQ(driver->rowCount("DBGrid1"), 3);
    EXPECT_EQ(states(), "1100011");

    // A band never saved is only dropped, without a question.
    driver->click("btnNovo");
    driver->click("btnExcluir");
    EXPECT_EQ(database().scalar("select count(*) from comissaoparam").toInt(), 3);
    // The queued answers were all used by the earlier questions, so the unsaved band is removed
    // without asking anything.
    EXPECT_TRUE(messages->allAnswersUsed());
}

TEST_F(Comissao, EditarWithoutAPickedBandEditsTheOneTheListPointsAt)
{
    open();
    // Here the row is only selected, not double-clicked, and Alterar loads the band under the
    // selected row.
    selectRow("DBGrid1", 1);
    driver->click("btnAlterar");
    EXPECT_EQ(driver->find<QLineEdit>("edtdescricao")->text(), "ATE 500");
    driver->type("edtdescricao", "ate quinhentos");
    driver->click("btnSalvar");
    EXPECT_EQ(text("select descricao from comissaoparam where codcomissao = 2"), "ATE QUINHENTOS");
    EXPECT_TRUE(messages->shown().isEmpty()) << qPrintable(messages->texts().join(" | "));
}

TEST_F(Comissao, ImprimirListsTheBandsShown)
{
    // While the guard lives, the printed document is captured so its pages can be read, and it
    // isn't shown.
    Preview::Capture::Guard capture;
    open();
    // The filter leaves the two "ATE" bands, and the printout lists only those, with a total of 2.
    driver->type("edtBusca", "ate");
    driver->click("btnImprimir");
    ASSERT_NE(capture->lastText(), nullptr);
    const TextPage& page = capture->lastText()->page(0);
    EXPECT_TRUE(page.lineText(2).contains("IMPRESSO POR: ADMIN")) << qPrintable(page.lineText(2));
    EXPECT_TRUE(page.lineText(4).contains("DESCRIÇÃO")) << qPrintable(page.lineText(4));
    // simplified collapses the spaces between columns, so only the values and their order are
    // compared.
    EXPECT_EQ(page.lineText(6).simplified(), "1 ATE 100 0,00 100,00 5,00");
    EXPECT_EQ(page.lineText(7).simplified(), "2 ATE 500 100,01 500,00 10,00");
    EXPECT_TRUE(page.lineText(9).contains("TOTAL DE FAIXAS: 2")) << qPrintable(page.lineText(9));
}

}  // namespace
