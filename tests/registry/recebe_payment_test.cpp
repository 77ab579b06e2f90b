// Payments on a customer's kit: in hand, by cheque, refused amounts, cancellation, and the kit's
// balance kept right when the database fails between a receivable and its balance change.

#include "clientes_fixture.h"

#include "db/Audit.h"
#include "db/Format.h"
#include "db/Schema.h"
#include "registry/KitPayments.h"
#include "registry/TfrmkitCliente.h"
#include "support/Clerk.h"
#include "ui/DbWidgets.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QThread>
#include <atomic>
#include <QCheckBox>
#include <QLineEdit>

namespace {

// The fixture seeds employee 10 (nickname TONHO), route 3, two banks and customer CE1 with kit 50.
// Each test drives the customer's kit list, and the receipt opened from it, on top of these rows.
class RecebeValor : public CustomerSuite {
protected:
    void SetUp() override
    {
        CustomerSuite::SetUp();
        db().exec("insert into cadfunc (codfunc, nome, Apelido, codfilial) values (10, 'ANTONIO', 'TONHO', 1)");
        db().exec("insert into cadrotavenda (CodRotaVenda, Descricao, codfilial) values (3, 'ROTA DO SERTAO', 1)");
        // Bank 1 carries numbanco '001'. The cheque test expects that number copied into the
        // receivable when BANCO DO BRASIL is chosen.
        db().exec("insert into cadbanco (codbanco, banco, numbanco, codfilial) values (1, 'BANCO DO BRASIL', '001', 1),"
                  " (2, 'CAIXA ECONOMICA', '104', 1)");
        codcli = customer("CE1", "MARIA", {{"cpf", "529.982.247-25"}});
        // Kit 50 points at trip 5, representative 10, route 3 and ficha 7. Its vlrepasse of 100 is
        // the balance that payments lower and cancellations restore, and it is the amount the
        // receipt proposes on opening.
        db().exec(QString("insert into clientekit (codclientekit, codcli, codintcli, CodLote, codrepresentante, CodRotaVenda,"
                          " numficha, vlkit, vlrepasse, vlvendido, dtclientekit) values (50, %1, 'CE1', 5, 10, 3, 7, 150,"
                          " 100, 100, current_date)")
                      .arg(codcli));
    }

    void TearDown() override
    {
        // When no kit list was opened, or it is already gone, the QPointer yields null and the
        // delete does nothing. Otherwise the list is destroyed before the base fixture tears down.
        delete kits_.data();
        CustomerSuite::TearDown();
    }

    // Opens the kit list of the customer and, by Enter on the kit, its receipt; runs the steps there.
    void receipt(const std::function<void(ScreenDriver&)>& steps)
    {
        // The kit list is built once per test and kept. A second call reopens the receipt from the
        // same list, which lets a test see whether that list was read again after a payment.
        if (!kits_) {
            kits_ = new TfrmkitCliente(codcli, "MARIA", "529.982.247-25");
            kitDriver_ = std::make_unique<ScreenDriver>(kits_);
            kitDriver_->show();
        }
        kitDriver_->focus("grdKits");
        // The receipt opens modally from Enter on the kit row, so the steps are handed to
        // driveModal instead of being run after the key press.
        driveModal([&] { kitDriver_->key(Qt::Key_Return); }, steps);
    }

    // Each call is one attempt to take a payment: it types the amount and presses insert. Whether
    // anything is written depends on what the screen accepts.
    static void pay(ScreenDriver& r, const QString& amount)
    {
        r.type("edtValor", amount);
        r.click("btnInserir");
    }

    // The balance comes back in the database's text form, such as "70.0000", while the screens
    // show "70,00".
    static QString balance() { return db().scalar("select vlrepasse from clientekit where codclientekit = 50").toString(); }
    // There is no where clause, so cancelled receivables are counted too.
    static int receivables() { return db().scalar("select count(*) from contasreceber").toInt(); }
    static QStringList totals(ScreenDriver& r)
    {
        // The labels are read in a fixed order: to receive, received, then balance. Expectations
        // are written in that order.
        return {r.label("lblTotalReceber"), r.label("lblTotalRecebido"), r.label("lblTotalRepasse")};
    }

