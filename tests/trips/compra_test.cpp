// The merchandise purchase ("COMPRA DE MERCADORIA"): an order's header, its lines and the stock
// they raise when the order is saved.

#include "db/Format.h"
#include "registry/TfrmBuscaFornecedor.h"
#include "stock_fixture.h"
#include "trips/StockMoves.h"

#include <QAbstractItemView>
#include <QAction>
#include <QDate>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// Helpers that drive the purchase screen by its widget object names, as a person would, and read
// its boxes back; they act through driver, so openCompra must run before any of them.
class Compra : public StockScreens {
protected:
    // Opens the screen by its command name and returns its driver by reference, so a test can
    // click and type on the same screen the helpers use.
    ScreenDriver& openCompra()
    {
        ScreenDriver& d = open("OpCompraMercadoria");
        EXPECT_EQ(screen->windowTitle(), "Compra de Mercadoria");
        return d;
    }

    // Types into the box and leaves it with Enter, letting the step on leaving run.
    void typeAndLeave(const QString& box, const QString& text)
    {
        driver->type(box, text);
        driver->key(Qt::Key_Return);
        // settle lets the step run on leaving the box (a lookup, a check or an insert) finish
        // before the caller reads the boxes, the grid or the database.
        settle();
    }

    // A line as a person adds it: the product looked up, then quantity and price, Enter out of "Preço".
    void addLine(int codprod, const QString& qtde, const QString& preco)
    {
        // The code goes first and is left with Enter, so the lookup fills price and quantity; the
        // quantity typed next then replaces the offered "1", and Enter out of "Preço" inserts the
        // line.
        typeAndLeave("edtCodProduto", QString::number(codprod));
        driver->type("edtQtde", qtde);
        typeAndLeave("edtPreco", preco);
    }

    bool enabled(const QString& name) { return driver->find<QWidget>(name)->isEnabled(); }
    // Reads the box's text as shown, so amounts come back in the Brazilian form, such as "13,70".
    QString box(const QString& name) { return driver->find<QLineEdit>(name)->text(); }

    void deleteLine(int row)
    {
        auto* grid = driver->find<QAbstractItemView>("grdItens");
        grid->setCurrentIndex(grid->model()->index(row, 0));
        // The Yes is queued before the action fires, because deleting asks "Excluir Lançamento?"
        // and waits for an answer.
        messages->answer(Messages::Button::Yes);
        driver->find<QAction>("actExcluirLancamento")->trigger();
    }

    // Works because "Novo" writes the header at once; with no row in pedcompra the null max
    // becomes 0.
    int lastOrder() { return database().scalar("select max(numped) from pedcompra").toInt(); }
};

