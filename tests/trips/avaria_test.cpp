// Damage entries ("LANÇAR AVARIA"): pieces taken out of stock and the movement logged with them.

#include "stock_fixture.h"

#include <QAbstractItemView>
#include <QDate>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>
#include <QTime>
#include <gtest/gtest.h>

namespace {

// Fixture for the damage-entry screen, which opens on a product list (tsLista) and moves to a
// details page (tsDetalhes) once a product is chosen.
class Avaria : public StockScreens {
protected:
    ScreenDriver& openAvaria()
    {
        ScreenDriver& d = open("OpLancarAvaria");
        EXPECT_EQ(screen->windowTitle(), "Lançamento de Avaria");
        return d;
    }

    // Finds the product by description and opens its details with a double click on its row.
    void choose(const QString& search)
    {
        driver->type("edtBusca", search);
        auto* grid = driver->find<QAbstractItemView>("grdProdutos");
        // The search must narrow the grid to exactly one product; if it doesn't, this helper stops
        // before the double click, so the details page never opens.
        ASSERT_EQ(grid->model()->rowCount(), 1) << qPrintable(search);
        grid->setCurrentIndex(grid->model()->index(0, 0));
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->currentIndex()).center());
    }

    // The default null reason leaves the reason box as it is, so the screen's own text or an
    // earlier reason stays; an empty but non-null string would clear it instead.
    void process(const QString& quantidade, const QString& motivo = {})
    {
        driver->type("edtQuantidade", quantidade);
        if (!motivo.isNull())
            driver->find<QPlainTextEdit>("memMotivo")->setPlainText(motivo);
        // Cleared before the press, so each check of the texts sees only what this entry showed.
        messages->clear();
        driver->click("btnProcessar");
        settle();
    }

    QString page() { return driver->find<QTabWidget>("PageControl1")->currentWidget()->objectName(); }
    int movements() { return count("select count(*) from extratomp"); }
};

TEST_F(Avaria, EachEntryLowersTheStockAndLogsItsMovement)
{
    // Two products, so the list starts with two rows and the search really has to filter.
    addProduct("TOALHA DE BANHO", "13.70", "10");
    const int tapete = addProduct("TAPETE DE SALA", "41.25", "2500");
    ScreenDriver& d = openAvaria();
    EXPECT_EQ(page(), "tsLista");
    EXPECT_EQ(d.rowCount("grdProdutos"), 2);

    choose("tapete");
    EXPECT_EQ(page(), "tsDetalhes");
    EXPECT_EQ(d.label("lblDescricao"), "TAPETE DE SALA");
    EXPECT_EQ(d.label("lblEstoqueAtual"), "2.500,00");
    EXPECT_EQ(d.find<QPlainTextEdit>("memMotivo")->toPlainText(), "Produto está Avariado");

    // A thousands point and a decimal comma as a person means them; the reason without accents
    // and with a blank for the apostrophe.
    const QTime before = QTime::currentTime().addSecs(-1);
    // "1.000,5" is read as 1000.5, so 2500 − 1000.5 = 1499.5 is left, shown below as current/other
    // stock "1499.5000/1499.5000".
    process("1.000,5", "Caixa d'água rasgou");
    EXPECT_EQ(messages->texts(), QStringList{"Processado com sucesso"});
    EXPECT_EQ(stock(tapete), "1499.5000/1499.5000");
    EXPECT_EQ(page(), "tsLista");
    QSqlQuery m(database().db());
    ASSERT_TRUE(m.exec("select codmateria, qtde, tipomov, lote, codusur, usuario, motivo, dtmov, hrmov from extratomp"));
    ASSERT_TRUE(m.next());
    EXPECT_EQ(m.value(0).toInt(), tapete);
    EXPECT_EQ(m.value(1).toString(), "1000.5000");
    EXPECT_EQ(m.value(2).toString(), "MA");
    EXPECT_EQ(m.value(3).toInt(), 0);
    // User code 1 and name ADMIN are the logged-in user the stock fixture provides.
    EXPECT_EQ(m.value(4).toInt(), 1);
    EXPECT_EQ(m.value(5).toString(), "ADMIN");
    // The á loses its accent and the apostrophe becomes a blank.
    EXPECT_EQ(m.value(6).toString(), "Caixa d agua rasgou");
    EXPECT_EQ(m.value(7).toDate(), QDate::currentDate());
    const QTime at = QTime::fromString(m.value(8).toString(), "HH:mm:ss");
    // The logged time must fall within a second either side of the entry, so slow test runs still
    // pass.
    EXPECT_TRUE(at >= before && at <= QTime::currentTime().addSecs(1)) << qPrintable(m.value(8).toString());

    // The quantity and reason stay: a second entry lowers the stock again and logs again.
    EXPECT_EQ(d.find<QLineEdit>("edtQuantidade")->text(), "1.000,5");
    messages->clear();
    d.click("btnProcessar");
    settle();
    EXPECT_EQ(messages->texts(), QStringList{"Processado com sucesso"});
    // The same 1000.5 comes off again: 1499.5 − 1000.5 = 499.
    EXPECT_EQ(stock(tapete), "499.0000/499.0000");
    EXPECT_EQ(movements(), 2);
}

