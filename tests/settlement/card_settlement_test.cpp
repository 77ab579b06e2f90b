// The settlement of a collection card: sold and returned pieces, exchanges, the customer's
// commission, the payment and the remainder, and leaving.

#include "settlement_fixture.h"
#include "support/Clerk.h"

#include "db/DemoData.h"
#include "db/FixedPoint.h"
#include "db/Receivables.h"
#include "settlement/CardSettlement.h"
#include "settlement/TfrmPrestacaoDeContas.h"
#include "settlement/TfrmTrocaBuscaProduto.h"
#include "support/SameMoment.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>

using Messages::Button;

// ---------------------------------------------------------------- arithmetic

TEST(CardArithmetic, RemainderFallsDueOnTheSameDayNextMonthOrTheLastDayOfAShorterOne)
{
    // Each case pairs a settlement day with the due date expected for its remainder. The day is
    // kept when the next month has it, and otherwise the month's last day is used: 31/01/2027
    // gives 28/02/2027, while 31/01/2028 in a leap year gives 29/02/2028, and 31/12/2027 crosses
    // into 31/01/2028.
    const struct {
        QDate dia, vencimento;
    } cases[] = {
        {{2027, 1, 31}, {2027, 2, 28}}, {{2028, 1, 31}, {2028, 2, 29}}, {{2027, 1, 29}, {2027, 2, 28}},
        {{2027, 3, 31}, {2027, 4, 30}}, {{2027, 12, 31}, {2028, 1, 31}}, {{2027, 6, 15}, {2027, 7, 15}},
    };
    // The ISO date is streamed into the failure message so that a failing case names its own day.
    for (const auto& c : cases)
        EXPECT_EQ(CardSettlement::vencimentoRestante(c.dia), c.vencimento) << c.dia.toString(Qt::ISODate).toStdString();
}

// Quantities carry four decimals and money carries two, so 50000 is 5 pieces, 33333 is 3,3333 each
// and 1667 is 16,67 in cents.
TEST(CardArithmetic, SoldQuantitySplitsTheLineAndRefusesWhatCannotBe)
{
    using CardSettlement::SoldRefusal;
    // 5 pieces at 3,3333 each, the line's total 16,67 as the pad was made.
    const qint64 qt = 50000, punit = 33333, vlliq = 1667;
    // Refused cases list only the refusal; their quantity fields stay zero and are never compared.
    const struct {
        const char* typed;
        SoldRefusal refusal;
        qint64 qtvendido, qtdevolvido, vlvendido, vldevolvido;
    } cases[] = {
        {"5", SoldRefusal::None, 50000, 0, 1667, 0},        // sold whole: the line's own total
        {"3", SoldRefusal::None, 30000, 20000, 1000, 667},  // 9,9999 and 6,6666 to the cent
        {"0", SoldRefusal::None, 0, 50000, 0, 1667},
        {"2,5", SoldRefusal::None, 25000, 25000, 833, 833},  // 8,33325 halves to even
        {"6", SoldRefusal::AboveCarried},
        {"-1", SoldRefusal::Negative},
        {"dois", SoldRefusal::NotANumber},
        {"", SoldRefusal::NotANumber},
    };
    // Worked example for "3": 3 × 3,3333 = 9,9999, which rounds to 1000 cents, and 2 × 3,3333 =
    // 6,6666, which rounds to 667. The two parts add back to the line's 1667.
    for (const auto& c : cases) {
        const auto r = CardSettlement::vendido(QString::fromUtf8(c.typed), qt, punit, vlliq);
        EXPECT_EQ(r.refusal, c.refusal) << c.typed;
        // When the input is refused, the test does not check the sale's contents, so checking
        // stops at the refusal code.
        if (c.refusal != SoldRefusal::None)
            continue;
        EXPECT_EQ(r.sale.qtvendido, c.qtvendido) << c.typed;
        EXPECT_EQ(r.sale.qtdevolvido, c.qtdevolvido) << c.typed;
        EXPECT_EQ(r.sale.vlvendido, c.vlvendido) << c.typed;
        EXPECT_EQ(r.sale.vldevolvido, c.vldevolvido) << c.typed;
    }
}

TEST(CardArithmetic, AmountsReadExactlyAndRoundHalvesToEven)
{
    // Parsing is decimal rather than binary, so "0.1" at two places is exactly 10 cents and not 9
    // or 10 by luck of a double.
    EXPECT_EQ(FixedPoint::parse("0.1", 2), 10);
    EXPECT_EQ(FixedPoint::parse("1234.5678", 4), 12345678);
    // An exact tie at the cut rounds to the even neighbour: 0,125 goes down to 12 because 2 is
    // even, and 0,135 goes up to 14.
    EXPECT_EQ(FixedPoint::parse("0.125", 2), 12);
    EXPECT_EQ(FixedPoint::parse("0.135", 2), 14);
    // Ties round the same way on either sign, so -0,125 gives -12 and not -13.
    EXPECT_EQ(FixedPoint::parse("-0.125", 2), -12);
    EXPECT_EQ(FixedPoint::parse("abc", 2), std::nullopt);
    // The double 0.1 + 0.2 is 0.30000000000000004, and it still reads as 30 cents at two places.
    EXPECT_EQ(FixedPoint::fromValue(QVariant(0.1 + 0.2), 2), 30);
    // A value below one unit is written with its sign and a leading zero, as SQL expects a decimal
    // literal.
    EXPECT_EQ(FixedPoint::toSql(-5, 2), "-0.05");
    // The first argument is an amount in cents and the second is the percent with four decimals,
    // so 100000 means 10%. 10% of 12345 is 1234,5, which halves to the even 1234.
    EXPECT_EQ(CardSettlement::comissaoSobre(12345, 100000), 1234) << "10% of 123,45 is 12,345: halves to even";
    // 10% of 12355 is 1235,5, and halving to even gives 1236 here because 1235 is odd.
    EXPECT_EQ(CardSettlement::comissaoSobre(12355, 100000), 1236);
}