TEST_F(Compra, SavedOrderRaisesStockByEveryLineLeftInIt)
{
    const int toalha = addProduct("TOALHA DE BANHO", "13.70", "10");
    const int tapete = addProduct("TAPETE DE SALA", "41.25", "4");
    const int fornec = addSupplier("TEXTIL NORDESTE LTDA");
    ScreenDriver& d = openCompra();
    // The date box already holds today in formatDate's form before "Novo", while the line boxes
    // stay disabled until an order is open.
    EXPECT_EQ(box("edtDtCompra"), formatDate(QDate::currentDate()));
    EXPECT_FALSE(enabled("edtCodProduto"));

    d.click("btnNovo");
    // Read straight after "Novo", the highest number is this order's header, which exists with no
    // supplier yet.
    const int order = lastOrder();
    EXPECT_EQ(count(QStringLiteral("select count(*) from pedcompra where numped = %1 and codfornec is null").arg(order)), 1)
        << "the header exists at once";
    // While an order is open "Sair" is disabled, which is also what keeps Esc from closing the
    // screen.
    EXPECT_FALSE(enabled("btnSair"));
    typeAndLeave("edtCodFornecedor", QString::number(fornec));
    EXPECT_EQ(box("edtFornecedor"), "TEXTIL NORDESTE LTDA");

    // The lookup offers the product's cost price and one piece.
    typeAndLeave("edtCodProduto", QString::number(toalha));
    EXPECT_EQ(box("edtDescricao"), "TOALHA DE BANHO");
    EXPECT_EQ(box("edtPreco"), "13,70");
    EXPECT_EQ(box("edtQtde"), "1");

    // Two lines of one product, amounts in the Brazilian form, the first by leaving "Preço",
    // the second by the insert button; a third line deleted before saving.
    d.type("edtQtde", "2");
    // "1.234,50" uses a dot for thousands and a comma for decimals, so the price is 1234.50;
    // leaving "Preço" inserts the line, moves focus back to the product and empties the quantity.
    typeAndLeave("edtPreco", "1.234,50");
    EXPECT_EQ(d.focused(), d.find<QWidget>("edtCodProduto"));
    EXPECT_TRUE(box("edtQtde").isEmpty());
    typeAndLeave("edtCodProduto", QString::number(toalha));
    d.type("edtQtde", "1,5");
    d.type("edtPreco", "10");
    // The button inserts without any box being left, so this second line comes from the click
    // alone.
    d.click("btnInserir");
    settle();
    addLine(tapete, "3", "40");
    ASSERT_EQ(d.rowCount("grdItens"), 3);
    EXPECT_EQ(d.cell("grdItens", 0, 3), "1.234,50");
    // 2 × 1234.50 + 1.5 × 10 + 3 × 40 = 2469.00 + 15.00 + 120.00 = 2604.00.
    EXPECT_EQ(d.label("lblTotal"), "2.604,00");
    deleteLine(2);
    EXPECT_EQ(d.rowCount("grdItens"), 2);
    // Removing the third line (3 × 40 = 120.00) leaves 2604.00 − 120.00 = 2484.00.
    EXPECT_EQ(d.label("lblTotal"), "2.484,00");
    EXPECT_EQ(messages->texts(), QStringList{"Excluir Lançamento?"}) << "no refusal on the way";

    d.click("btnSalvar");
    settle();
    // Only lines left at saving count: 10 + 2 + 1.5 = 13.5 towels, and the deleted carpet line
    // leaves 4 untouched.
    EXPECT_EQ(stock(toalha), "13.5000/13.5000");
    EXPECT_EQ(stock(tapete), "4.0000/4.0000");
    QSqlQuery h(database().db());
    ASSERT_TRUE(h.exec(QStringLiteral("select codfornec, valor, dtpedido, hrpedido is not null, codusuario, usuario,"
                                      " codempresa from pedcompra where numped = %1").arg(order)));
    ASSERT_TRUE(h.next());
    EXPECT_EQ(h.value(0).toInt(), fornec);
    // The header's value is the total of the remaining lines, written with two decimals and a dot.
    EXPECT_EQ(h.value(1).toString(), "2484.00");
    EXPECT_EQ(h.value(2).toDate(), QDate::currentDate());
    EXPECT_EQ(h.value(3).toInt(), 1);
    EXPECT_EQ(h.value(4).toInt(), 1);
    EXPECT_EQ(h.value(5).toString(), "ADMIN");
    EXPECT_EQ(h.value(6).toInt(), 1);
    // After saving the screen is idle again: "Novo" and "Sair" come back, "Salvar" and the grid go
    // off.
    EXPECT_TRUE(enabled("btnNovo"));
    EXPECT_TRUE(enabled("btnSair"));
    EXPECT_FALSE(enabled("btnSalvar"));
    EXPECT_FALSE(enabled("grdItens")) << "lines cannot be removed after saving";
}

