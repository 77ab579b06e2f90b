// The settlement screen's expenses, deposits with the trip balance, and collection cards tabs.

#include "settlement_fixture.h"
#include "settlement/TabFichas.h"
#include "ui/DbWidgets.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Clears the expense, payable, receivable, account and bank tables. Then sets up three expense
// accounts of group 1 (fuel and lunch linked in the parameters, lodging left unlinked), two banks
// and one customer.
class ExpensesDeposits : public Settlement {
protected:
    void SetUp() override
    {
        Settlement::SetUp();
        for (const char* table : {"despesaviagem", "contaspagar", "contasreceber", "cadcontagerencial", "cadbanco"})
            database().exec(QString("delete from %1").arg(table));
        database().exec("insert into cadcontagerencial (descricao, codgrupoconta, despesa) values"
                        " ('COMBUSTIVEL', 1, 'S'), ('ALMOCO', 1, 'S'), ('PEDAGIO', 1, 'S')");
        // count() reads the first value of a query, here an account code.
        combustivel = count("select codconta from cadcontagerencial where descricao = 'COMBUSTIVEL'");
        almoco = count("select codconta from cadcontagerencial where descricao = 'ALMOCO'");
        database().exec(QString("update paramgerais set contacombustivel = %1, contaalmoco = %2, contahospedagem = null,"
                                " grupoContaViagem = 1")
                            .arg(combustivel)
                            .arg(almoco));
        database().exec("insert into cadbanco (banco, numbanco, codfilial) values ('BANCO DO BRASIL', '001', 1),"
                        " ('CAIXA ECONOMICA', '104', 1)");
        cliente = addCustomer("MARIA DAS DORES");
    }

    // Switches page by caption; a caption not found leaves the page as it was.
    void tab(const QString& caption)
    {
        auto* pages = driver->find<QTabWidget>("PageControl1");
        for (int i = 0; i < pages->count(); ++i)
            if (pages->tabText(i) == caption)
                pages->setCurrentIndex(i);
    }

    // Sets the text directly, without key events.
    void setText(const QString& name, const QString& text) { driver->find<QLineEdit>(name)->setText(text); }

    // An expense of that kind, as a person enters it.
    void despesa(const QString& botao, const QString& historico, const QString& data, const QString& valor)
    {
        // Each entry opens the Despesas page first, so it can follow work on any other tab.
        tab("Despesas");
        driver->click(botao);
        setText("edtHistorico", historico);
        setText("dtDespesa", data);
        setText("edtSubTotal", valor);
        driver->click("btnSalvarDespesa");
    }

    // A deposit in cash, or by cheque with number 000777, the second bank and a due date. Either
    // way every entry picks the first item of DBLookupComboBox5.
    void entrada(const QString& valor, bool cheque = false)
    {
        tab("Depositos");
        setText("edtValorEntrada", valor);
        driver->find<DbLookupCombo>("DBLookupComboBox5")->choose(0);
        driver->find<QCheckBox>("CheckBox1")->setChecked(cheque);
        if (cheque) {
            setText("edtNumeroCheque", "000777");
            driver->find<DbLookupCombo>("DBLookupComboBox1")->choose(1);  // by name: CAIXA ECONOMICA
            setText("dtvencimento", "10/01/2027");
        }
        setText("edtdocumentoentrada", "DOC 9");
        setText("edtObservacao", "ENTREGA D'AGUA");
        driver->click("btnInserirEntrada");
    }

    // Collections, expenses, deposits and money in hand, the last being the first minus the other
    // two: 330 − 0 − 120 = 210.
    QStringList saldo()
    {
        return {driver->label("lblTotalCobranca"), driver->label("lblTotalDespesa"), driver->label("lblTotalDeposito"),
            driver->label("lblTotalMaos")};
    }

    QString one(const QString& sql) { return database().scalar(sql).toString(); }

    int combustivel = 0, almoco = 0, cliente = 0;
};