// ---------------------------------------------------------------- the screen

class CardSettlementScreen : public Settlement {
protected:
    // Every test starts from the same pad: one customer, an earlier trip, and a card numbered 12
    // carrying 5 earrings at 10,00 and 2 necklaces at 20,00, for 90,00 in total.
    void SetUp() override
    {
        Settlement::SetUp();
        // These tables are written by the tests themselves, so they are emptied first; leftover
        // receivables or commission bands would change every figure.
        for (const char* table : {"contasreceber", "comissaoparam", "cadparametos"})
            database().exec(QString("delete from %1").arg(table));
        // The trigger is created by the failure test. It is dropped here and again in TearDown so
        // that an aborted run cannot leave later inserts failing.
        database().exec("drop trigger if exists falha_restante");
        // Account 7 is the merchandise-sale account that the payment test expects on every
        // receivable it writes.
        database().exec("insert into cadparametos (codfilial, contavendamerc) values (1, 7)");
        database().exec("insert into cadsecao (codsecao, secao, OrdemTabela, codfilial) values (1, 'BIJUTERIAS', 1, 1),"
                        " (2, 'PERFUMES', 2, 1)");
        // Product 3 is not on the pad. It is used by the exchange tests, where its punit 15,5 and
        // psugestao 29,9 reappear as the panel's price and the line's prsugerido.
        database().exec("insert into cadprod (codprod, descricao, codsecao, punit, psugestao, codfilial) values"
                        " (1, 'BRINCO DOURADO', 1, 10, 18, 1), (2, 'COLAR PRATA', 1, 20, 35, 1),"
                        " (3, 'PERFUME FLOR', 2, 15.5, 29.9, 1)");
        cliente = addCustomer("MARIA DAS DORES");
        // The pad belongs to this earlier trip, while the card that collects it uses the fixture's
        // viagem, so the two codes differ.
        origem = addTrip("VIAGEM ANTERIOR", -60);
        // The pad placed on the earlier trip: 5 earrings at 10,00 and 2 necklaces at 20,00.
        database().exec(QString("insert into cadbloco (descricao, codlote, codviagem, codkit, numficha, codcli, codfunc,"
                                " vltotal) values ('KIT A', %1, %1, 1, 12, %2, %3, 90)")
                            .arg(origem)
                            .arg(cliente)
                            .arg(vendedor1));
        // The generated id is kept because every query and update in the tests filters on this
        // pad.
        bloco = lastId("cadbloco", "codbloco");
        // Each line's vlliq is qt × punit (5 × 10 = 50 and 2 × 20 = 40), and numficha 12 matches
        // the card built in card().
        database().exec(QString("insert into cadblocoitens (codbloco, codlote, codprod, qt, punit, vlliq, codcli, codfunc,"
                                " numficha) values (%1, %2, 1, 5, 10, 50, %3, %4, 12), (%1, %2, 2, 2, 20, 40, %3, %4, 12)")
                            .arg(bloco)
                            .arg(origem)
                            .arg(cliente)
                            .arg(vendedor1));
    }

    void TearDown() override
    {
        Settlement::TearDown();
        database().exec("drop trigger if exists falha_restante");
    }

    // The card's codlote is viagem and not origem, so receivables written through it carry the
    // collecting trip as CodLote, as the payment tests expect.
    CollectionCard card() const
    {
        CollectionCard c;
        c.codbloco = bloco;
        c.codcli = cliente;
        c.codrepresentante = vendedor1;
        c.codlote = viagem;
        c.numficha = 12;
        c.cliente = "MARIA DAS DORES";
        return c;
    }

    // Each call builds a fresh screen and replaces the driver. This lets a test reopen the card to
    // read figures changed in the database.
    ScreenDriver& abre()
    {
        screen = new TfrmPrestacaoDeContas(card());
        driver.emplace(screen);
        driver->show();
        return *driver;
    }

    TfrmPrestacaoDeContas* ficha() const { return static_cast<TfrmPrestacaoDeContas*>(screen.data()); }

    // The bounds and the percent are pasted into the SQL as literal text, so they are passed in
    // the database's format, such as "100.01".
    static void band(const char* inicio, const char* fim, const char* perc)
    {
        database().exec(QString("insert into comissaoparam (descricao, vlinicial, valorfim, perccomissao)"
                                " values ('FAIXA', %1, %2, %3)").arg(inicio, fim, perc));
    }

    // Types into the sold cell of the row and presses Enter, as a person does.
    void vende(int row, const QString& typed)
    {
        // The row is selected and the grid focused before typing, because the first key typed into
        // the grid is what opens the sold cell.
        auto* grid = driver->find<DataGrid>("DBGrid2");
        selectRow("DBGrid2", row);
        grid->setFocus();
        QTest::keyClicks(grid, typed.left(1));
        ASSERT_TRUE(grid->isTyping()) << "typing opens the sold cell";
        // After the first key, the focus widget is the cell's editor, so the rest of the text and
        // the Enter go to it rather than to the grid.
        QWidget* editor = QApplication::focusWidget();
        if (typed.size() > 1)
            QTest::keyClicks(editor, typed.mid(1));
        QTest::keyClick(editor, Qt::Key_Return);
        for (int i = 0; i < 3; ++i)  // the cell hands its text over, then the line is recorded
            settle();
    }

    // concat_ws joins the named fields with spaces and skips nulls. That is why callers checking
    // for an unwritten line wrap each field in ifnull.
    QString line(int codprod, const char* fields)
    {
        return database()
            .scalar(QString("select concat_ws(' ', %1) from cadblocoitens where codbloco = %2 and codprod = %3")
                        .arg(fields)
                        .arg(bloco)
                        .arg(codprod))
            .toString();
    }

    // The amount is typed into the payment field and entered with the insert button, exactly as a
    // clerk does.
    void lanca(const QString& valor)
    {
        driver->type("edtValor", valor);
        driver->click("btnInserirEntrada");
    }

