// The money of the cycle adds up after any sequence of acts: pads paid in part and in full over
// several trips, payments undone, deposits added and removed, kit payments received and
// cancelled. The database check finds each kind of fault it names.

#include "settlement_fixture.h"

#include "db/FixedPoint.h"
#include "db/Receivables.h"
#include "registry/KitPayments.h"
#include "settlement/CardSettlement.h"

#include <QRandomGenerator>
#include <QSqlQuery>

namespace {

// Fixture for a settlement cycle. Four pads are sold on a separate trip (origem), and their cards
// point at the fixture's trip. Payments may name either of two trips, so every act settles across
// trips. The money check then runs after each act.
class MoneyCycle : public Settlement {
protected:
    // Receivables, commission brackets and parameters are emptied before seeding, so each test
    // starts with no money rows. The parameter row gives branch 1 the sales account 7, which is
    // the codconta every payment below uses.
    void SetUp() override
    {
        // The base setup comes first because it provides database(), viagem, vendedor1, chefe and
        // the add helpers used here.
        Settlement::SetUp();
        for (const char* table : {"contasreceber", "comissaoparam", "cadparametos"})
            database().exec(QString("delete from %1").arg(table));
        database().exec("insert into cadparametos (codfilial, contavendamerc) values (1, 7)");
        // Two commission brackets: 0 to 100 at 10 percent, and from 100.01 at 12.5 percent.
        database().exec("insert into comissaoparam (descricao, vlinicial, valorfim, perccomissao) values"
                        " ('ATE 100', 0, 100, 10), ('ACIMA', 100.01, 99999, 12.5)");
        // Only the pads and their lines use origem. Cards use viagem, and payments pick from
        // viagens, which holds viagem and one more trip.
        origem = addTrip("VIAGEM ANTERIOR", -60);
        viagens = {viagem, addTrip("VIAGEM SEGUINTE", 10)};
        // Pad 3 (i == 3) is written with codcli null, so the random test's link act has an
        // unlinked pad to work on. Its customer and its card are still created, so the three lists
        // stay the same length.
        for (int i = 0; i < 4; ++i) {
            const int cliente = addCustomer(QString("CLIENTE %1").arg(i));
            // Sold: 3 x 10,10 and i + 1 x 20,05; the last pad left unlinked.
            database().exec(QString("insert into cadbloco (descricao, codlote, codviagem, codkit, numficha, codcli, codfunc)"
                                    " values ('KIT', %1, %1, 1, %2, %3, %4)")
                                .arg(origem)
                                .arg(i + 1)
                                .arg(i < 3 ? QString::number(cliente) : QStringLiteral("null"))
                                .arg(vendedor1));
            // The pad just inserted; its code keys the two item lines and the card below.
            const int pad = lastId("cadbloco", "codbloco");
            // The second line's quantity is i + 1 and its value is 20.05 * (i + 1), written with
            // two decimals. For i = 2 that is 3 units and 60.15, so the pad sold 30.30 + 60.15 =
            // 90.45.
            database().exec(QString("insert into cadblocoitens (codbloco, codlote, codprod, qt, punit, vlliq, qtvendido,"
                                    " VlVendido) values (%1, %2, 1, 3, 10.10, 30.30, 3, 30.30), (%1, %2, 2, %3, 20.05, %4, %3, %4)")
                                .arg(pad)
                                .arg(origem)
                                .arg(i + 1)
                                .arg(20.05 * (i + 1), 0, 'f', 2));
            // Every card starts at vlrepasse 150 with status 'A' and emCobranca 'S'. The random
            // test's last check uses 150 as each card's starting balance.
            database().exec(QString("insert into clientekit (codbloco, codcli, CodLote, codrepresentante, vlrepasse, numficha,"
                                    " status, emCobranca) values (%1, %2, %3, %4, 150, %5, 'A', 'S')")
                                .arg(pad)
                                .arg(cliente)
                                .arg(viagem)
                                .arg(vendedor1)
                                .arg(i + 1));
            // The three lists stay index-aligned: entry i of pads, clientes and kits belongs to
            // the same pad, and card() and every random act depend on that.
            pads << pad;
            clientes << cliente;
            kits << lastId("clientekit", "codclientekit");
        }
    }