// The payable is filed paid on its due date under the fuel account, the trip and branch 1, with
// codfunc 0. The trip expense keeps the text without accents and with quotes turned to spaces, so
// "POSTO SÃO JOÃO 'BR'" becomes "POSTO SAO JOAO  BR ".
TEST_F(ExpensesDeposits, ExpenseWritesItsPaidPayableAndTripExpenseTogether)
{
    open();
    despesa("btnCombustivel", "POSTO SÃO JOÃO 'BR'", "05/03/2026", "1.234,56");
    ASSERT_EQ(count("select count(*) from contaspagar"), 1);
    EXPECT_EQ(one("select concat_ws('|', codfunc, codconta, codlote, codfilial, valor, dtvencimento, dtpagamento,"
                  " historico) from contaspagar"),
        QString("0|%1|%2|1|1234.56|2026-03-05|2026-03-05|POSTO SÃO JOÃO 'BR'").arg(combustivel).arg(viagem));
    EXPECT_EQ(one("select concat_ws('|', d.vlrdespesa, d.dtfaturamento, d.descricao, d.codconta) from despesaviagem d"
                  " join contaspagar p on p.codpag = d.codpag"),
        QString("1234.56|2026-03-05|POSTO SAO JOAO  BR |%1").arg(combustivel));
    // DBText3 shows the expenses page total; lblTotalDespesa shows the balance's.
    EXPECT_EQ(driver->label("DBText3"), "1.234,56");
    EXPECT_EQ(driver->label("lblTotalDespesa"), "1.234,56");
    // Nothing collected or deposited, so the whole expense shows as negative in hand.
    EXPECT_EQ(driver->label("lblTotalMaos"), "-1.234,56");

    // A fixed kind without its account in the parameters stops before anything is entered.
    driver->click("btnHospedagem");
    EXPECT_EQ(messages->lastText(),
        "Conta gerêncial não encontrada, por favor cadastrar e vincular nos parâmetros do sistema.");
    EXPECT_FALSE(driver->find<QPushButton>("btnSalvarDespesa")->isEnabled());
}

// Both an empty date and 31 February are refused with nothing written; cancelling after each lets
// the next pass start a fresh entry.
TEST_F(ExpensesDeposits, AnEmptyOrImpossibleDateIsRefusedAndTheEntryStaysOpen)
{
    open();
    for (const QString& data : {QString(), QString("31/02/2026")}) {
        despesa("btnCombustivel", "POSTO", data, "10,00");
        EXPECT_EQ(messages->lastText(), "Informe uma data válida para a despesa.");
        EXPECT_EQ(count("select count(*) from contaspagar"), 0);
        EXPECT_TRUE(driver->find<QPushButton>("btnSalvarDespesa")->isEnabled());
        driver->click("btnCancelarDespesa");
    }
}

// The grid joins rows of one date and description: two ALMOCO EQUIPE of 48,25 show as 96,50, and
// the total is 30 + 96,50 + 20 = 146,50.
TEST_F(ExpensesDeposits, OneLinePerDateAndDescriptionDeletedWithExactlyItsOwnPayables)
{
    // An expense written before expenses kept their payable: matched by account, amount and date.
    database().exec(QString("insert into contaspagar (codconta, codlote, valor, dtpagamento) values (%1, %2, 30.00,"
                            " '2026-03-01'), (%1, %2, 30.00, '2026-03-01')")
                        .arg(almoco)
                        .arg(viagem));
    database().exec(QString("insert into despesaviagem (codlote, codconta, descricao, vlrdespesa, dtfaturamento) values"
                            " (%1, %2, 'ALMOCO ANTIGO', 30.00, '2026-03-01')")
                        .arg(viagem)
                        .arg(almoco));
    open();
    despesa("btnAlmoco", "ALMOCO EQUIPE", "05/03/2026", "48,25");
    despesa("btnAlmoco", "ALMOCO EQUIPE", "05/03/2026", "48,25");
    despesa("btnAlmoco", "ALMOCO MOTORISTA", "05/03/2026", "20,00");
    ASSERT_EQ(column("DBGrid2", 1), (QStringList {"ALMOCO ANTIGO", "ALMOCO EQUIPE", "ALMOCO MOTORISTA"}));
    EXPECT_EQ(column("DBGrid2", 2), (QStringList {"30,00", "96,50", "20,00"}));
    EXPECT_EQ(driver->label("DBText3"), "146,50");

    selectRow("DBGrid2", 1);
    messages->answer(Messages::Button::Yes);
    action("ExcluirDespesa")->trigger();
    EXPECT_EQ(column("DBGrid2", 1), (QStringList {"ALMOCO ANTIGO", "ALMOCO MOTORISTA"}));
    // Deleting the grouped line removes both its 48,25 payables; 20 and the two old 30s remain.
    EXPECT_EQ(one("select group_concat(valor order by valor) from contaspagar"), "20.00,30.00,30.00");
    EXPECT_EQ(driver->label("DBText3"), "50,00");
    EXPECT_EQ(driver->label("lblTotalDespesa"), "50,00");

    selectRow("DBGrid2", 0);
    messages->answer(Messages::Button::Yes);
    action("ExcluirDespesa")->trigger();
    EXPECT_EQ(column("DBGrid2", 1), QStringList {"ALMOCO MOTORISTA"});
    // The old line's payables are found by account, amount and date. Two match, only one goes, and
    // 20 and 30 are left.
    EXPECT_EQ(one("select group_concat(valor order by valor) from contaspagar"), "20.00,30.00");
}