    // One string per receivable of the pad, in insertion order. An open remainder shows as
    // "aberto" in place of its settlement date.
    QStringList receivables()
    {
        QStringList out;
        QSqlQuery q(database().db());
        q.exec(QString("select parcela, vlliq, ifnull(dtquitacao, 'aberto'), dtvencimento, vlcomissaocliente, CodLote,"
                       " CodFilial, codcli, historico from contasreceber where codbloco = %1 order by codrec")
                   .arg(bloco));
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < 9; ++i)
                row << q.value(i).toString();
            out << row.join(' ');
        }
        return out;
    }

    // The pad's receivables as "amount pago|aberto", in the order written.
    QStringList amounts()
    {
        QStringList out;
        QSqlQuery q(database().db());
        // The cast trims the stored four decimals to two, so 30.0000 is reported as 30.00.
        q.exec(QString("select cast(vlliq as decimal(15,2)), if(dtquitacao is null, 'aberto', 'pago') from contasreceber"
                       " where codbloco = %1 order by codrec")
                   .arg(bloco));
        while (q.next())
            out << q.value(0).toString() + ' ' + q.value(1).toString();
        return out;
    }

    // What the money check finds wrong in the database.
    static QStringList moneyViolations()
    {
        // A false return means the check itself could not run, and that case is reported with its
        // error text. A true return with an empty list means no rule was broken.
        QList<Receivables::Violation> found;
        QString error;
        EXPECT_TRUE(Receivables::checkMoney(database().db(), &found, &error)) << error.toStdString();
        QStringList out;
        for (const auto& v : found)
            out << v.rule + ": " + v.detail;
        return out;
    }

    // These ids are set by SetUp. bloco is reassigned by the demo-data test so that it can open
    // other pads.
    int cliente = 0, origem = 0, bloco = 0;
};

// Nothing sold yet means no totals. Column 3 shows each line's vlliq, and the payment date
// defaults to today.
TEST_F(CardSettlementScreen, ShowsTheCardAndItsLinesWithNothingSoldYet)
{
    ScreenDriver& s = abre();
    EXPECT_EQ(screen->windowTitle(), "Prestação de Contas");
    EXPECT_EQ(s.label("lblCliente"), "MARIA DAS DORES");
    EXPECT_EQ(s.label("lblFicha"), "12");
    EXPECT_EQ(column("DBGrid2", 0), (QStringList{"BRINCO DOURADO", "COLAR PRATA"}));
    EXPECT_EQ(column("DBGrid2", 3), (QStringList{"50,00", "40,00"}));
    EXPECT_EQ(s.label("lblTotal"), "0,00");
    EXPECT_EQ(s.label("lblReceber"), "0,00");
    EXPECT_EQ(s.find<QLineEdit>("dt1")->text(), QDate::currentDate().toString("dd/MM/yyyy"));
    EXPECT_FALSE(s.find<QGroupBox>("TorcaItens")->isVisible());
    EXPECT_FALSE(s.find<QGroupBox>("pMotivo")->isVisible());
}

// With one band of 10% from 0 to 1000, the test types sold quantities and checks how each line is
// split and how the totals move.
TEST_F(CardSettlementScreen, TypedSoldQuantitiesSplitEachLineAndMoveDown)
{
    band("0", "1000", "10");
    ScreenDriver& s = abre();
    vende(0, "3");
    // Worked example: 3 of 5 earrings at 10,00 gives 30,00 sold and 2 pieces worth 20,00 returned.
    EXPECT_EQ(line(1, "qtvendido, qtdevolvido, VlVendido, VlDevolvido"), "3.0000 2.0000 30.00 20.00");
    // Recording a line announces it as product code and description.
    EXPECT_EQ(messages->texts().first(), "1 - BRINCO DOURADO");
    EXPECT_EQ(ficha()->findChild<QAbstractItemView*>("DBGrid2")->currentIndex().row(), 1) << "on to the next line";
    vende(1, "2");
    EXPECT_EQ(line(2, "qtvendido, qtdevolvido, VlVendido, VlDevolvido"), "2.0000 0.0000 40.00 0.00");
    EXPECT_EQ(s.focused(), s.find<QWidget>("dt1")) << "after the last line, the payment date";
    // Totals after both lines: 3 + 2 = 5 pieces sold for 30 + 40 = 70,00, and 2 pieces worth 20,00
    // returned.
    EXPECT_EQ(s.label("lblQtVendido"), "5");
    EXPECT_EQ(s.label("lblVlVendido"), "70,00");
    EXPECT_EQ(s.label("lblQtDevolvido"), "2");
    EXPECT_EQ(s.label("lblVlDevolvido"), "20,00");
    EXPECT_EQ(s.label("lblTotal"), "70,00");
    // The commission is 10% of 70,00, which is 7,00, and the amount to receive is 70 − 7 = 63,00.
    EXPECT_EQ(s.label("lblComissaoCliente"), "7,00");
    EXPECT_EQ(s.label("lblReceber"), "63,00");

    // Sold whole after all: nothing is left counted as returned.
    vende(0, "5");
    EXPECT_EQ(line(1, "qtvendido, qtdevolvido, VlVendido, VlDevolvido"), "5.0000 0.0000 50.00 0.00");
    EXPECT_EQ(s.label("lblVlDevolvido"), "0,00");

    // Enter on a recorded line records it again as it stands and moves on.
    auto* grid = s.find<DataGrid>("DBGrid2");
    // This time no key is typed before Enter, so the line is recorded with its current quantities.
    selectRow("DBGrid2", 0);
    grid->setFocus();
    messages->clear();
    s.key(Qt::Key_Return);
    settle();
    EXPECT_EQ(messages->texts(), QStringList{"1 - BRINCO DOURADO"});
    EXPECT_EQ(grid->currentIndex().row(), 1);

    // Esc in a cell being typed gives the cell up; the screen stays.
    QTest::keyClicks(grid, "1");
    ASSERT_TRUE(grid->isTyping());
    s.key(Qt::Key_Escape);
    settle();
    EXPECT_FALSE(grid->isTyping());
    EXPECT_TRUE(s.isOpen());
    EXPECT_FALSE(s.find<QGroupBox>("pMotivo")->isVisible());
    // The cancelled "1" leaves the necklaces at the 2 recorded earlier.
    EXPECT_EQ(line(2, "qtvendido"), "2.0000");
}