    // Runs the database money check and flattens each violation into "rule: detail". A failed
    // check counts as a test failure that shows its error text. An empty list means the money adds
    // up.
    static QStringList violations()
    {
        QList<Receivables::Violation> found;
        QString error;
        EXPECT_TRUE(Receivables::checkMoney(database().db(), &found, &error)) << error.toStdString();
        QStringList out;
        for (const auto& v : found)
            out << v.rule + ": " + v.detail;
        return out;
    }

    // The collection card of pad i on the given trip. It uses the first seller and sheet i + 1,
    // the same values the card rows were written with in SetUp.
    CollectionCard card(int i, int codlote) const
    {
        CollectionCard c;
        c.codbloco = pads[i];
        c.codcli = clientes[i];
        c.codrepresentante = vendedor1;
        c.codlote = codlote;
        c.numficha = i + 1;
        return c;
    }

    // Codes of the rows matching the condition.
    static QList<qint64> codes(const QString& where)
    {
        QList<qint64> out;
        QSqlQuery q(database().db());
        // The condition is pasted into the SQL as text, so callers pass fixed fragments or ones
        // built by Receivables. Ordering by codrec makes a pick among the rows depend only on the
        // seed.
        q.exec("select codrec from contasreceber where " + where + " order by codrec");
        while (q.next())
            out << q.value(0).toLongLong();
        return out;
    }