TEST_F(Compra, LineNeedsQuantityPriceAndAnExistingProduct)
{
    const int lencol = addProduct("LENCOL SOLTEIRO");
    ScreenDriver& d = openCompra();
    d.click("btnNovo");
    const struct {
        const char* qtde;
        const char* preco;
        int codprod;
        const char* refusal;
    } cases[] = {
        {"", "10", lencol, "Informe a quantidade"},
        {"0", "10", lencol, "Informe a quantidade"},
        {"-2", "10", lencol, "Informe a quantidade"},
        {"dois", "10", lencol, "Informe a quantidade"},
        {"1", "0,00", lencol, "Informe o preço"},
        {"1", "-5", lencol, "O valor não pode ser negativo."},
        {"1", "10,005", lencol, "O valor '10,005' tem mais de duas casas decimais."},
        {"1", "10", 0, "Informe o produto"},
        {"1", "10", lencol + 1000, "Informe o produto"},
    };
    // Each case has exactly one bad field, so the single expected message names that field;
    // clearing the messages first keeps only this click's messages.
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.qtde + QStringLiteral(" / ") + c.preco));
        d.find<QLineEdit>("edtQtde")->setText(c.qtde);
        d.find<QLineEdit>("edtPreco")->setText(c.preco);
        // setText changes the boxes without focus moving, so no lookup or check on leaving runs
        // and the refusal comes from the insert alone; lencol + 1000 is a code no product was
        // given.
        d.find<QLineEdit>("edtCodProduto")->setText(QString::number(c.codprod));
        messages->clear();
        d.click("btnInserir");
        EXPECT_EQ(messages->texts(), QStringList{c.refusal});
        // Every refusal is shown under the same caption.
        EXPECT_EQ(messages->last()->caption, "Atenção");
    }
    // No refused case wrote a line.
    EXPECT_EQ(count("select count(*) from pedcompraitens"), 0);
}

TEST_F(Compra, OrderWithoutLinesSavesAtZeroAndCancelRemovesHeaderWithLines)
{
    const int cobertor = addProduct("COBERTOR CASAL", "60.00", "7");
    const int fornec = addSupplier("FIACAO DO VALE");
    ScreenDriver& d = openCompra();

    // Cancelled: the header and the lines it had go, the stock stays.
    d.click("btnNovo");
    const int cancelled = lastOrder();
    // Esc is pressed while "Sair" is still disabled, so the screen stays open.
    d.key(Qt::Key_Escape);
    EXPECT_TRUE(d.isOpen()) << "Esc acts only while \"Sair [ESC]\" is enabled";
    typeAndLeave("edtCodFornecedor", QString::number(fornec));
    addLine(cobertor, "5", "60");
    // A line is written as soon as it is inserted, before the order is saved.
    ASSERT_EQ(count(QStringLiteral("select count(*) from pedcompraitens where numped = %1").arg(cancelled)), 1);
    // Cancelling deletes the header and its written lines; stock is raised only on saving, so the
    // blanket count stays at 7.
    d.click("btnCancelar");
    settle();
    EXPECT_EQ(count("select count(*) from pedcompra"), 0);
    EXPECT_EQ(count("select count(*) from pedcompraitens"), 0);
    EXPECT_EQ(stock(cobertor), "7.0000/7.0000");
    EXPECT_TRUE(enabled("btnNovo"));
    EXPECT_FALSE(enabled("edtCodFornecedor"));

    // Without a known supplier nothing is saved; without lines the order is worth 0.
    d.click("btnNovo");
    const int empty = lastOrder();
    // The new header does not take back the cancelled header's number.
    EXPECT_NE(empty, cancelled);
    messages->clear();
    messages->answer(Messages::Button::No);  // leaving the empty supplier box for the button asks
    d.click("btnSalvar");
    settle();
    // The refusal comes before the offer to search, and the queued No keeps any search from
    // opening.
    EXPECT_EQ(messages->texts(), (QStringList{"Informe o fornecedor", "Localizar um Fornecedor?"}));
    // A refused save leaves the order open to save again.
    EXPECT_TRUE(enabled("btnSalvar"));
    typeAndLeave("edtCodFornecedor", QString::number(fornec));
    d.click("btnSalvar");
    settle();
    // An order with no lines is saved with a value of 0.00 and moves no stock.
    EXPECT_EQ(database().scalar(QStringLiteral("select valor from pedcompra where numped = %1").arg(empty)).toString(), "0.00");
    EXPECT_EQ(stock(cobertor), "7.0000/7.0000");
    EXPECT_FALSE(enabled("btnSalvar"));
    // With "Sair" enabled again after saving, Esc closes the screen.
    d.key(Qt::Key_Escape);
    EXPECT_FALSE(d.isOpen());
}