// 6 is above the 5 carried, -1 is negative and "x" is not a number. For each one, a message other
// than the product announcement must appear, and the line's columns must stay null.
TEST_F(CardSettlementScreen, SoldQuantityAboveCarriedNegativeOrNotANumberIsRefusedAndNothingWritten)
{
    ScreenDriver& s = abre();
    for (const char* typed : {"6", "-1", "x"}) {
        messages->clear();
        vende(0, typed);
        EXPECT_EQ(messages->lastText().isEmpty(), false) << typed;
        EXPECT_NE(messages->lastText(), "1 - BRINCO DOURADO") << typed << ": a refusal follows the product";
        EXPECT_EQ(line(1, "ifnull(qtvendido, 'null'), ifnull(qtdevolvido, 'null')"), "null null") << typed;
    }
    EXPECT_EQ(s.label("lblTotal"), "0,00");
}

// Two bands meet at 100,00 and 100,01, and the amount sold is placed on the earrings while the
// necklaces are set to 0.
TEST_F(CardSettlementScreen, TheBandAppliesAtItsBoundsAndNoBandMeansNoCommission)
{
    band("0", "100", "10");
    band("100.01", "500", "20");
    // Worked examples: 100,00 at 10% is 10,00. 100,01 at 20% is 20,002, shown as 20,00, leaving
    // 80,01. 500,01 falls in no band, so no commission is taken.
    const struct {
        const char* vendido;
        const char* comissao;
        const char* receber;
    } cases[] = {
        {"100.00", "10,00", "90,00"}, {"100.01", "20,00", "80,01"}, {"500.00", "100,00", "400,00"},
        {"500.01", "0,00", "500,01"},
    };
    for (const auto& c : cases) {
        database().exec(QString("update cadblocoitens set VlVendido = if(codprod = 1, %1, 0) where codbloco = %2")
                            .arg(c.vendido)
                            .arg(bloco));
        // The screen is reopened for each case because it reads the sold figures only when it
        // opens; it is then closed and the events settled.
        ScreenDriver& s = abre();
        EXPECT_EQ(s.label("lblComissaoCliente"), c.comissao) << c.vendido;
        EXPECT_EQ(s.label("lblReceber"), c.receber) << c.vendido;
        screen->close();
        settle();
    }
}

// Everything is sold for 90,00 with a 10% band, so 9,00 is commission and 81,00 is due.
TEST_F(CardSettlementScreen, PaymentWritesThePaidPartAndTheRemainderDueNextMonthUnderOneInstalment)
{
    band("0", "1000", "10");
    database().exec(QString("update cadblocoitens set VlVendido = vlliq, qtvendido = qt, qtdevolvido = 0 where codbloco = %1")
                        .arg(bloco));
    ScreenDriver& s = abre();
    ASSERT_EQ(s.label("lblReceber"), "81,00");
    // Paying 30,00 of 81,00 leaves 51,00 to pass on.
    lanca("30,00");
    EXPECT_EQ(s.find<QLineEdit>("edtRepasse")->text(), "51,00");
    const QString hoje = QDate::currentDate().toString(Qt::ISODate);
    const QString mes = CardSettlement::vencimentoRestante(QDate::currentDate()).toString(Qt::ISODate);
    const QString resto = QString("%1 %2 %3 %4").arg(viagem).arg(1).arg(cliente).arg("PAGAMENTO DO BLOCO: " + n(bloco));
    // Both rows share instalment 1. The paid row is settled and due today, with commission 3,00
    // (10% of 30). The open row of 51,00 carries 5,10 and falls due on the date vencimentoRestante
    // gives for today.
    EXPECT_EQ(receivables(), (QStringList{
                                 QString("1 30.0000 %1 %1 3.0000 %2").arg(hoje, resto),
                                 QString("1 51.0000 aberto %1 5.1000 %2").arg(mes, resto),
                             }));
    EXPECT_EQ(s.rowCount("DBGrid1"), 2);
    // Both rows carry the sale account from the parameters, the pad's total of 90, card 12,
    // currency 1 and the logged-in user.
    EXPECT_EQ(count(QString("select count(*) from contasreceber where codbloco = %1 and codconta = 7 and vltotal = 90"
                            " and numficha = 12 and moeda = 1 and codusur = 1 and nomeusur = 'ADMIN'")
                        .arg(bloco)),
              2);

    // A second payment numbers after the first and replaces the open remainder: one open amount,
    // and the receivables still add up to the amount due, so leaving closes.
    lanca("30,00");
    // The second payment becomes instalment 2, and the open row is rewritten as 51 − 30 = 21,00
    // with 2,10 commission. The receivables still sum to 30 + 30 + 21 = 81.
    EXPECT_EQ(receivables(), (QStringList{
                                 QString("1 30.0000 %1 %1 3.0000 %2").arg(hoje, resto),
                                 QString("2 30.0000 %1 %1 3.0000 %2").arg(hoje, resto),
                                 QString("2 21.0000 aberto %1 2.1000 %2").arg(mes, resto),
                             }));
    messages->clear();
    s.click("btnSair");
    settle();
    EXPECT_FALSE(screen) << messages->lastText().toStdString();
}

// With no band, nothing is deducted, so the full 90,00 is due.
TEST_F(CardSettlementScreen, PaymentOfTheWholeAmountWritesOneRowAndLeavingCloses)
{
    database().exec(QString("update cadblocoitens set VlVendido = vlliq where codbloco = %1").arg(bloco));
    ScreenDriver& s = abre();
    lanca("90");
    EXPECT_EQ(s.find<QLineEdit>("edtRepasse")->text(), "0,00");
    EXPECT_EQ(receivables().size(), 1) << "a remainder of 0 writes no row";
    s.click("btnSair");
    settle();
    EXPECT_FALSE(screen) << "the receivables add up to the amount due";
}