// The seller code typed when choosing Outros (7) is written on that expense and on the lunch after
// it, while the fuel before it keeps 0.
TEST_F(ExpensesDeposits, TheSellerTypedForOutrosCarriesToTheNextExpenses)
{
    open();
    despesa("btnCombustivel", "POSTO", "05/03/2026", "10,00");
    tab("Despesas");
    // Queued answer for the input request that btnOutros raises.
    messages->answerInput("7");
    driver->click("btnOutros");
    driver->find<DbLookupCombo>("DBLookupComboBox2")->choose(2);  // PEDAGIO
    setText("edtHistorico", "PEDAGIO BR 116");
    setText("dtDespesa", "06/03/2026");
    setText("edtSubTotal", "7,50");
    driver->click("btnSalvarDespesa");
    despesa("btnAlmoco", "ALMOCO", "06/03/2026", "25,00");
    EXPECT_EQ(one("select group_concat(concat(historico, ':', codfunc, ':', codconta) order by codpag) from contaspagar"),
        QString("POSTO:0:%1,PEDAGIO BR 116:7:%2,ALMOCO:7:%3")
            .arg(combustivel)
            .arg(count("select codconta from cadcontagerencial where descricao = 'PEDAGIO'"))
            .arg(almoco));
}

// Cash and cheque both go to codcli 0 under the chief. Cash is paid today with the document
// number; the cheque stays open with its number and bank 104 and no document.
TEST_F(ExpensesDeposits, CashIsPaidWhenRecordedAndAChequeStaysOpen)
{
    open();
    entrada("1.500,50");
    entrada("250,00", true);
    EXPECT_EQ(one("select group_concat(concat_ws('|', codcli, codfunc, vlliq, moeda, ifnull(dtquitacao, 'aberto'),"
                  " ifnull(numcheque, '-'), ifnull(numbanco, '-'), ifnull(numerodocumento, '-'), obs, Tipo, CodFilial)"
                  " order by codrec) from contasreceber")
                  .replace(QDate::currentDate().toString("yyyy-MM-dd"), "hoje"),
        QString("0|%1|1500.5000|1|hoje|-|-|DOC 9|ENTREGA D'AGUA|D|1,0|%1|250.0000|2|aberto|000777|104|-|ENTREGA D'AGUA|D|1")
            .arg(chefe));
    EXPECT_EQ(driver->rowCount("DBGrid5"), 2);
    // Deposits count the open cheque too: 1.500,50 + 250,00 = 1.750,50, all of it out of hand.
    EXPECT_EQ(saldo(), (QStringList {"0,00", "0,00", "1.750,50", "-1.750,50"}));

    const struct {
        QString valor;
        bool banco;
        QString mensagem;
    } recusas[] = {
        {"0,00", true, "O valor está zerado!"},
        {"10,00", false, "Informe o Banco de Compensação"},
        {"10,005", true, "O valor '10,005' tem mais de duas casas decimais."},
        {"-10,00", true, "O valor não pode ser negativo."},
    };
    // Each bad entry is refused with its message, and the two earlier deposits stay the only
    // receivables.
    for (const auto& r : recusas) {
        tab("Depositos");
        // Refusals of the amount expect one error message; the bank refusal expects none.
        if (r.mensagem.startsWith("O valor "))
            messages->expectErrors(1);
        setText("edtValorEntrada", r.valor);
        // An empty key leaves no bank chosen; otherwise the lowest bank code is picked.
        driver->find<DbLookupCombo>("DBLookupComboBox5")->selectKey(r.banco ? QVariant(count("select min(codbanco) from cadbanco")) : QVariant());
        driver->find<QCheckBox>("CheckBox1")->setChecked(false);
        driver->click("btnInserirEntrada");
        EXPECT_EQ(messages->lastText(), r.mensagem);
        EXPECT_EQ(count("select count(*) from contasreceber"), 2);
    }
}