TEST_F(Compra, UnknownCodesOfferTheSearches)
{
    const int jogo = addProduct("JOGO AMERICANO", "8.90");
    addSupplier("ALGODOEIRA SERTANEJA");
    const int fornec = addSupplier("MALHARIA CEARENSE");
    ScreenDriver& d = openCompra();
    d.click("btnNovo");

    messages->answer(Messages::Button::No);
    typeAndLeave("edtCodFornecedor", "999");
    // An unknown supplier code offers the search; answering No puts "0" back in the box.
    EXPECT_EQ(messages->lastText(), "Localizar um Fornecedor?");
    EXPECT_EQ(box("edtCodFornecedor"), "0");

    messages->answer(Messages::Button::Yes);
    d.type("edtCodFornecedor", "998");
    // driveModal runs the first function, which opens the modal search, and drives that dialog
    // with the second; "MALHARIA" leaves one of the two suppliers, and Down then Enter picks it.
    driveModal([&] { d.key(Qt::Key_Return); settle(); },
               [](ScreenDriver& dialog) {
                   dialog.type("Edit1", "MALHARIA");
                   ASSERT_EQ(dialog.rowCount("DBGrid1"), 1);
                   dialog.key(Qt::Key_Down);
                   dialog.key(Qt::Key_Return);
               });
    EXPECT_EQ(box("edtCodFornecedor"), QString::number(fornec));
    EXPECT_EQ(box("edtFornecedor"), "MALHARIA CEARENSE");
    d.show();  // the screen is the active window again once the search closed

    // The product picked is looked up as if typed: description, cost price, one piece.
    messages->answer(Messages::Button::Yes);
    // An empty product code left with Enter offers the product search, just as an unknown code
    // does.
    d.type("edtCodProduto", "");
    driveModal([&] { d.key(Qt::Key_Return); settle(); },
               [](ScreenDriver& dialog) {
                   EXPECT_EQ(dialog.screen()->windowTitle(), "Buscar Produtos");
                   dialog.type("Edit1", "AMERIC");
                   ASSERT_EQ(dialog.rowCount("DBGrid1"), 1);
                   dialog.key(Qt::Key_Return);  // to the grid
                   dialog.key(Qt::Key_Return);  // the pick
               });
    EXPECT_EQ(box("edtCodProduto"), QString::number(jogo));
    EXPECT_EQ(box("edtDescricao"), "JOGO AMERICANO");
    EXPECT_EQ(box("edtPreco"), "8,90");
    EXPECT_EQ(box("edtQtde"), "1");
    // Both queued Yes answers were used, so both offers to search appeared.
    EXPECT_TRUE(messages->allAnswersUsed());
}

TEST_F(Compra, FailedStockUpdateLeavesTheOrderUnsavedToSaveAgain)
{
    const int toalha = addProduct("TOALHA DE ROSTO", "5.00", "10");
    const int tapete = addProduct("TAPETE BANHEIRO", "15.00", "10");
    const int fornec = addSupplier("TEXTIL NORDESTE LTDA");
    ScreenDriver& d = openCompra();
    d.click("btnNovo");
    const int order = lastOrder();
    typeAndLeave("edtCodFornecedor", QString::number(fornec));
    addLine(toalha, "2", "5");
    addLine(tapete, "3", "15");

    // The second product's update is refused after the first one went through.
    database().exec(QStringLiteral("create trigger falha_estoque before update on cadprod for each row"
                                   " begin if new.codprod = %1 then signal sqlstate '45000' set message_text ="
                                   " 'estoque recusado'; end if; end").arg(tapete));
    // The trigger above fails any update of the carpet's cadprod row with SQLSTATE 45000, so the
    // save breaks after the towel's row was updated.
    messages->clear();
    messages->answer(Messages::Button::No);  // leaving the emptied product box for the button asks
    messages->expectErrors();
    d.click("btnSalvar");
    settle();
    // The trigger is dropped before any ASSERT can end the test early, so it never outlives this
    // test.
    database().exec("drop trigger falha_estoque");
    ASSERT_FALSE(messages->texts().isEmpty());
    EXPECT_TRUE(messages->texts().first().contains("estoque recusado")) << qPrintable(messages->texts().join('|'));
    // The towel's raise does not stay either: the save's stock updates are kept or dropped
    // together.
    EXPECT_EQ(stock(toalha), "10.0000/10.0000");
    EXPECT_EQ(stock(tapete), "10.0000/10.0000");
    // The header did not get its supplier, so the order was not saved.
    EXPECT_TRUE(database().scalar(QStringLiteral("select codfornec from pedcompra where numped = %1").arg(order)).isNull());
    EXPECT_TRUE(enabled("btnSalvar")) << "the order stays open";

    d.click("btnSalvar");
    settle();
    // With the trigger gone the same order saves: 10 + 2 = 12 towels and 10 + 3 = 13 carpets.
    EXPECT_EQ(stock(toalha), "12.0000/12.0000");
    EXPECT_EQ(stock(tapete), "13.0000/13.0000");
    EXPECT_FALSE(enabled("btnSalvar"));
}