// Due is 0,30 and 0,10 is paid, leaving 0,20 open. Leaving is allowed only because the two rows
// are compared with the amount due in exact cents.
TEST_F(CardSettlementScreen, ReceivablesEqualToTheAmountDueInCentsAreAcceptedOnLeaving)
{
    // 0,10 + 0,20 against 0,30: as doubles the sum is 0.30000000000000004.
    database().exec(QString("update cadblocoitens set VlVendido = if(codprod = 1, 0.30, 0) where codbloco = %1").arg(bloco));
    ScreenDriver& s = abre();
    lanca("0,10");
    EXPECT_EQ(receivables().size(), 2);
    EXPECT_EQ(s.find<QLineEdit>("edtRepasse")->text(), "0,20");
    s.click("btnSair");
    settle();
    EXPECT_FALSE(screen);
}

// Each refusal below must come before any write, which the empty receivables check at the end
// proves.
TEST_F(CardSettlementScreen, PaymentAboveTheAmountDueOrUnreadableIsRefusedBeforeAnythingIsWritten)
{
    database().exec(QString("update cadblocoitens set VlVendido = vlliq where codbloco = %1").arg(bloco));
    ScreenDriver& s = abre();
    lanca("90,01");
    EXPECT_EQ(messages->lastText(), "Valor de repasse negativo, verifique o valor pago informado.");
    lanca("noventa");
    EXPECT_EQ(messages->lastText(), "'noventa' não é um valor numérico válido");
    // With the sale account cleared, even a valid amount is refused.
    database().exec("update cadparametos set contavendamerc = null");
    lanca("10");
    EXPECT_EQ(messages->lastText(), "Informe a conta de venda de mercadoria na rotian de parametros");
    EXPECT_TRUE(receivables().isEmpty());
    Q_UNUSED(s);
}

// Receiving a payment on a card is a right of its own, read when the payment is entered.
TEST_F(CardSettlementScreen, APaymentIsRefusedToAProfileWithoutTheRight)
{
    // The payment right is taken away from the clerk profile.
    restrictClerk(database(), {"OpPrestContas"});
    database().exec(QString("update cadblocoitens set VlVendido = vlliq where codbloco = %1").arg(bloco));
    ScreenDriver& s = abre();
    const QString user = Session::CodUsuarioLogado;
    // The session user is switched only around the payment and restored at once, so the rest of
    // the test and later tests keep the fixture's user.
    Session::CodUsuarioLogado = "7";
    lanca("30,00");
    Session::CodUsuarioLogado = user;
    EXPECT_EQ(messages->texts(), QStringList{"Seu perfil não permite esta operação."});
    EXPECT_TRUE(receivables().isEmpty());
    Q_UNUSED(s);
}

// The trigger rejects only a row with no settlement date, which is the open remainder, so the paid
// 40,00 row is attempted first and the remainder then fails.
TEST_F(CardSettlementScreen, AFailureBetweenThePaidPartAndTheRemainderLeavesNeither)
{
    database().exec(QString("update cadblocoitens set VlVendido = vlliq where codbloco = %1").arg(bloco));
    database().exec("create trigger falha_restante before insert on contasreceber for each row"
                    " begin if new.dtquitacao is null then signal sqlstate '45000' set message_text = 'falha simulada';"
                    " end if; end");
    ScreenDriver& s = abre();
    messages->expectErrors(1);
    lanca("40");
    EXPECT_TRUE(messages->lastText().contains("falha simulada")) << messages->lastText().toStdString();
    // Neither row is present and the grid is empty, so the paid part did not survive the
    // remainder's failure.
    EXPECT_TRUE(receivables().isEmpty());
    EXPECT_EQ(s.rowCount("DBGrid1"), 0);
}

// After 40 and then 20 are paid, 90 − 60 = 30 remains open.
TEST_F(CardSettlementScreen, UndoingAPaymentMakesTheRemainderAgainAndARemainderNeverGoesAlone)
{
    database().exec(QString("update cadblocoitens set VlVendido = vlliq where codbloco = %1").arg(bloco));
    ScreenDriver& s = abre();
    lanca("40");  // 40,00 paid, 50,00 open
    lanca("20");  // 20,00 paid, the open amount becomes 30,00
    ASSERT_EQ(amounts(), (QStringList{"40.00 pago", "20.00 pago", "30.00 aberto"}));

    // The open amount is what the customer owes: refused, without a question.
    selectRow("DBGrid1", 2);
    // Deleting the open row is refused outright, with no question asked, and all three rows stay.
    action("actExcluirLancamento")->trigger();
    EXPECT_EQ(messages->lastText(), "O valor em aberto é o que o cliente ainda deve; exclua o pagamento que o gerou.");
    EXPECT_EQ(amounts().size(), 3);

    // Undoing the 40,00 asks first, leaves the 20,00 and owes 70,00 again.
    selectRow("DBGrid1", 0);
    // Answering No to the question leaves all three rows in place.
    messages->answer(Button::No);
    action("actExcluirLancamento")->trigger();
    EXPECT_EQ(amounts().size(), 3);
    messages->answer(Button::Yes);
    action("actExcluirLancamento")->trigger();
    EXPECT_EQ(messages->lastText(), "Deseja Excluir?");
    // Removing the 40,00 payment rebuilds the open amount as 90 − 20 = 70,00.
    EXPECT_EQ(amounts(), (QStringList{"20.00 pago", "70.00 aberto"}));
    EXPECT_EQ(s.rowCount("DBGrid1"), 2);
    EXPECT_TRUE(messages->allAnswersUsed());

    // With no payment left the card is as it was before any: nothing owed on it, nothing paid.
    selectRow("DBGrid1", 0);
    // Deleting the last payment also removes the open row, because a remainder is never left
    // without a payment.
    messages->answer(Button::Yes);
    action("actExcluirLancamento")->trigger();
    EXPECT_TRUE(amounts().isEmpty());
    // A fresh payment of 10 then opens 90 − 10 = 80,00 again.
    lanca("10");
    EXPECT_EQ(amounts(), (QStringList{"10.00 pago", "80.00 aberto"}));
}