    // origem is the trip whose pads are sold; viagens holds the two trips a payment may be posted
    // on.
    int origem = 0;
    QList<int> viagens, pads, clientes, kits;
};

// 250 random acts. After every act the money check must find nothing, and the first act that
// breaks it stops the test, reported with the seed and step.
TEST_F(MoneyCycle, RandomActsOverSeveralTripsKeepEveryPadsMoneyInStep)
{
    // When the seed variable is set its value is used, otherwise a random seed is drawn. The seed
    // is printed on every failure, so setting the variable replays the same sequence of acts.
    const quint32 seed = qEnvironmentVariableIsSet("VENTORA_MONEY_SEED") ? qEnvironmentVariableIntValue("VENTORA_MONEY_SEED")
                                                                         : QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    // pick(n) returns a value in 0..n-1.
    const auto pick = [&random](int n) { return int(random.bounded(n)); };
    messages->allowErrors();  // nothing here should fail; the check below says what went wrong

    // The pad and the trip are picked independently, so a payment may name a trip other than the
    // one on the pad's card.
    for (int step = 0; step < 250; ++step) {
        const int i = pick(pads.size());
        const int codlote = viagens[pick(viagens.size())];
        const QString bloco = QString::number(pads[i]);
        QString act;
        // Nine outcomes, and partial payment takes two of them, so it comes up about twice as
        // often as any other act.
        switch (pick(9)) {
        case 0: {  // link the unlinked pad to a customer
            act = "link pad " + bloco;
            // The codcli is null guard makes this a no-op on any pad that is already linked. Only
            // pad 3 starts unlinked, so at most one link ever happens.
            database().exec(QString("update cadbloco set codcli = %1 where codbloco = %2 and codcli is null")
                                .arg(clientes[i])
                                .arg(bloco));
            break;
        }
        case 1:
        case 2: {  // pay in part (or try to pay more than is owed)
            CardSettlement::Payment p;
            p.card = card(i, codlote);
            // bounded(6000) yields 0 to 5999. Amounts above what is owed must come back as
            // AboveOwed. Any other outcome stops the test with the seed, step and act.
            p.pago = random.bounded(6000);
            p.dataPagamento = QDate::currentDate();
            p.codconta = "7";
            act = QString("pay %1 on pad %2 trip %3").arg(p.pago).arg(bloco).arg(codlote);
            const CardSettlement::Result r = CardSettlement::lancar(p);
            ASSERT_TRUE(r.outcome == CardSettlement::Outcome::Written || r.outcome == CardSettlement::Outcome::AboveOwed)
                << "seed " << seed << " step " << step << ": " << act.toStdString();
            break;
        }
        case 3: {  // pay in full: what the refusal of too much says is owed
            CardSettlement::Payment p;
            p.card = card(i, codlote);
            // The deliberately huge amount makes lancar refuse with AboveOwed, and that refusal
            // reports r.owed. The second call then pays exactly that figure and must be written.
            // When the first call is not refused, nothing further is checked.
            p.pago = 1000000;
            p.dataPagamento = QDate::currentDate();
            p.codconta = "7";
            const CardSettlement::Result r = CardSettlement::lancar(p);
            p.pago = r.owed;
            act = QString("pay in full %1 on pad %2 trip %3").arg(p.pago).arg(bloco).arg(codlote);
            if (r.outcome == CardSettlement::Outcome::AboveOwed)
                EXPECT_EQ(CardSettlement::lancar(p).outcome, CardSettlement::Outcome::Written) << act.toStdString();
            break;
        }
        case 4: {  // undo a payment, or try to delete the open amount alone
            // With no receivable on the pad, continue skips this step's money check, since nothing
            // changed.
            const QList<qint64> rows = codes("codbloco = " + bloco);
            if (rows.isEmpty())
                continue;
            const qint64 codrec = rows[pick(rows.size())];
            act = QString("undo %1 of pad %2").arg(codrec).arg(bloco);
            // A null dtquitacao marks the open remainder. Deleting that row alone must be refused
            // as IsRemainder, while undoing a settled payment must be written.
            const bool aberto = database().scalar(QString("select dtquitacao is null from contasreceber where codrec = %1")
                                                      .arg(codrec)).toInt();
            EXPECT_EQ(CardSettlement::excluirPagamento(pads[i], codrec).outcome,
                      aberto ? CardSettlement::Outcome::IsRemainder : CardSettlement::Outcome::Written)
                << act.toStdString();
            break;
        }
        case 5: {  // a deposit of the trip's team
            act = "deposit on trip " + QString::number(codlote);
            // A deposit row has customer 0, the chief as employee and seller, is settled the same
            // day, has Tipo 'D', and carries a random amount of 1 to 49999 in FixedPoint::kCents.
            database().exec(QString("insert into contasreceber (codcli, codfunc, codvendedor, CodLote, vlliq, dtlancamento,"
                                    " dtfaturamento, dtvencimento, dtquitacao, moeda, Tipo, ativo, CodFilial)"
                                    " values (0, %1, %1, %2, %3, current_date, current_date, current_date, current_date,"
                                    " 1, 'D', 'S', 1)")
                                .arg(chefe)
                                .arg(codlote)
                                .arg(FixedPoint::toSql(random.bounded(1, 50000), FixedPoint::kCents)));
            break;
        }
        case 6: {  // remove a deposit
            const QList<qint64> rows = codes(Receivables::isDeposit("contasreceber"));
            if (rows.isEmpty())
                continue;
            act = QString("remove deposit %1").arg(rows[pick(rows.size())]);
            // The code is read back from the last word of act, so act has to end with the codrec.
            database().exec(QString("delete from contasreceber where codrec = %1").arg(act.section(' ', -1)));
            break;
        }
        case 7: {  // a payment on the customer's kit
            // Card i of its customer, with the first seller and the fixture's trip, and sheet i +
            // 1 as in SetUp.
            KitPayments::Kit kit{kits[i], clientes[i], {}, vendedor1, viagem, i + 1};
            KitPayments::Payment p;
            // 1 to 2999 in FixedPoint::kCents units. A payment above the card's balance must come
            // back as AboveBalance; any other outcome besides Written fails.
            p.amount = FixedPoint::toSql(random.bounded(1, 3000), FixedPoint::kCents);
            p.date = QDate::currentDate();
            p.kind = "M";
            p.cheque = random.bounded(2) == 1;
            p.due = QDate::currentDate().addDays(30);
            act = "kit payment " + p.amount + " on kit " + QString::number(kits[i]);
            const KitPayments::Outcome o = KitPayments::receive(kit, p);
            EXPECT_TRUE(o == KitPayments::Outcome::Written || o == KitPayments::Outcome::AboveBalance) << act.toStdString();
            break;
        }
        case 8: {  // cancel a kit payment
            // Only active kit payments are picked, so cancel is never asked to cancel a row
            // already cancelled.
            const QList<qint64> rows = codes(Receivables::isKitPayment("contasreceber") + " and ativo = 'S'");
            if (rows.isEmpty())
                continue;
            const qint64 codrec = rows[pick(rows.size())];
            act = QString("cancel kit payment %1").arg(codrec);
            EXPECT_TRUE(KitPayments::cancel(codrec)) << act.toStdString();
            break;
        }
        }
        // Checked after every act, so a failure names the exact act that first broke the money.
        const QStringList found = violations();
        ASSERT_TRUE(found.isEmpty()) << "seed " << seed << " (VENTORA_MONEY_SEED), step " << step << ": "
                                     << act.toStdString() << "\n" << found.join('\n').toStdString();
    }
    // The kits' balances moved with their payments: what each kit owes plus its active payments is
    // what it started with.
    EXPECT_EQ(count("select count(*) from clientekit k where k.vlrepasse + (select ifnull(sum(r.vlliq), 0)"
                    " from contasreceber r where r.codclientekit = k.codclientekit and r.ativo = 'S') <> 150"),
              0)
        << "seed " << seed;
}

// One written payment of 1000 on pad 0 gives it a settled row and an open remainder. Each case
// then breaks one rule with raw SQL, expects a violation whose text starts with that rule, undoes
// it, and expects none again, so the cases never add up to each other.
TEST_F(MoneyCycle, TheCheckFindsEachKindOfFault)
{
    CardSettlement::Payment p;
    p.card = card(0, viagem);
    p.pago = 1000;
    p.dataPagamento = QDate::currentDate();
    p.codconta = "7";
    // The payment must be written first, so there is an open remainder for open to match.
    ASSERT_EQ(CardSettlement::lancar(p).outcome, CardSettlement::Outcome::Written);
    ASSERT_EQ(violations(), QStringList{});
    const QString pad = QString::number(pads[0]);
    // Selects pad 0's open remainder, the row of the pad with dtquitacao null.
    const QString open = "codbloco = " + pad + " and dtquitacao is null";
    struct Case {
        const char* rule;
        QString fault;
        QString undo;
    };
    // Each undo exactly reverses its fault. Negating twice restores the amount. The duplicate
    // remainder is copied with vlliq 0 and removed by that zero. The ids set to 999999 are put
    // back to the fixture's trip, customer or pad.
    const QList<Case> cases = {
        {"paid + open differs from the amount due", "update contasreceber set vlliq = vlliq + 0.01 where " + open,
         "update contasreceber set vlliq = vlliq - 0.01 where " + open},
        {"more than one open remainder",
         "insert into contasreceber (codcli, codbloco, CodLote, vlliq, historico) select codcli, codbloco, CodLote, 0,"
         " historico from contasreceber where " + open,
         "delete from contasreceber where codbloco = " + pad + " and vlliq = 0"},
        {"negative amount", "update contasreceber set vlliq = -vlliq where " + open,
         "update contasreceber set vlliq = -vlliq where " + open},
        {"receivable of a trip that does not exist", "update contasreceber set CodLote = 999999 where " + open,
         QString("update contasreceber set CodLote = %1 where CodLote = 999999").arg(viagem)},
        {"receivable of a customer who does not exist", "update contasreceber set codcli = 999999 where " + open,
         QString("update contasreceber set codcli = %1 where codcli = 999999").arg(clientes[0])},
        {"card of a trip, pad or customer that does not exist",
         QString("update clientekit set codbloco = 999999 where codclientekit = %1").arg(kits[1]),
         QString("update clientekit set codbloco = %1 where codclientekit = %2").arg(pads[1]).arg(kits[1])},
        {"pad whose codlote differs from codviagem", "update cadbloco set codviagem = 999999 where codbloco = " + pad,
         "update cadbloco set codviagem = codlote where codbloco = " + pad},
        {"cancelled receivable still open", "update contasreceber set ativo = 'N' where " + open,
         "update contasreceber set ativo = null where " + open},
        {"receivable of no kind", "update contasreceber set codclientekit = 1 where " + open,
         "update contasreceber set codclientekit = null where " + open},
    };
    for (const Case& c : cases) {
        database().exec(c.fault);
        const QStringList found = violations();
        // startsWith, because violations() appends ": detail" after the rule.
        EXPECT_TRUE(std::any_of(found.begin(), found.end(),
                                [&c](const QString& v) { return v.startsWith(QString::fromLatin1(c.rule)); }))
            << c.rule << ": " << found.join('\n').toStdString();
        database().exec(c.undo);
        EXPECT_EQ(violations(), QStringList{}) << "after undoing " << c.rule;
    }
}

}  // namespace
