// Kit assembly ("MONTAGEM DE KITS"): lines looked up and totalled in fixed point, the kit's totals
// written with every line change, and what "Cancelar" keeps after "Novo" and after "Editar".

#include "kits_fixture.h"

#include "app/Commands.h"
#include "trips/TfrmMontaKit.h"
#include "ui/DbWidgets.h"

#include <QAbstractItemView>
#include <QAction>
#include <QColor>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

// Adds two sections and two products before each test; the helpers act through driver, so open
// must run first.
class KitScreen : public KitsAndPads {
protected:
    void SetUp() override
    {
        KitsAndPads::SetUp();
        cama = addSection(1);
        banho = addSection(2);
        // The lookup later shows the bed set at 1234.56, with 1604.93 in "Sugestão" and 10 in
        // "Comissão", and the towel at 24.90, 32.37 and 12.5.
        jogo = addProduct("JOGO DE CAMA", "JCX", "1234.56", cama, "1604.93", "10");
        toalha = addProduct("TOALHA", "TBX", "24.90", banho, "32.37", "12.5");
    }

    ScreenDriver& open()
    {
        ScreenDriver& d = show(Commands::find("OpMontKit")->open(nullptr));
        // The title is checked exactly as the screen spells it.
        EXPECT_EQ(screen->windowTitle(), "Montagem de Kists");
        return d;
    }

    QString box(const QString& name) { return driver->find<QLineEdit>(name)->text(); }

    // A product looked up by what is typed (code, reference or description), then the quantity,
    // and Enter in "OBSERVAÇÃO".
    void addLine(const QString& product, const QString& qt, const QString& obs = "OBS")
    {
        driver->type("edtCodProduto", product);
        driver->key(Qt::Key_Return);
        driver->type("edtQtde", qt);
        driver->type("edtObs", obs);  // leaving "QTDE." recomputes the line total
        settle();
        // Enter in "OBSERVAÇÃO" inserts the line, and settle lets the kit's totals be written.
        driver->key(Qt::Key_Return);
        settle();
    }

    void deleteLine(int row)
    {
        auto* grid = driver->find<QAbstractItemView>("grdItens");
        grid->setCurrentIndex(grid->model()->index(row, 0));
        // The Yes is queued before the action fires, because deleting asks "Excluir Item?".
        messages->answer(Messages::Button::Yes);
        driver->find<QAction>("ExcluirItem")->trigger();
    }

    void showKit(int row)
    {
        // Switches to the listing tab, selects the row and double-clicks its centre; setting the
        // current index first is what gives visualRect that row.
        driver->find<QTabWidget>("PageControl1")->setCurrentIndex(1);
        auto* view = driver->find<QAbstractItemView>("grdKits");
        view->setCurrentIndex(view->model()->index(row, 0));
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->currentIndex()).center());
    }

    QString kit(int codkit)
    {
        // concat_ws skips nulls, so a kit whose vltotal is null comes back as just
        // "description|qtitens".
        return text(QString("select concat_ws('|', descricao, qtitens, vltotal) from cadkit where codkit = %1").arg(codkit));
    }

    int cama = 0, banho = 0, jogo = 0, toalha = 0;
};

TEST(KitMath, LineTotalIsExactToTheCent)
{
    const struct {
        const char* qt;
        const char* punit;
        std::optional<QString> total;
    } cases[] = {
        {"2", "1.234,56", "2469.12"},
        {"3", "0,10", "0.30"},
        {"1,5", "0,333", "0.50"},      // 0.4995 rounds half away from zero
        {"3", "19,99", "59.97"},
        {"0", "10,00", "0.00"},
        {"2", "abc", std::nullopt},
        {"", "1,00", std::nullopt},
    };
    // lineTotal takes quantity and unit price as typed, in the Brazilian form, and returns the
    // total with two decimals, or nothing when either is not a number: 2 × 1234.56 = 2469.12, and
    // 0 × 10 gives 0.00.
    for (const auto& c : cases)
        EXPECT_EQ(KitMath::lineTotal(c.qt, c.punit), c.total) << c.qt << " x " << c.punit;
}