// The first collecting trip pays 30 and leaves with 60 open. A later trip then collects the same
// pad with its own card.
TEST_F(CardSettlementScreen, APadCollectedOnSeveralTripsKeepsOneOpenAmountAndCanAlwaysBeLeft)
{
    database().exec(QString("update cadblocoitens set VlVendido = vlliq where codbloco = %1").arg(bloco));
    const int primeiraCobranca = viagem;
    const int terceira = addTrip("VIAGEM SEGUINTE", 10);
    struct Case {
        const char* name;
        const char* primeira;  // paid on the first collecting trip
        const char* segunda;   // paid on the next one
        QStringList rows;
    };
    // Worked examples: 60 paid later clears the 60, so no open row remains. 20 paid later leaves
    // 40 open. 0 paid later writes a 0,00 paid row and keeps 60 open. In every case only one open
    // row exists.
    const QList<Case> cases = {
        {"the rest paid later", "30", "60", {"30.00 pago", "60.00 pago"}},
        {"part paid later", "30", "20", {"30.00 pago", "20.00 pago", "40.00 aberto"}},
        {"nothing paid later", "30", "0", {"30.00 pago", "0.00 pago", "60.00 aberto"}},
    };
    for (const Case& c : cases) {
        // The pad's receivables are cleared so that each case starts unpaid.
        database().exec(QString("delete from contasreceber where codbloco = %1").arg(bloco));
        ScreenDriver& s = abre();
        lanca(c.primeira);
        s.click("btnSair");
        settle();
        ASSERT_FALSE(screen) << c.name;

        // The next trip collects the same pad with a card of its own.
        viagem = terceira;
        ScreenDriver& t = abre();
        lanca(c.segunda);
        EXPECT_EQ(amounts(), c.rows) << c.name;
        EXPECT_EQ(moneyViolations(), QStringList{}) << c.name;
        t.click("btnSair");
        settle();
        EXPECT_FALSE(screen) << c.name << ": " << messages->lastText().toStdString();
        // viagem is restored so that the next case's first card is again on the first collecting
        // trip.
        viagem = primeiraCobranca;
    }
}

// This screen reads the amount due before another desk's payment is written.
TEST_F(CardSettlementScreen, APaymentAboveWhatThePadStillOwesIsRefusedWithTheCurrentFigure)
{
    database().exec(QString("update cadblocoitens set VlVendido = vlliq where codbloco = %1").arg(bloco));
    // Another desk's screen, opened before this desk paid, pays afterwards.
    ScreenDriver& s = abre();
    QPointer<QWidget> primeira = screen;
    CardSettlement::Payment outra;
    outra.card = card();
    // The other desk's payment is 5000 cents, or 50,00, leaving 40,00 of the 90,00.
    outra.pago = 5000;
    outra.dataPagamento = QDate::currentDate();
    outra.codconta = "7";
    ASSERT_EQ(CardSettlement::lancar(outra).outcome, CardSettlement::Outcome::Written);
    // 50 is above the 40 that is left, so it is refused, and the message starts with the usual
    // text.
    lanca("50");
    EXPECT_TRUE(messages->lastText().startsWith("Valor de repasse negativo, verifique o valor pago informado."));
    lanca("40");
    // 40 settles the rest exactly, so no open row is written.
    EXPECT_EQ(amounts(), (QStringList{"50.00 pago", "40.00 pago"}));
    Q_UNUSED(s);
    Q_UNUSED(primeira);
}

// Each case's card is read before the other desk's 30,00 insert, which runs on a separate
// connection and commits only at finish().
TEST_F(CardSettlementScreen, TwoDesksPayingOnePadAtOnceEachSeeTheOthersPayment)
{
    database().exec(QString("update cadblocoitens set VlVendido = vlliq where codbloco = %1").arg(bloco));
    struct Case {
        const char* name;
        const char* mine;
        QStringList rows;
        QString message;
    };
    // Worked examples: 20 fits in the 60 left after the other desk's 30, leaving 40 open. 70 does
    // not fit, so only the other desk's row remains, and the message gives the current 60,00.
    const QList<Case> cases = {
        {"both fit", "20", {"30.00 pago", "20.00 pago", "40.00 aberto"}, {}},
        {"mine above what is left", "70", {"30.00 pago"},
         "Valor de repasse negativo, verifique o valor pago informado.\nO bloco deve agora 60,00."},
    };
    for (const Case& c : cases) {
        database().exec(QString("delete from contasreceber where codbloco = %1").arg(bloco));
        ScreenDriver& s = abre();  // this desk's card, read before the other desk pays
        messages->clear();
        // The other desk pays 30,00 on its own connection and commits a moment later; reading the
        // pad for its payment holds the pad until then.
        OtherCopy outra(database().params(),
                        QString("insert into contasreceber (parcela, codcli, vlliq, dtquitacao, dtvencimento, historico,"
                                " codbloco, CodLote) select '1', codcli, 30, current_date, current_date,"
                                " concat('PAGAMENTO DO BLOCO: ', codbloco), codbloco, %1 from cadbloco where codbloco = %2")
                            .arg(viagem)
                            .arg(bloco));
        // The payment waits for the other desk's commit and then checks against what is left after
        // it.
        lanca(c.mine);
        EXPECT_TRUE(outra.finish()) << c.name << " " << outra.error().toStdString();
        EXPECT_EQ(amounts(), c.rows) << c.name;
        if (!c.message.isEmpty())
            EXPECT_EQ(messages->lastText(), c.message) << c.name;
        screen->close();
        settle();
        Q_UNUSED(s);
    }
}