TEST_F(Avaria, QuantityMustBePositiveAndNegativeStockIsAsked)
{
    const int lencol = addProduct("LENCOL SOLTEIRO", "20.00", "3");
    ScreenDriver& d = openAvaria();
    choose("LENCOL");
    const struct {
        const char* quantidade;
        bool refused;
        std::optional<Messages::Button> answer;  // to the negative-stock question
        const char* stockAfter;
    } cases[] = {
        {"0", true, {}, "3.0000/3.0000"},
        {"-1", true, {}, "3.0000/3.0000"},
        {"tres", true, {}, "3.0000/3.0000"},
        {"5", false, Messages::Button::No, "3.0000/3.0000"},
        {"3", false, {}, "0.0000/0.0000"},
        {"2,5", false, Messages::Button::Yes, "-2.5000/-2.5000"},
    };
    // Counts the movements that should exist so far; only entries that went through add one.
    int logged = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quantidade);
        // The answer is queued before the press, so the screen's negative-stock question takes it;
        // cases without an answer must not ask.
        if (c.answer)
            messages->answer(*c.answer);
        process(c.quantidade);
        const bool refused = c.refused;
        if (refused)
            EXPECT_EQ(messages->texts(), QStringList{"Por favor informar a quantidade a ser avariada"});
        else if (c.answer)
            EXPECT_EQ(messages->shown().first().box.text, "A quantidade informada irá negativar o estoque, continuar?");
        // Refused quantities and a No answer log nothing. For example, 5 on a stock of 3 is asked
        // and refused, 3 brings the stock to exactly 0 without asking, and then 2,5 asks and gives
        // −2.5.
        if (!refused && c.answer != Messages::Button::No)
            ++logged;
        EXPECT_EQ(stock(lencol), c.stockAfter);
        EXPECT_EQ(movements(), logged);
        // Each queued answer must have been taken by a question, which proves the question really
        // came.
        EXPECT_TRUE(messages->allAnswersUsed());
    }
}

TEST_F(Avaria, FailureOfTheLogLeavesTheStockAsItWas)
{
    const int cortina = addProduct("CORTINA VOIL", "30.00", "8");
    ScreenDriver& d = openAvaria();
    choose("CORTINA");
    // The trigger makes the server refuse every insert into the movement log, so the entry fails
    // after the stock has been lowered.
    database().exec("create trigger falha_extrato before insert on extratomp for each row"
                    " signal sqlstate '45000' set message_text = 'extrato recusado'");
    // Declares that an error box is expected for this press, so the helper does not count it as a
    // failure.
    messages->expectErrors();
    process("2");
    database().exec("drop trigger falha_extrato");
    ASSERT_FALSE(messages->texts().isEmpty());
    EXPECT_TRUE(messages->lastText().contains("extrato recusado")) << qPrintable(messages->lastText());
    EXPECT_FALSE(messages->texts().contains("Processado com sucesso"));
    // The stock is back to 8: the lowering is undone together with the refused log.
    EXPECT_EQ(stock(cortina), "8.0000/8.0000");
    EXPECT_EQ(movements(), 0);
    EXPECT_EQ(page(), "tsDetalhes") << "the entry can be made again";

    // With the trigger gone, the same entry goes through: 8 − 2 = 6, with one movement logged.
    process("2");
    EXPECT_EQ(stock(cortina), "6.0000/6.0000");
    EXPECT_EQ(movements(), 1);
    Q_UNUSED(d);
}

}  // namespace