TEST_F(KitScreen, LinesKeepTheKitTotalsCurrentAndRefuseDuplicatesAndUnknownProducts)
{
    ScreenDriver& s = open();
    EXPECT_FALSE(s.find<QWidget>("btnAlterar")->isEnabled());
    s.click("btnNovo");
    // "Novo" writes the kit row straight away, before any line exists.
    ASSERT_EQ(count("select count(*) from cadkit"), 1) << "written at once";
    const int codkit = lastId("cadkit", "codkit");
    s.type("edtDescricao", "kit verao");

    s.type("edtCodProduto", QString::number(jogo));
    s.key(Qt::Key_Return);
    EXPECT_EQ(s.label("lblProduto"), "JOGO DE CAMA");
    EXPECT_EQ(box("edtQtde"), "1");
    EXPECT_EQ(box("edtVlUnitario"), "1.234,56");
    EXPECT_EQ(box("edtVlTotal"), "1.234,56");
    EXPECT_EQ(box("edtSugestao"), "1.604,93");
    EXPECT_EQ(box("edtComissao"), "10,00");
    s.type("edtQtde", "2");
    s.type("edtObs", "PRESENTE");
    settle();
    // 2 × 1234.56 = 2469.12, recomputed when the quantity is left.
    EXPECT_EQ(box("edtVlTotal"), "2.469,12");
    s.key(Qt::Key_Return);
    settle();

    EXPECT_TRUE(messages->texts().isEmpty()) << qPrintable(messages->texts().join(" | "));
    // The line is written at once with four decimals for quantity, prices and commission and two
    // for vlliq; the user is the one the fixture runs as, 7 OPERADOR.
    EXPECT_EQ(rows(QString("select codprod, qt, punit, vlliq, punitsugestao, perccomissao, obs, codusuario, usuario"
                           " from cadkititens where codkit = %1")
                       .arg(codkit)),
        QStringList{QString("%1|2.0000|1234.5600|2469.12|1604.9300|10.0000|PRESENTE|7|OPERADOR").arg(jogo)});
    // The description typed in lower case is written in capitals together with the totals.
    EXPECT_EQ(kit(codkit), "KIT VERAO|1|2469.12") << "the description typed is written with the totals";
    EXPECT_EQ(box("edtCodProduto"), "0");
    addLine(QString::number(toalha), "3");
    EXPECT_EQ(s.label("lblQtItens"), "2");
    EXPECT_EQ(s.label("lblVolumes"), "5");
    // Two products and 2 + 3 = 5 pieces; 2469.12 + 3 × 24.90 = 2543.82, and the suggested total is
    // 2 × 1604.93 + 3 × 32.37 = 3306.97.
    EXPECT_EQ(s.label("lblVlTotal"), "2.543,82");
    EXPECT_EQ(s.label("lblVlSugestao"), "3.306,97");
    EXPECT_EQ(kit(codkit), "KIT VERAO|2|2543.82");

    // Sections alternate: the odd one in white on grey.
    const QAbstractItemModel* lines = s.find<QAbstractItemView>("grdItens")->model();
    ASSERT_EQ(lines->rowCount(), 2);
    EXPECT_EQ(lines->index(0, 0).data().toString(), QString::number(jogo));
    EXPECT_EQ(lines->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(lines->index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::white));
    EXPECT_EQ(lines->index(1, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));

    // A product already on a line is refused, and nothing is written.
    addLine(QString::number(toalha), "1");
    EXPECT_EQ(messages->texts(), QStringList{"Item já lançado"});
    // Found by its reference, but a line takes the product by its code only.
    messages->clear();
    s.type("edtCodProduto", "tbx");
    s.key(Qt::Key_Return);
    EXPECT_EQ(s.label("lblProduto"), "TOALHA");
    // The lookup by reference shows the product, but the insert still wants a product code, so it
    // asks for the item to be found.
    s.click("btnInserir");
    EXPECT_EQ(messages->texts(), QStringList{"Localize o item"});
    EXPECT_EQ(count(QString("select count(*) from cadkititens where codkit = %1").arg(codkit)), 2);

    messages->clear();
    deleteLine(0);
    // With the bed set gone the kit holds one line: 3 × 24.90 = 74.70.
    EXPECT_EQ(kit(codkit), "KIT VERAO|1|74.70");
    deleteLine(0);
    EXPECT_EQ(kit(codkit), "KIT VERAO|0") << "no lines: no value";
    // A kit with no lines cannot be saved, and "Salvar" stays enabled.
    s.click("btnSalvar");
    EXPECT_EQ(messages->texts(), (QStringList{"Excluir Item?", "Excluir Item?", "Nenhum item lançado"}));
    EXPECT_TRUE(s.find<QWidget>("btnSalvar")->isEnabled());

    messages->clear();
    addLine(QString::number(toalha), "2");
    s.click("btnSalvar");
    EXPECT_TRUE(messages->texts().isEmpty()) << qPrintable(messages->texts().join(" | "));
    // Saving writes the count, the total (2 × 24.90 = 49.80), today's date and the user, then goes
    // back to the listing.
    EXPECT_EQ(text(QString("select concat_ws('|', qtitens, vltotal, dtkit = current_date, codusuario, usuario)"
                           " from cadkit where codkit = %1")
                       .arg(codkit)),
        "1|49.80|1|7|OPERADOR");
    EXPECT_EQ(s.find<QTabWidget>("PageControl1")->currentWidget()->objectName(), "tabListagem");
    EXPECT_TRUE(s.find<QWidget>("btnNovo")->isEnabled());
}