// Each value is refused with its own message, and nothing is written.
TEST_F(CardSettlementScreen, NegativeOrThreeDecimalPaymentsAreRefused)
{
    database().exec(QString("update cadblocoitens set VlVendido = vlliq where codbloco = %1").arg(bloco));
    ScreenDriver& s = abre();
    const QList<std::pair<const char*, const char*>> cases = {
        {"-50", "O valor não pode ser negativo."},
        {"10,005", "O valor '10,005' tem mais de duas casas decimais."},
    };
    for (const auto& [typed, message] : cases) {
        lanca(typed);
        EXPECT_EQ(messages->lastText(), QString::fromUtf8(message)) << typed;
    }
    EXPECT_TRUE(amounts().isEmpty());
    Q_UNUSED(s);
}

// All is sold for 90,00 with no band, and 30,00 is paid before any quantities change.
TEST_F(CardSettlementScreen, ChangingTheSoldQuantitiesAfterAPaymentMakesTheOpenAmountAgain)
{
    database().exec(QString("update cadblocoitens set VlVendido = vlliq, qtvendido = qt, qtdevolvido = 0 where codbloco = %1")
                        .arg(bloco));
    ScreenDriver& s = abre();
    lanca("30");  // 30,00 paid of 90,00
    vende(0, "3");  // the earrings: 3 of 5 sold, 70,00 due
    EXPECT_EQ(amounts(), (QStringList{"30.00 pago", "40.00 aberto"}));
    // 3 earrings at 10 plus 0 necklaces makes 30,00 due, exactly the 30,00 paid, so no open row
    // remains.
    vende(1, "0");  // the necklaces come back: 30,00 due, all paid
    EXPECT_EQ(amounts(), (QStringList{"30.00 pago"}));
    // Existing comment covers this: with 10,00 due against 30,00 paid, the excess is 20,00.
    vende(0, "1");  // 10,00 due: the payment is 20,00 above it, and leaving is refused until it is undone
    EXPECT_EQ(messages->lastText(), "Os pagamentos do bloco passam do valor a receber em 20,00: exclua o pagamento a mais.");
    s.click("btnSair");
    EXPECT_EQ(messages->lastText(), "A soma das Parcelas é maior que o valor vendido");
    EXPECT_TRUE(s.isOpen());
    selectRow("DBGrid1", 0);
    // Once the only payment is deleted, nothing has been received, so leaving opens the reason
    // panel instead.
    messages->answer(Button::Yes);
    action("actExcluirLancamento")->trigger();
    s.click("btnSair");  // nothing received now: the reason panel
    EXPECT_TRUE(s.find<QGroupBox>("pMotivo")->isVisible());
}

// An exchange line is added through the panel, and its validation runs in order: first the
// product, then the quantity.
TEST_F(CardSettlementScreen, AnExchangeLineJoinsThePadWithNothingSoldOrReturnedAndGoesWithoutAQuestion)
{
    ScreenDriver& s = abre();
    action("actAdicionarItem")->trigger();
    ASSERT_TRUE(s.find<QGroupBox>("TorcaItens")->isVisible());
    s.click("btnOk");
    EXPECT_EQ(messages->lastText(), "Informe o Produto");
    // Product 3 fills its description, a default quantity of 1 and its punit as the price.
    s.type("edtProduto", "3");
    s.key(Qt::Key_Return);
    EXPECT_EQ(s.label("lblProduto"), "PERFUME FLOR");
    EXPECT_EQ(s.find<QLineEdit>("edtquant")->text(), "1");
    EXPECT_EQ(s.find<QLineEdit>("edtPreco")->text(), "15,50");
    s.type("edtquant", "0");
    s.click("btnOk");
    EXPECT_EQ(messages->lastText(), "Informe a Quantidade");
    s.type("edtquant", "3");
    s.click("btnOk");
    // 3 × 15,50 = 46,50, sold and returned at 0. The line carries the card's trip, customer,
    // seller and number, and takes prsugerido from psugestao 29,9.
    EXPECT_EQ(line(3, "qt, punit, vlliq, qtvendido, qtdevolvido, codlote, codcli, codfunc, numficha, prsugerido"),
              QString("3.0000 15.5000 46.50 0.0000 0.0000 %1 %2 %3 12 29.9000").arg(viagem).arg(cliente).arg(vendedor1));
    EXPECT_FALSE(s.find<QGroupBox>("TorcaItens")->isVisible());
    EXPECT_EQ(s.rowCount("DBGrid2"), 3);
    EXPECT_TRUE(s.find<QLineEdit>("edtProduto")->text().isEmpty());

    // The new line goes at once; a line the pad carried only when the user says so.
    selectRow("DBGrid2", 2);
    action("actExcluirItem")->trigger();
    EXPECT_EQ(count(QString("select count(*) from cadblocoitens where codbloco = %1").arg(bloco)), 2);
    selectRow("DBGrid2", 0);
    messages->answer(Button::No);
    action("actExcluirItem")->trigger();
    EXPECT_EQ(count(QString("select count(*) from cadblocoitens where codbloco = %1").arg(bloco)), 2);
    messages->answer(Button::Yes);
    action("actExcluirItem")->trigger();
    EXPECT_EQ(count(QString("select count(*) from cadblocoitens where codbloco = %1").arg(bloco)), 1);
    EXPECT_TRUE(messages->allAnswersUsed());
}

// Code 99 matches no product, so Enter opens the search as a modal window.
TEST_F(CardSettlementScreen, AnUnknownProductCodeOpensTheSearchAndItsPickFillsThePanel)
{
    ScreenDriver& s = abre();
    action("actAdicionarItem")->trigger();
    s.type("edtProduto", "99");
    driveModal([&] { s.key(Qt::Key_Return); },
               [&](ScreenDriver& busca) {
                   EXPECT_EQ(busca.screen()->windowTitle(), "Busca Produto");
                   // All three products are listed before filtering, and "PERF" narrows the list
                   // to the perfume, whose column 3 shows 29,90.
                   EXPECT_EQ(busca.rowCount("DBGrid1"), 3);
                   busca.type("Edit1", "PERF");
                   ASSERT_EQ(busca.rowCount("DBGrid1"), 1);
                   EXPECT_EQ(busca.cell("DBGrid1", 0, 3), "29,90");
                   auto* grid = busca.find<QAbstractItemView>("DBGrid1");
                   grid->setCurrentIndex(grid->model()->index(0, 0));
                   // A double-click on the row picks it and fills the panel's code and
                   // description.
                   QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->currentIndex()).center());
               });
    EXPECT_EQ(s.find<QLineEdit>("edtProduto")->text(), "3");
    EXPECT_EQ(s.label("lblProduto"), "PERFUME FLOR");
}