// Collections start at 330: the kit's paid 300 plus the pad's paid 30. The open cheque and the
// pad's open 51 are left out.
TEST_F(ExpensesDeposits, BalanceCountsEachRowOnceUnderItsKindAndFollowsEveryChange)
{
    // A customer's kit owing 500: paid 300 in cash and 100 by a cheque still open. A pad paid 30
    // of 81 on its card: a pad payment and its remainder, which are no deposits.
    database().exec(QString("insert into clientekit (codcli, CodLote, vlrepasse, status, emCobranca) values (%1, %2, 100, 'A', 'S')")
                        .arg(cliente)
                        .arg(viagem));
    // The kit's id links the two receivables below to it.
    const int kit = lastId("clientekit", "codclientekit");
    database().exec(QString("insert into contasreceber (codcli, codfunc, CodLote, codclientekit, vlliq, dtfaturamento,"
                            " dtquitacao, ativo, Tipo) values (%1, %2, %3, %4, 300.00, '2026-03-05', '2026-03-05', 'S', 'M'),"
                            " (%1, %2, %3, %4, 100.00, '2026-03-05', null, 'S', 'M')")
                        .arg(cliente)
                        .arg(vendedor1)
                        .arg(viagem)
                        .arg(kit));
    database().exec(QString("insert into contasreceber (codcli, codfunc, CodLote, codbloco, vlliq, dtfaturamento, dtquitacao,"
                            " historico) values (%1, %2, %3, 999, 30.00, '2026-03-06', '2026-03-06', 'PAGAMENTO DO BLOCO: 999'),"
                            " (%1, %2, %3, 999, 51.00, '2026-03-06', null, 'PAGAMENTO DO BLOCO: 999')")
                        .arg(cliente)
                        .arg(vendedor1)
                        .arg(viagem));
    open();
    EXPECT_EQ(saldo(), (QStringList {"330,00", "0,00", "0,00", "330,00"}));
    entrada("120,00");
    // The 120 deposit lowers money in hand to 330 − 120 = 210.
    EXPECT_EQ(saldo(), (QStringList {"330,00", "0,00", "120,00", "210,00"}));
    EXPECT_EQ(driver->rowCount("DBGrid5"), 3) << "the kit's two payments and the deposit; never the pad's rows";
    tab("Detalhes");
    EXPECT_EQ(driver->rowCount("grdDepositos"), 2) << "the kit payments' day and the deposit's";
    tab("Depositos");

    // The open cheque is the second entry; marking it paid brings it into the collections.
    selectRow("DBGrid5", 1);
    action("InformarQuitacao")->trigger();
    // Paying the 100 cheque lifts collections to 430 and money in hand to 310.
    EXPECT_EQ(saldo(), (QStringList {"430,00", "0,00", "120,00", "310,00"}));
    action("InformarQuitacao")->trigger();
    // A second mark on the same row is refused.
    EXPECT_EQ(messages->lastText(), "Já foi informado a quitação do lançamento.");

    // Withdrawing the kit's cash payment cancels it as the kit screen does: the kit owes it again.
    selectRow("DBGrid5", 0);
    messages->answer(Messages::Button::Yes);
    action("RetirarLancamento")->trigger();
    // Withdrawing 300 raises the kit's vlrepasse from 100 to 400 and marks that receivable
    // inactive; collections fall to 100 + 30 = 130.
    EXPECT_EQ(one(QString("select concat(vlrepasse, ' ', (select ativo from contasreceber where vlliq = 300))"
                          " from clientekit where codclientekit = %1").arg(kit)),
              "400.0000 N");
    EXPECT_EQ(saldo(), (QStringList {"130,00", "0,00", "120,00", "10,00"}));

    // The deposit is removed.
    selectRow("DBGrid5", 1);
    messages->answer(Messages::Button::Yes);
    action("RetirarLancamento")->trigger();
    EXPECT_EQ(count("select count(*) from contasreceber where codcli = 0"), 0);
    EXPECT_EQ(saldo(), (QStringList {"130,00", "0,00", "0,00", "130,00"}));
    EXPECT_EQ(count("select count(*) from contasreceber where codbloco = 999"), 2) << "the pad's rows untouched";
}