// "Inserir" is clicked with the mouse and takes no focus: the quantity just typed has not been
// left, yet the line is written with its total. The boxes are emptied after it, so a code typed
// next without Enter is looked up before anything is written for it. A total typed by hand after
// the quantity is kept.
TEST_F(KitScreen, MouseClickOnInserirWritesTheLineAsTypedAndEmptiesTheBoxes)
{
    ScreenDriver& s = open();
    s.click("btnNovo");
    const int codkit = lastId("cadkit", "codkit");
    s.type("edtCodProduto", QString::number(toalha));
    s.key(Qt::Key_Return);
    s.type("edtQtde", "3");
    auto* inserir = s.find<QPushButton>("btnInserir");
    // A mouse click does not take focus, so the quantity box is never left before the insert.
    QTest::mouseClick(inserir, Qt::LeftButton);
    settle();
    EXPECT_TRUE(messages->texts().isEmpty()) << qPrintable(messages->texts().join(" | "));
    EXPECT_EQ(rows(QString("select codprod, qt, vlliq from cadkititens where codkit = %1").arg(codkit)),
        QStringList{QString("%1|3.0000|74.70").arg(toalha)});
    EXPECT_EQ(text(QString("select vltotal from cadkit where codkit = %1").arg(codkit)), "74.70");
    for (const char* name : {"edtQtde", "edtVlUnitario", "edtVlTotal", "edtSugestao", "edtComissao", "edtObs"})
        EXPECT_EQ(box(name), "") << name;
    EXPECT_EQ(box("edtCodProduto"), "0");

    // A code typed without Enter: looked up, nothing written yet; then inserted with its own price.
    s.type("edtCodProduto", QString::number(jogo));
    // With only a code typed, the click looks the product up and writes no line, leaving its price
    // ready to go on with.
    QTest::mouseClick(inserir, Qt::LeftButton);
    settle();
    EXPECT_EQ(count(QString("select count(*) from cadkititens where codkit = %1").arg(codkit)), 1);
    EXPECT_EQ(box("edtVlUnitario"), "1.234,56");
    s.type("edtQtde", "2");
    s.type("edtVlTotal", "2.400,00");  // a discount typed by hand
    QTest::mouseClick(inserir, Qt::LeftButton);
    settle();
    // The total typed by hand, 2400.00, is written in place of 2 × 1234.56.
    EXPECT_EQ(text(QString("select concat_ws('|', qt, vlliq) from cadkititens where codkit = %1 and codprod = %2")
                       .arg(codkit)
                       .arg(jogo)),
        "2.0000|2400.00");
}