// Two machines save orders of the same product while a third holds its row: both raises wait for
// the row and both count, because each adds to what the row holds when it gets it.
TEST_F(Compra, TwoConnectionsRaisingOneProductAtOnceKeepBothRaises)
{
    const int toalha = addProduct("TOALHA DE BANHO", "13.70", "10");
    const int fornec = addSupplier("TEXTIL NORDESTE LTDA");
    QStringList orders;
    for (const char* qtde : {"5", "7"}) {
        // Two headers with default values, each with a single line written straight into the
        // tables: 5 and 7 towels at 1.
        database().exec("insert into pedcompra () values ()");
        const QString numped = database().scalar("select last_insert_id()").toString();
        database().exec(QStringLiteral("insert into pedcompraitens (numped, codprod, qtde, vlunit, vltotal)"
                                       " values (%1, %2, %3, 1, %3)").arg(numped).arg(toalha).arg(qtde));
        orders << numped;
    }

    const ConnectionParams params = database().params();
    // Each thread writes only its own flag, and the flags are read only after both threads have
    // been waited for.
    bool saved[2] = {false, false};
    {
        QString error;
        ASSERT_TRUE(Db::openNamed("holder", params, &error)) << qPrintable(error);
        QSqlDatabase holder = QSqlDatabase::database("holder");
        // A transaction on its own connection with SELECT ... FOR UPDATE locks the towel's row
        // until the commit, so both saves must wait for it.
        ASSERT_TRUE(holder.transaction());
        QSqlQuery hold(holder);
        ASSERT_TRUE(hold.exec(QStringLiteral("select qtestoque from cadprod where codprod = %1 for update").arg(toalha)));

        QList<QThread*> machines;
        for (int i = 0; i < 2; ++i) {
            // Each thread opens its own named connection, because a Qt database connection may
            // only be used in the thread that created it.
            machines << QThread::create([&, i] {
                const QString name = QStringLiteral("machine%1").arg(i);
                {
                    QString e;
                    if (Db::openNamed(name, params, &e))
                        saved[i] = StockMoves::savePurchase(orders[i], QString::number(fornec), QDate::currentDate(),
                                                            QSqlDatabase::database(name));
                    // The inner scope drops every handle to the connection before removeDatabase,
                    // which Qt needs so that it does not warn that the connection is still in use.
                    QSqlDatabase::database(name, false).close();
                }
                QSqlDatabase::removeDatabase(name);
            });
            machines.last()->start();
        }
        // Both wait for the held row before it is let go.
        QSqlQuery waits(database().db());
        int waiting = 0;
        // Polls the server's process list for up to 5000 ms until two statements beginning with
        // "update cadprod" show up, both blocked on the held row.
        QTest::qWaitFor(
            [&] {
                waiting = waits.exec("select count(*) from information_schema.processlist where info like 'update cadprod%'")
                                  && waits.next()
                              ? waits.value(0).toInt()
                              : 0;
                return waiting >= 2;
            },
            5000);
        EXPECT_EQ(waiting, 2);
        // The commit releases the lock, and the two waiting updates then run one after the other.
        EXPECT_TRUE(holder.commit());
        for (QThread* t : machines) {
            t->wait();
            delete t;
        }
        holder.close();
    }
    QSqlDatabase::removeDatabase("holder");

    EXPECT_TRUE(saved[0]);
    EXPECT_TRUE(saved[1]);
    // 10 + 5 + 7 = 22; a save that wrote a stock it had read before the lock was released would
    // lose one of the raises.
    EXPECT_EQ(stock(toalha), "22.0000/22.0000");
}

}  // namespace