    qlonglong codcli = 0;
    QPointer<TfrmkitCliente> kits_;
    std::unique_ptr<ScreenDriver> kitDriver_;
};

// A second customer is listed too. The kit list must open for CE1, the row the list is located on,
// and not for the other one.
TEST_F(RecebeValor, OpenedFromTheCustomerListForItsCurrentCustomer)
{
    customer("CE2", "OUTRA");
    open();
    ASSERT_TRUE(list()->locate("codintcli", "CE1"));
    driveModal([&] { screen_->findChild<QAction*>("actLancarPagamentos")->trigger(); },
               [&](ScreenDriver& kits) {
                   EXPECT_EQ(kits.screen()->windowTitle(), "Kits do Cliente");
                   EXPECT_EQ(kits.label("lblCodigo"), QString::number(codcli));
                   EXPECT_EQ(kits.label("lblCliente"), "MARIA");
                   EXPECT_EQ(kits.label("lblCpf"), "529.982.247-25");
                   ASSERT_EQ(kits.rowCount("grdKits"), 1);
                   // Column 4 is the kit's vlrepasse of 100, formatted with a decimal comma.
                   EXPECT_EQ(kits.cell("grdKits", 0, 4), "100,00");   // Vl. Repasse
                   EXPECT_EQ(kits.cell("grdKits", 0, 5), "TONHO");    // Representante
                   EXPECT_EQ(kits.cell("grdKits", 0, 6), "ROTA DO SERTAO");
                   kits.focus("grdKits");
                   driveModal([&] { kits.key(Qt::Key_Return); }, [](ScreenDriver& r) {
                       EXPECT_EQ(r.screen()->windowTitle(), "Lança Pagamentos");
                       EXPECT_EQ(r.label("lblCliente"), "MARIA");
                       // The receipt proposes the whole balance as the amount and today as the
                       // date.
                       EXPECT_EQ(r.find<QLineEdit>("edtValor")->text(), "100,00");
                       EXPECT_EQ(r.find<QLineEdit>("edtData")->text(), formatDate(QDate::currentDate()));
                   });
               });
}

TEST_F(RecebeValor, PaymentInHandIsSettledAndLowersTheBalance)
{
    // The kit's trip, headed by chief 11: its payments name the chief, as the receivables list joins it.
    db().exec("delete from cadlote where codlote = 5");
    // The trip row is replaced so that trip 5 is headed by chief 11. The receivable's codchefe is
    // expected to carry that 11.
    db().exec("insert into cadlote (codlote, lote, CodFunc) values (5, 'VIAGEM', 11)");
    receipt([&](ScreenDriver& r) {
        // Before paying, the three totals are 100, 0 and 100. After paying 30 they are 100, 30 and
        // 100 - 30 = 70.
        EXPECT_EQ(totals(r), (QStringList{"100,00", "0,00", "100,00"}));
        // The observation holds an apostrophe, a backslash and double quotes. The row read at the
        // end expects it uppercased with each of these characters kept.
        r.type("edtObs", "pago por d'avila \\ \"x\"");
        pay(r, "30,00");
        EXPECT_TRUE(messages->shown().isEmpty()) << qPrintable(messages->texts().join(" | "));
        EXPECT_EQ(totals(r), (QStringList{"100,00", "30,00", "70,00"}));
        EXPECT_EQ(r.label("lblValorRepasse"), "70,00");
        ASSERT_EQ(r.rowCount("grdPagamentos"), 1);
        EXPECT_EQ(r.cell("grdPagamentos", 0, 4), "30,00");
    });
    EXPECT_EQ(balance(), "70.0000");
    // concat_ws joins the columns with '|', and each date comparison gives 1 when the date is
    // today. The payment is in hand (Tipo M, moeda 1), settled, active 'S', and names kit 50,
    // ficha 7, trip 5, representative 10, user 1 ADMIN and chief 11.
    EXPECT_EQ(db().scalar("select concat_ws('|', vlliq, Tipo, moeda, dtvencimento = current_date,"
                          " dtquitacao = current_date, dtlancamento = current_date, dtfaturamento = current_date, ativo,"
                          " codclientekit, numficha, CodLote, codfunc, codvendedor, codusur, nomeusur, codintcli, codcli, CodFilial, obs,"
                          " codchefe) from contasreceber")
                  .toString(),
              QString("30.0000|M|1|1|1|1|1|S|50|7|5|10|10|1|ADMIN|CE1|%1|1|PAGO POR D'AVILA \\ \"X\"|11").arg(codcli));
    // An older row without its chief gets it from ventora-db upgrade.
    db().exec("update contasreceber set codchefe = null");
    QString error;
    QSqlDatabase conn = db().db();
    // The upgrade runs on the test's own connection. On failure it fills error, which is printed
    // with the assertion.
    ASSERT_TRUE(Schema::upgrade(conn, nullptr, &error)) << error.toStdString();
    EXPECT_EQ(db().scalar("select codchefe from contasreceber").toInt(), 11);
    // The kit list shows 70,00 without being reopened, so paying made it read its rows again.
    EXPECT_EQ(kitDriver_->cell("grdKits", 0, 4), "70,00");  // the kit list was read again

    // Opening the receipt again from the same list proposes the 70 that is left and keeps the
    // totals.
    receipt([](ScreenDriver& r) {
        EXPECT_EQ(r.find<QLineEdit>("edtValor")->text(), "70,00");
        EXPECT_EQ(totals(r), (QStringList{"100,00", "30,00", "70,00"}));
    });
}

TEST_F(RecebeValor, AmountsThatCannotBePaidWriteNothing)
{
    // The balance is set to 70, so "70,01" exceeds it by one cent, while "70,00" at the end pays
    // it exactly.
    db().exec("update clientekit set vlrepasse = 70");
    struct Case {
        QString typed;
        QString message;
    };
    // "1.000,00" and "1.000" are refused because a thousands dot is not read as part of a number.
    // "12,345" has three decimals.
    const Case cases[] = {
        {"70,01", "O valor é maior que o valor de repasse!"},
        {"0,00", "O valor está zerado!"},
        {"1.000,00", "'1.000,00' não é um valor numérico válido"},
        {"1.000", "'1.000' não é um valor numérico válido"},
        {"abc", "'abc' não é um valor numérico válido"},
        {"12,345", "O valor deve ter no máximo duas casas decimais!"},
        {"-5,00", "O valor não pode ser negativo!"},
    };
    receipt([&](ScreenDriver& r) {
        for (const Case& c : cases) {
            messages->clear();
            // Only texts about an invalid numeric value are expected as error boxes; the other
            // refusals are plain messages.
            if (c.message.contains("não é um valor"))
                messages->expectErrors();  // the run-time's conversion box
            pay(r, c.typed);
            EXPECT_EQ(messages->texts(), QStringList{c.message}) << qPrintable(c.typed);
            // Each refused amount is checked on its own: no receivable may exist after any of
            // them.
            EXPECT_EQ(receivables(), 0) << qPrintable(c.typed);
        }
        messages->clear();
        // Paying exactly the balance is accepted and leaves 70 - 70 = 0.
        pay(r, "70,00");
        EXPECT_TRUE(messages->shown().isEmpty());
    });
    EXPECT_EQ(balance(), "0.0000");
    EXPECT_EQ(receivables(), 1);
}

TEST_F(RecebeValor, ChequeNeedsBankAndNumberAndStaysOpen)
{
    const QDate due = QDate::currentDate().addMonths(1);
    receipt([&](ScreenDriver& r) {
        // The cheque fields stay disabled until chkCheque is checked.
        EXPECT_FALSE(r.find<QWidget>("edtNumCheque")->isEnabled());
        r.click("chkCheque");
        EXPECT_TRUE(r.find<QWidget>("cbBanco")->isEnabled());
        // The due date starts at today. The test later moves it a month ahead.
        EXPECT_EQ(r.find<QLineEdit>("edtVencimento")->text(), formatDate(QDate::currentDate()));

        // The first attempt has no bank and the second has a letter in the number. Both are
        // refused, and no receivable exists after them.
        r.type("edtNumCheque", "000123");
        pay(r, "50,00");
        EXPECT_EQ(messages->lastText(), "Informe o banco do cheque.");
        auto* banco = r.find<DbLookupCombo>("cbBanco");
        banco->choose(banco->findText("BANCO DO BRASIL"));
        r.type("edtNumCheque", "12A");
        pay(r, "50,00");
        EXPECT_EQ(messages->lastText(), "Informe o número do cheque, somente com números.");
        EXPECT_EQ(receivables(), 0);

        messages->clear();
        r.type("edtNumCheque", "000123");
        // The due date typed here is expected back as the receivable's dtvencimento.
        r.type("edtVencimento", formatDate(due));
        pay(r, "50,00");
        EXPECT_TRUE(messages->shown().isEmpty()) << qPrintable(messages->texts().join(" | "));
    });
    // The cheque lowers the balance at once, 100 - 50 = 50, although the receivable stays
    // unsettled.
    EXPECT_EQ(balance(), "50.0000");
    // Here moeda is 2 for a cheque, a null dtquitacao shows as 'aberto', and the number keeps its
    // leading zeros. numbanco is copied from the chosen bank.
    EXPECT_EQ(db().scalar("select concat_ws('|', vlliq, moeda, ifnull(dtquitacao, 'aberto'), dtvencimento, numcheque, numbanco,"
                          " CodFilial) from contasreceber")
                  .toString(),
              "50.0000|2|aberto|" + due.toString(Qt::ISODate) + "|000123|001|1");
}

TEST_F(RecebeValor, CancellingAPaymentRestoresTheBalance)
{
    receipt([&](ScreenDriver& r) {
        pay(r, "30,00");
        r.focus("grdPagamentos");
        // The exclusion action works on the current row of the payments grid, which is why the
        // grid is focused first.
        r.find<QAction>("actExcluirLancamento")->trigger();
        EXPECT_EQ(r.rowCount("grdPagamentos"), 0);
        EXPECT_EQ(totals(r), (QStringList{"100,00", "0,00", "100,00"}));
    });
    // Cancelling gives back the 30, returning the balance to 100.
    EXPECT_EQ(balance(), "100.0000");
    // The cancelled receivable is kept, not deleted. It has ativo N, today as the cancellation
    // date, and user 1 as the one who cancelled it.
    EXPECT_EQ(db().scalar("select concat_ws('|', ativo, dtcancelamento = current_date, codusurcancelamento) from contasreceber")
                  .toString(),
              "N|1|1");
}

// Who took and who cancelled a payment is in the audit, with the kit's balance before and after;
// a change made outside the program is recorded as such; the record cannot be rewritten.
TEST_F(RecebeValor, PaymentsAndTheirCancellingAreAudited)
{
    // since is the highest audit code before the test, so later queries only see records this test
    // wrote. coalesce gives 0 on an empty audit table.
    const QString since = db().scalar("select coalesce(max(codauditoria), 0) from auditoria").toString();
    QSqlDatabase conn = db().db();
    // The connection is identified before the receipt, so the records that follow name user 1 and
    // ADMIN.
    ASSERT_TRUE(Audit::identify(conn));
    receipt([&](ScreenDriver& r) {
        pay(r, "30,00");
        r.focus("grdPagamentos");
        r.find<QAction>("actExcluirLancamento")->trigger();
    });
    // Only one receivable exists, so the scalar gives its code.
    const QString codrec = db().scalar("select codrec from contasreceber").toString();
    const auto entry = [&](const QString& where) {
        return db().scalar("select concat_ws('|', codusur, usuario, operacao, codcli, codlote, antes, depois)"
                           " from auditoria where codauditoria > " + since + " and " + where + " order by codauditoria")
            .toString();
    };
    const QString taken = entry("tabela = 'contasreceber' and operacao = 'INCLUSAO' and chave = " + codrec);
    EXPECT_TRUE(taken.startsWith(QString("1|ADMIN|INCLUSAO|%1|5|").arg(codcli))) << qPrintable(taken);
    EXPECT_TRUE(taken.contains("vlliq=30.0000")) << qPrintable(taken);
    EXPECT_TRUE(entry("tabela = 'contasreceber' and operacao = 'ALTERACAO' and chave = " + codrec).contains("ativo=N"));
    // For each audit record of kit 50, the text after 'vlrepasse=' in the before and after values
    // is joined by '>'. In code order this reads 100>70 for the payment, then 70>100 for the
    // cancellation.
    EXPECT_EQ(db().scalar("select group_concat(concat(substring_index(antes, 'vlrepasse=', -1), '>',"
                          " substring_index(depois, 'vlrepasse=', -1)) order by codauditoria separator ' ')"
                          " from auditoria where tabela = 'clientekit' and chave = 50 and codauditoria > " + since)
                  .toString(),
              "100.0000; vlfalta=NULL>70.0000; vlfalta=NULL 70.0000; vlfalta=NULL>100.0000; vlfalta=NULL");

    // A statement typed in a database client: the account and "fora do programa".
    Session::CodUsuarioLogado.clear();
    // With no user logged in, identifying again makes the next statement be recorded as a change
    // made outside the program.
    ASSERT_TRUE(Audit::identify(conn));
    db().exec("update clientekit set vlrepasse = 1 where codclientekit = 50");
    // The user field must be something@something followed by " - fora do programa", and the
    // operation must be ALTERACAO.
    EXPECT_TRUE(entry("tabela = 'clientekit' and depois like '%vlrepasse=1.0000%'")
                    .contains(QRegularExpression("^[^|]+@[^|]+ - fora do programa\\|ALTERACAO\\|")))
        << qPrintable(entry("tabela = 'clientekit' and depois like '%vlrepasse=1.0000%'"));

    QSqlQuery q(conn);
    // Both a rewrite and a deletion of the audit must fail. The count that follows confirms no row
    // was rewritten.
    EXPECT_FALSE(q.exec("update auditoria set usuario = 'OUTRO'"));
    EXPECT_FALSE(q.exec("delete from auditoria"));
    EXPECT_EQ(db().scalar("select count(*) from auditoria where usuario = 'OUTRO'").toInt(), 0);
}

// Taking or cancelling a payment is a right of its own, checked when it is asked for: the
// profile's change counts while the receipt is open.
TEST_F(RecebeValor, APaymentIsRefusedToAProfileWithoutTheRight)
{
    // The rights listed are the ones restrictClerk is given. The session then runs as user 7.
    restrictClerk(db(), {"OpClientes", "ReceberPagamento"});
    Session::CodUsuarioLogado = "7";
    receipt([&](ScreenDriver& r) {
        pay(r, "30,00");
        EXPECT_TRUE(messages->shown().isEmpty()) << qPrintable(messages->texts().join(" | "));
        // The right is removed while the receipt is open. The next payment and the cancellation
        // are then refused, which gives the two messages checked below.
        db().exec("delete from perfildireito where direito = 'ReceberPagamento'");
        pay(r, "20,00");
        r.focus("grdPagamentos");
        r.find<QAction>("actExcluirLancamento")->trigger();
    });
    Session::CodUsuarioLogado = "1";
    EXPECT_EQ(messages->texts(), QStringList(2, "Seu perfil não permite esta operação."));
    // Only the first payment of 30 was written, and it stayed active, so the balance is 100 - 30 =
    // 70.
    EXPECT_EQ(receivables(), 1);
    EXPECT_EQ(balance(), "70.0000");
    EXPECT_EQ(db().scalar("select ativo from contasreceber").toString(), "S");
}

TEST_F(RecebeValor, CreditAnalysisListsTheBranchsReceivablesAndNoCancelledPayment)
{
    Session::CodFilialAtual = "2";  // the customer belongs to branch 1; the payments are taken in branch 2
    receipt([&](ScreenDriver& r) {
        pay(r, "30,00");
        pay(r, "20,00");
    });
    // The 20 payment is cancelled through KitPayments::cancel directly, by its code, without the
    // screen.
    ASSERT_TRUE(KitPayments::cancel(db().scalar("select codrec from contasreceber where vlliq = 20")));
    // Both payments carry the session's branch 2 rather than the customer's branch 1, and this
    // holds for the cancelled one too.
    EXPECT_EQ(db().scalar("select group_concat(CodFilial) from contasreceber").toString(), "2,2");
    // Rows from before receivables carried a branch, and one of another branch.
    db().exec(QString("insert into contasreceber (codcli, vlliq, moeda, dtvencimento, dtquitacao, ativo, CodFilial) values"
                      " (%1, 5, 1, '2020-01-10', '2020-01-10', 'S', null), (%1, 9, 1, '2020-02-10', null, null, 0),"
                      " (%1, 11, 1, '2020-03-10', '2020-03-10', 'S', 3)")
                  .arg(codcli));

    const struct {
        QString branch;
        QStringList open, settled;
    } cases[] = {
        {"1", {"9,00"}, {"5,00"}},  // the customer's own branch shows the rows without a branch
        {"2", {}, {"30,00"}},       // the payment taken there; the cancelled one nowhere
        {"3", {}, {"11,00"}},
    };
    // This changes only the customer's own branch, for the list that opens next.
    auto belongsTo = [&](const QString& branch) {
        db().exec(QString("update cadcliente set codfilial = %1 where codcli = %2").arg(branch).arg(codcli));
    };
    for (const auto& c : cases) {
        // Found in the list of the branch looked at, the customer still belongs to branch 1.
        Session::CodFilialAtual = c.branch;
        belongsTo(c.branch);
        open();
        // The customer is moved back to branch 1 before the credit analysis opens. The analysis
        // therefore always sees a branch-1 customer while the session branch varies.
        belongsTo("1");
        openListed("CE1");
        auto values = [&](const QString& grid) {
            QStringList shown;
            // Column 5 of both grids holds the amount.
            for (int row = 0; row < driver_->rowCount(grid); ++row)
                shown << driver_->cell(grid, row, 5);
            return shown;
        };
        EXPECT_EQ(values("grdReceberAberto"), c.open) << "branch " << qPrintable(c.branch);
        EXPECT_EQ(values("grdReceberQuitadas"), c.settled) << "branch " << qPrintable(c.branch);
        // The screen is destroyed and events are settled, so each case opens a fresh list and
        // analysis.
        delete screen_.data();
        settle();
    }
}

// Two workstations pay on one kit at once: the other takes 80,00 of the 100,00 and holds the kit's
// row until ours waits for it; ours then asks for 70,00. Only the lock that the balance check takes
// makes ours see the 20,00 that is left.
TEST_F(RecebeValor, TheBalanceCheckWaitsForAnotherWorkstationsPayment)
{
    const ConnectionParams params = db().params();
    std::atomic<bool> holding{false}, oursWaited{false};
    // The other workstation uses its own named connection in its own thread. Inside a transaction
    // it locks kit 50's row and takes 80 from the balance, then holds the lock until ours is seen
    // waiting.
    QThread* other = QThread::create([&] {
        {
            QString error;
            if (Db::openNamed("outra", params, &error)) {
                QSqlDatabase c = QSqlDatabase::database("outra");
                QSqlQuery q(c);
                c.transaction();
                q.exec("select vlrepasse from clientekit where codclientekit = 50 for update");
                q.exec("update clientekit set vlrepasse = vlrepasse - 80 where codclientekit = 50");
                holding = true;
                QDeadlineTimer deadline(20000);
                // The loop polls the server's process list for another connection running the
                // balance read or the kit update, which is ours blocked on the lock. It gives up
                // after 20 seconds, then commits so ours can go on and read 20.
                while (!oursWaited && !deadline.hasExpired()) {
                    oursWaited = q.exec("select count(*) from information_schema.processlist where id <> connection_id()"
                                        " and (info like 'select ifnull(vlrepasse%' or info like 'update clientekit%')")
                                 && q.next() && q.value(0).toInt() > 0;
                    QThread::msleep(5);
                }
                c.commit();
                c.close();
            }
            // holding is also set when the connection cannot be opened, so the main thread's wait
            // does not run out its 20 seconds.
            holding = true;
        }
        // The named connection is removed only after the inner block, so the QSqlDatabase and
        // QSqlQuery that use it are destroyed first.
        QSqlDatabase::removeDatabase("outra");
    });
    other->start();
    // Ours must start only after the other holds the row, or it could read the balance of 100
    // before the 80 is taken.
    EXPECT_TRUE(QTest::qWaitFor([&] { return holding.load(); }, 20000));

    KitPayments::Payment payment;
    payment.amount = "70.00";
    payment.date = QDate::currentDate();
    payment.kind = "M";
    // receive is called directly and blocks until the other commits. Then 70 exceeds 100 - 80 =
    // 20, giving AboveBalance and writing nothing.
    const KitPayments::Outcome outcome = KitPayments::receive({50, codcli, "CE1", 10, 5, 7}, payment);
    other->wait();
    delete other;

    EXPECT_TRUE(oursWaited) << "ours never waited for the other workstation's row";
    EXPECT_EQ(outcome, KitPayments::Outcome::AboveBalance);
    EXPECT_EQ(balance(), "20.0000");
    EXPECT_EQ(receivables(), 0);
}

TEST_F(RecebeValor, AFailedBalanceChangeUndoesItsReceivable)
{
    // The trigger raises an error on any update of clientekit, so the balance change fails after
    // the receivable is written. The test expects the two to be undone together.
    const QString failBalance = "create trigger falha_saldo before update on clientekit for each row"
                                " signal sqlstate '45000' set message_text = 'falha simulada'";
    // Two error boxes are expected: one for the failed payment and one for the failed
    // cancellation.
    messages->expectErrors(2);  // the payment, then the cancellation
    receipt([&](ScreenDriver& r) {
        db().exec(failBalance);
        pay(r, "30,00");
        ASSERT_FALSE(messages->shown().isEmpty());
        EXPECT_EQ(messages->last()->icon, Messages::Icon::Error);
        EXPECT_TRUE(messages->lastText().contains("falha simulada")) << qPrintable(messages->lastText());
        EXPECT_EQ(receivables(), 0);
        EXPECT_EQ(balance(), "100.0000");

        // Dropping the trigger lets a real payment go through. The trigger is then recreated so
        // that cancelling it fails.
        db().exec("drop trigger falha_saldo");
        pay(r, "30,00");
        ASSERT_EQ(r.rowCount("grdPagamentos"), 1);
        db().exec(failBalance);
        messages->clear();
        r.focus("grdPagamentos");
        r.find<QAction>("actExcluirLancamento")->trigger();
        EXPECT_TRUE(messages->lastText().contains("falha simulada")) << qPrintable(messages->lastText());
        EXPECT_EQ(r.rowCount("grdPagamentos"), 1);
    });
    // The receivable is still active and the balance stays at 70, so the failed cancellation
    // changed neither.
    EXPECT_EQ(db().scalar("select ativo from contasreceber").toString(), "S");
    EXPECT_EQ(balance(), "70.0000");
}

}  // namespace