TEST_F(KitScreen, CancelAfterNovoRemovesTheKitAfterEditarKeepsItsLines)
{
    const int antigo = addKit("KIT ANTIGO", {{jogo, "1", "1234.56"}});
    ScreenDriver& s = open();
    s.click("btnNovo");
    const int novo = lastId("cadkit", "codkit");
    addLine(QString::number(jogo), "1");
    ASSERT_EQ(count(QString("select count(*) from cadkititens where codkit = %1").arg(novo)), 1);
    s.click("btnCancelar");
    // Cancelling after "Novo" removes the kit written at once, along with its lines.
    EXPECT_EQ(count(QString("select count(*) from cadkit where codkit = %1").arg(novo)), 0);
    EXPECT_EQ(count(QString("select count(*) from cadkititens where codkit = %1").arg(novo)), 0);

    s.type("edtPesquisa", "ANTIGO");
    ASSERT_EQ(s.rowCount("grdKits"), 1);
    showKit(0);
    EXPECT_TRUE(s.find<QWidget>("btnAlterar")->isEnabled());
    s.click("btnAlterar");
    addLine(QString::number(toalha), "2");
    s.type("edtDescricao", "OUTRO NOME");
    // After "Editar" the line inserted was already written, so cancelling keeps it and drops only
    // the unsaved description.
    s.click("btnCancelar");
    EXPECT_TRUE(messages->texts().isEmpty()) << qPrintable(messages->texts().join(" | "));
    // 1234.56 + 2 × 24.90 = 1284.36 over two lines.
    EXPECT_EQ(kit(antigo), "KIT ANTIGO|2|1284.36") << "the line stays, the pending description does not";
}

TEST_F(KitScreen, DeletedKitTakesItsLinesButNotItsPadsAndGerarBlocosOpensBlockEntry)
{
    const int codkit = addKit("KIT APAGAR", {{jogo, "1", "1234.56"}, {toalha, "1", "24.90"}});
    const int trip = addTrip();
    addPad(trip, codkit, 1, QDate::currentDate(), QDate::currentDate());
    ScreenDriver& s = open();

    // The button opens block entry as a modal dialog, which the second function only checks and
    // then lets close.
    driveModal([&] { s.click("btnGerarBlocos"); },
        [](ScreenDriver& bloco) { EXPECT_EQ(bloco.screen()->windowTitle(), "Lançamento de Blocos"); });

    // The first search option is picked before the kit's number is typed into the search box.
    s.find<DbRadioGroup>("rgPesquisa")->button(0)->click();
    s.type("edtPesquisa", QString::number(codkit));
    ASSERT_EQ(s.rowCount("grdKits"), 1);
    showKit(0);
    EXPECT_EQ(s.rowCount("grdItens"), 2);
    messages->answer(Messages::Button::Yes);
    s.click("btnExcluir");
    EXPECT_EQ(messages->texts(), QStringList{"Deseja excluir o kit?"});
    EXPECT_EQ(count(QString("select count(*) from cadkit where codkit = %1").arg(codkit)), 0);
    EXPECT_EQ(count(QString("select count(*) from cadkititens where codkit = %1").arg(codkit)), 0);
    // Deleting the kit removes its lines but leaves the pad that refers to it.
    EXPECT_EQ(count(QString("select count(*) from cadbloco where codkit = %1").arg(codkit)), 1);
    // With no kit loaded, "Excluir" and "Alterar" are off.
    EXPECT_FALSE(s.find<QWidget>("btnExcluir")->isEnabled());
    EXPECT_FALSE(s.find<QWidget>("btnAlterar")->isEnabled());
}

}  // namespace