// Leaving with nothing received shows the reason panel. Reason 1 asks about a total return, and
// answering No hides the panel but keeps the screen open.
TEST_F(CardSettlementScreen, LeavingWithNothingReceivedAsksForTheReason)
{
    ScreenDriver& s = abre();
    s.click("btnSair");
    auto* motivo = s.find<QGroupBox>("pMotivo");
    ASSERT_TRUE(motivo->isVisible());
    s.find<DbRadioGroup>("rgMotivo")->setItemIndex(1);  // "Devolvida"
    messages->answer(Button::No);
    s.click("btnOkMotivo");
    EXPECT_EQ(messages->lastText(), "Devolução total?");
    EXPECT_FALSE(motivo->isVisible());
    EXPECT_TRUE(s.isOpen());

    // Escape brings the panel back, and reason 0 lets the screen close without a question.
    s.key(Qt::Key_Escape);
    ASSERT_TRUE(motivo->isVisible());
    s.find<DbRadioGroup>("rgMotivo")->setItemIndex(0);  // "Não Cobrada"
    s.click("btnOkMotivo");
    settle();
    EXPECT_FALSE(screen);
    EXPECT_TRUE(messages->allAnswersUsed());
}

// The card is opened from the settlement screen, and padSettled is counted while each card runs
// modally.
TEST_F(CardSettlementScreen, OpenedFromTheSettlementItTellsTheSettlementWhenItWroteSomething)
{
    database().exec(QString("update cadblocoitens set VlVendido = vlliq where codbloco = %1").arg(bloco));
    open();
    QPointer<QWidget> settlement = screen;
    int settled = 0;
    QObject::connect(&static_cast<TfrmPrestaContasDireto*>(settlement.data())->context(), &SettlementContext::padSettled,
                     [&] { ++settled; });
    // Paying the full 90 and leaving sends the signal once.
    driveModal([&] { TfrmPrestacaoDeContas::abreFicha(settlement, card()); },
               [&](ScreenDriver& f) {
                   f.type("edtValor", "90");
                   f.click("btnInserirEntrada");
                   f.click("btnSair");
               });
    EXPECT_EQ(settled, 1);
    // Reopening and leaving writes nothing, so the count stays at 1.
    driveModal([&] { TfrmPrestacaoDeContas::abreFicha(settlement, card()); },
               [&](ScreenDriver& f) { f.click("btnSair"); });
    EXPECT_EQ(settled, 1) << "nothing written the second time";
}

TEST_F(CardSettlementScreen, DemoCardsOfTheTripBackAreSettledSoThatTheyCanBeLeft)
{
    // Six more pads, cards 13 to 18, are placed on the earlier trip, each with 5 earrings and 3
    // perfumes, for DemoData to settle.
    for (int ficha = 13; ficha <= 18; ++ficha) {
        database().exec(QString("insert into cadbloco (descricao, codlote, codkit, numficha, codcli, codfunc, vltotal)"
                                " values ('KIT A', %1, 1, %2, %3, %4, 90)")
                            .arg(origem)
                            .arg(ficha)
                            .arg(cliente)
                            .arg(vendedor1));
        database().exec(QString("insert into cadblocoitens (codbloco, codlote, codprod, qt, punit, vlliq)"
                                " values (%1, %2, 1, 5, 10, 50), (%1, %2, 3, 3, 15.5, 46.5)")
                            .arg(lastId("cadbloco", "codbloco"))
                            .arg(origem));
    }
    QSqlDatabase db = database().db();
    QString error;
    ASSERT_TRUE(DemoData::fillSettlement(db, 1, &error)) << error.toStdString();

    QList<int> pads;
    QSqlQuery q(db);
    // The pads on the collecting trip are read from clientekit, and at least three are expected.
    q.exec(QString("select codbloco from clientekit where CodLote = %1 order by codbloco").arg(viagem));
    while (q.next())
        pads << q.value(0).toInt();
    ASSERT_GE(pads.size(), 3);
    int settled = 0;
    for (int pad : pads) {
        // Pads without receivables are skipped. Every pad that has some must allow leaving without
        // a message holding it open.
        if (count(QString("select count(*) from contasreceber where codbloco = %1").arg(pad)) == 0)
            continue;
        ++settled;
        bloco = pad;
        ScreenDriver& s = abre();
        messages->clear();
        s.click("btnSair");
        settle();
        EXPECT_FALSE(screen) << "pad " << pad << ": " << messages->lastText().toStdString();
    }
    // At least one pad must have been settled by the demo data, so the loop checked something.
    EXPECT_GT(settled, 0);
}

TEST_F(CardSettlementScreen, CommissionBandsThatCannotBeReadStopThePayment)
{
    database().exec(QString("update cadblocoitens set VlVendido = vlliq where codbloco = %1").arg(bloco));
    // Renaming the table makes reading the commission bands fail, both when the card opens and
    // again when a payment is entered.
    database().exec("rename table comissaoparam to comissaoparam_fora");
    messages->allowErrors();  // the bands' failure, once on opening and again at "Lançar"
    ScreenDriver& s = abre();
    const int erros = messages->shown().size();
    EXPECT_GT(erros, 0) << "the database's message is shown";
    lanca("40");
    // The table is renamed back before the assertion, since TearDown does not restore it and later
    // tests need the bands.
    database().exec("rename table comissaoparam_fora to comissaoparam");
    EXPECT_TRUE(receivables().isEmpty());
    Q_UNUSED(s);
}