// Figures follow the database, not this screen's own entries. After another desk's 50 deposit and
// 5 expense, a 1,00 deposit shows 100 + 50 + 1 = 151 deposited, 10 + 5 = 15 spent and −166 in
// hand.
TEST_F(ExpensesDeposits, TheBalanceIsReadFromTheDatabaseAfterEachWriteOfEitherDesk)
{
    open();
    entrada("100,00");
    despesa("btnCombustivel", "POSTO", "05/03/2026", "10,00");
    // Another desk writes a deposit and an expense of the same trip.
    database().exec(QString("insert into contasreceber (codcli, codfunc, CodLote, vlliq, dtfaturamento, dtquitacao, Tipo)"
                            " values (0, %1, %2, 50.00, current_date, current_date, 'D')")
                        .arg(chefe)
                        .arg(viagem));
    database().exec(QString("insert into despesaviagem (codlote, codconta, descricao, vlrdespesa, dtfaturamento)"
                            " values (%1, %2, 'PEDAGIO', 5.00, '2026-03-05')")
                        .arg(viagem)
                        .arg(combustivel));
    // This desk's next write shows both desks' figures.
    entrada("1,00");
    EXPECT_EQ(saldo(), (QStringList {"0,00", "15,00", "151,00", "-166,00"}));
    despesa("btnCombustivel", "POSTO", "06/03/2026", "2,00");
    tab("Depositos");
    // A further 2,00 expense gives 17 spent and −168 in hand.
    EXPECT_EQ(saldo(), (QStringList {"0,00", "17,00", "151,00", "-168,00"}));
}

// With no row on the deposits page, both actions ask for a selection; the messages are cleared in
// between so the second check sees its own.
TEST_F(ExpensesDeposits, NothingToMarkOrWithdrawAsksForARow)
{
    open();
    tab("Depositos");
    action("InformarQuitacao")->trigger();
    EXPECT_EQ(messages->lastText(), "Selecione um Registro");
    messages->clear();
    action("RetirarLancamento")->trigger();
    EXPECT_EQ(messages->lastText(), "Selecione um Registro");
}

// Two cards of the trip on one pad. MARIA's (number 12) has a 1.234,50 entry of this trip and a
// 99,00 entry of another; JOANA's has none. Opening JOANA's shows no box, while opening MARIA's
// warns about this trip's entry only, and both still open.
TEST_F(ExpensesDeposits, ACardWithEarlierEntriesWarnsAndStillOpens)
{
    const int outraViagem = addTrip("VIAGEM ANTERIOR", -60);
    const int pad = addPad(1, 12, QString::number(cliente));
    const int semEntradas = addCustomer("JOANA PRADO");
    database().exec(QString("insert into clientekit (codbloco, codcli, codrepresentante, CodRotaVenda, CodLote, numficha,"
                            " vlrepasse) values (%1, %2, %3, %4, %5, 12, 80.00), (%1, %6, %3, %4, %5, 13, 10.00)")
                        .arg(pad)
                        .arg(cliente)
                        .arg(vendedor1)
                        .arg(rota)
                        .arg(viagem)
                        .arg(semEntradas));
    database().exec(QString("insert into contasreceber (codcli, CodLote, numficha, vlliq, dtfaturamento) values"
                            " (%1, %2, 12, 1234.5, '2026-03-05'), (%1, %3, 12, 99.00, '2026-03-05')")
                        .arg(cliente)
                        .arg(viagem)
                        .arg(outraViagem));
    open();
    tab("Fichas de Cobrança");
    QList<CollectionCard> abertos;
    // Replaces the tab's card opener with one that records each card it is given, so the opened
    // cards can be checked.
    static_cast<TabFichas*>(static_cast<TfrmPrestaContasDireto*>(screen.data())->tab("Fichas de Cobrança"))->abreFicha =
        [&](QWidget*, const CollectionCard& c) { abertos << c; };
    ASSERT_EQ(column("DBGrid7", 8), (QStringList {"MARIA DAS DORES", "JOANA PRADO"}));

    driver->type("edtBuscaCliente", "JOANA");
    ASSERT_EQ(column("DBGrid7", 8), QStringList {"JOANA PRADO"});
    selectRow("DBGrid7", 0);
    driver->focus("DBGrid7");
    driver->key(Qt::Key_Return);
    // No earlier entries, so no box.
    EXPECT_TRUE(boxes().isEmpty());

    driver->find<QLineEdit>("edtBuscaCliente")->clear();
    selectRow("DBGrid7", 0);
    auto* view = driver->find<QAbstractItemView>("DBGrid7");
    // Double click at the centre of the selected row.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->currentIndex()).center());
    EXPECT_EQ(boxes(), QStringList {"Foi lançado o valor de 1.234,50 no dia 05/03/2026\nNão é possível editar."});
    // Opened in order: JOANA by Return, then MARIA by double click, with her card number, trip and
    // pad.
    ASSERT_EQ(abertos.size(), 2);
    EXPECT_EQ(abertos[0].codcli, semEntradas);
    EXPECT_EQ(abertos[1].codcli, cliente);
    EXPECT_EQ(abertos[1].numficha, 12);
    EXPECT_EQ(abertos[1].codlote, viagem);
    EXPECT_EQ(abertos[1].codbloco, pad);
}

}  // namespace
