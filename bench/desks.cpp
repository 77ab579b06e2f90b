// An office at full speed: N desks, each a separate copy of the program on its own connection,
// settle the same trips at once through the program's own writes: new customers with generated
// internal codes, pads linked to them, card payments in part and in full (on the trip that left
// the pad and on a later one), payments undone, kit payments and their cancellation, and the
// trip's deposits and expenses typed on the settlement screen each desk keeps open. Prints, per
// kind of act, the median and 95th percentile time, the acts per second, the retries after a
// deadlock or certification conflict, the acts refused to the user; then checks every act's
// effect in the database (a write reported done and missing is a lost write; a refusal where no
// other desk was in the way is an unexplained refusal) and runs the money check.
//
//   bench_desks [--desks N] [--acts N] [--database NAME] [--no-demo] [--cluster]
//
// Without --database it makes its own database (ventora_bench_desks) with the small demo data
// (without it, with --no-demo). --cluster spreads the desks over the nodes of
// scripts/galera-cluster.sh start (read from $VENTORA_GALERA_DIR, default /tmp/ventora-galera).
// Each desk is a child process of this program (the program keeps one connection per process).
// Exits non-zero when a write was lost, a refusal is unexplained or the money check fails.
#include "BenchSupport.h"
#include "db/Dataset.h"
#include "db/FixedPoint.h"
#include "db/SqlHelpers.h"
#include "db/Receivables.h"
#include "db/Transaction.h"
#include "registry/CustomerCodes.h"
#include "registry/KitPayments.h"
#include "settlement/CardSettlement.h"
#include "settlement/PadLinks.h"
#include "settlement/TfrmPrestaContasDireto.h"
#include "ui/DbWidgets.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QMap>
#include <QThread>
#include <cmath>
#include <memory>
#include <optional>

namespace {

// Used when --database is not given; that database is built anew on each run.
const QString kOwnDatabase = "ventora_bench_desks";

// The kinds of act, in the order each desk plays them over and over.
enum Kind { NewCustomer, LinkPad, PartPayment, KitPayment, LaterTripPayment, UndoPayment, KitCancel, FullPayment, Deposit, Expense, KindCount };
// Indexed by Kind, so it must keep the order of the enum.
const char* const kKindNames[KindCount] = {"new customer", "link pad", "part payment", "kit payment",
    "payment on a later trip", "undo payment", "kit payment cancelled", "full payment", "deposit", "expense"};

// How many acts of a kind a desk plays in `acts`.
int actsOfKind(int acts, Kind kind) { return acts / KindCount + (acts % KindCount > kind ? 1 : 0); }

// What the desks share, made by the parent and handed to each desk.
struct Fixture {
    // origem is the trip dated 60 days back that holds every pad and kit; seguinte is the trip
    // dated 20 days back. chefe and vendedor are the two cadfunc rows made for the run; codconta
    // is branch 1's contavendamerc account.
    int origem = 0, seguinte = 0, chefe = 0, vendedor = 0, codconta = 0;
    QList<int> freePads;                   // unlinked pads of the trip, to link
    QList<int> partPads, partCustomers;    // sold pads, paid in part and undone
    QList<int> fullPads, fullCustomers;    // sold pads, paid in full
    QList<int> kits, kitCustomers;         // customers' kits (clientekit)

    // Converts between id lists and JSON arrays for the fixture's round trip to the desks.
    static QJsonArray list(const QList<int>& v)
    {
        QJsonArray a;
        for (int x : v)
            a.append(x);
        return a;
    }
    static QList<int> list(const QJsonValue& v)
    {
        QList<int> out;
        for (const QJsonValue& x : v.toArray())
            out << x.toInt();
        return out;
    }
    // Compact JSON, so the whole fixture fits in one command-line argument of each desk.
    QString toJson() const
    {
        QJsonObject o{{"origem", origem}, {"seguinte", seguinte}, {"chefe", chefe}, {"vendedor", vendedor},
            {"codconta", codconta}, {"freePads", list(freePads)}, {"partPads", list(partPads)},
            {"partCustomers", list(partCustomers)}, {"fullPads", list(fullPads)}, {"fullCustomers", list(fullCustomers)},
            {"kits", list(kits)}, {"kitCustomers", list(kitCustomers)}};
        return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
    }
    // Keys that are missing read as 0 or as empty lists.
    static Fixture fromJson(const QString& text)
    {
        const QJsonObject o = QJsonDocument::fromJson(text.toUtf8()).object();
        Fixture f;
        f.origem = o["origem"].toInt();
        f.seguinte = o["seguinte"].toInt();
        f.chefe = o["chefe"].toInt();
        f.vendedor = o["vendedor"].toInt();
        f.codconta = o["codconta"].toInt();
        f.freePads = list(o["freePads"]);
        f.partPads = list(o["partPads"]);
        f.partCustomers = list(o["partCustomers"]);
        f.fullPads = list(o["fullPads"]);
        f.fullCustomers = list(o["fullCustomers"]);
        f.kits = list(o["kits"]);
        f.kitCustomers = list(o["kitCustomers"]);
        return f;
    }
};

QString n(qint64 v) { return QString::number(v); }

// Prints the server's error and the first 300 characters of the statement, then returns false.
bool exec(QSqlQuery& q, const QString& sql)
{
    if (q.exec(sql))
        return true;
    std::fprintf(stderr, "bench: %s\n%s\n", qPrintable(q.lastError().text()), qPrintable(sql.left(300)));
    return false;
}

// The key the server gave the row just inserted (on a cluster keys step by the number of nodes).
int insert(QSqlQuery& q, const QString& sql) { return exec(q, sql) ? q.lastInsertId().toInt() : 0; }

// The first column of the first row. On an error or no rows it is an invalid QVariant, which toInt
// and toLongLong read as 0.
QVariant scalar(const QString& sql)
{
    QSqlQuery q(Db::connection());
    return exec(q, sql) && q.next() ? q.value(0) : QVariant();
}

// The trips, pads, customers and kits the desks work on: a trip that left pads with customers
// (sold, to be paid) and pads still to link, and a later trip that collects on them.
std::optional<Fixture> makeFixture(int desks, int acts)
{
    QSqlQuery q(Db::connection());
    Fixture f;
    // The epoch milliseconds modulo 10^8, added to every name made here so that runs on the same
    // database do not repeat names.
    const QString tag = n(QDateTime::currentMSecsSinceEpoch() % 100000000);
    // The commission bands and the sale-of-goods account, when the database has none yet.
    if (!exec(q, "insert into comissaoparam (descricao, vlinicial, valorfim, perccomissao) select 'ATE 100', 0, 100, 10"
                 " from dual where not exists (select 1 from comissaoparam)")
        || !exec(q, "insert into comissaoparam (descricao, vlinicial, valorfim, perccomissao) select 'ACIMA', 100.01,"
                    " 9999999, 12.5 from dual where (select count(*) from comissaoparam) = 1 and exists (select 1 from"
                    " comissaoparam where descricao = 'ATE 100' and valorfim = 100)"))
        return std::nullopt;
    // The first insert adds the 'ATE 100' band only to an empty table; the second adds 'ACIMA'
    // only when that band is the single row. The bank is added only when cadbanco is empty. An
    // existing setup is left as it is.
    if (!exec(q, "insert into cadbanco (banco, numbanco, codfilial) select 'BANCO DESKS', '001', 1 from dual where not"
                 " exists (select 1 from cadbanco)"))
        return std::nullopt;
    // A fuel account for the trip's expenses, when the parameters name none.
    if (scalar("select ifnull(contacombustivel, 0) * ifnull(grupoContaViagem, 0) from paramgerais").toInt() == 0) {
        const int combustivel = insert(q, "insert into cadcontagerencial (descricao, codgrupoconta, despesa) values"
                                          " ('COMBUSTIVEL DESKS', 1, 'S')");
        // ifnull keeps whichever of the two parameters was already set.
        if (!combustivel || !exec(q, "update paramgerais set contacombustivel = ifnull(contacombustivel, " + n(combustivel)
                                        + "), grupoContaViagem = ifnull(grupoContaViagem, 1)"))
            return std::nullopt;
    }
    f.codconta = scalar("select contavendamerc from cadparametos where codfilial = 1").toInt();
    // Without a sale-of-goods account on branch 1, one is made and recorded in cadparametos.
    if (f.codconta == 0) {
        f.codconta = insert(q, "insert into cadcontagerencial (descricao, codgrupoconta) values ('VENDA DE MERCADORIAS', 1)");
        if (!f.codconta || !exec(q, "update cadparametos set contavendamerc = " + n(f.codconta) + " where codfilial = 1"))
            return std::nullopt;
    }
    // The tag makes the names unique to this run. insert returns 0 on failure, which is checked at
    // the end.
    f.chefe = insert(q, "insert into cadfunc (nome, Apelido, ativo, codfilial) values ('CHEFE DESKS " + tag + "', 'CHEFE', 'S', 1)");
    f.vendedor = insert(q, "insert into cadfunc (nome, Apelido, ativo, codfilial) values ('VENDEDOR DESKS " + tag + "', 'VEND', 'S', 1)");
    const int rota = insert(q, "insert into cadrotavenda (Descricao, CodVendedor, codfilial) values ('ROTA DESKS " + tag + "', "
            + n(f.chefe) + ", 1)");
    // A kit of total 100 and one item, used on every pad below.
    const int kit = insert(q, "insert into cadkit (descricao, vltotal, qtitens) values ('KIT DESKS " + tag + "', 100, 1)");
    // Makes a trip leaving `days` from today and arriving 20 days later: with -60 it arrived 40
    // days ago; with -20 it arrives today. vendedor is added to the trip's team.
    auto trip = [&](const QString& name, int days) {
        const QDate saida = QDate::currentDate().addDays(days);
        const int codlote = insert(q, "insert into cadlote (lote, codrota, CodFunc, CodVendedor, dtsaida, dtchegada, datalote)"
                                      " values ('" + name + " " + tag + "', " + n(rota) + ", " + n(f.chefe) + ", " + n(f.chefe)
                + ", " + sqlDate(saida) + ", " + sqlDate(saida.addDays(20)) + ", " + sqlDate(saida) + ")");
        if (codlote)
            exec(q, "insert into cadlotevendedor (codlote, codfunc) values (" + n(codlote) + ", " + n(f.vendedor) + ")");
        return codlote;
    };
    f.origem = trip("VIAGEM DESKS", -60);
    f.seguinte = trip("VIAGEM DESKS SEGUINTE", -20);
    if (!f.chefe || !f.vendedor || !rota || !kit || !f.origem || !f.seguinte)
        return std::nullopt;

    // One sheet counter shared by pads and kits, so every numficha in the fixture differs.
    int ficha = 0;
    auto customer = [&](const QString& name) {
        return insert(q, "insert into cadcliente (cliente, codfilial) values ('" + name + " " + tag + "', 1)");
    };
    // A pad of the trip: with a customer, its one line sold whole for `sold`; without, nothing sold.
    auto pad = [&](int codcli, const QString& sold) {
        const QString cli = codcli ? n(codcli) : QStringLiteral("null");
        const QString func = codcli ? n(f.vendedor) : QStringLiteral("null");
        // The pad is put on origem both as codviagem and as codlote.
        const int codbloco = insert(q, "insert into cadbloco (descricao, codviagem, codlote, codkit, numficha, codcli, codfunc,"
                                       " vltotal, qtkits) values ('KIT', " + n(f.origem) + ", " + n(f.origem) + ", " + n(kit)
                + ", " + n(++ficha) + ", " + cli + ", " + func + ", " + sold + ", 1)");
        // A sold line carries qtvendido 1 and VlVendido equal to `sold`; an unsold one has both
        // null. A pad whose line cannot be written counts as 0, a failure.
        if (codbloco
            && !exec(q, "insert into cadblocoitens (codbloco, codlote, codprod, qt, punit, vlliq, qtvendido, VlVendido, codcli,"
                        " codfunc) values (" + n(codbloco) + ", " + n(f.origem) + ", 1, 1, " + sold + ", " + sold + ", "
                    + (codcli ? "1, " + sold : QStringLiteral("null, null")) + ", " + cli + ", " + func + ")"))
            return 0;
        return codbloco;
    };
    const int links = actsOfKind(acts, LinkPad);
    // Each desk links pads half of which the next desk tries too.
    const int freeCount = (desks + 1) * links / 2 + links + 1;
    for (int i = 0; i < freeCount; ++i)
        f.freePads << pad(0, "100");
    // desks+2 customers, each with a pad sold for 10000. Part payments are small uniqueCents
    // amounts, so these pads keep an amount owed through the run.
    for (int i = 0; i < desks + 2; ++i) {
        f.partCustomers << customer("CLIENTE PARCIAL");
        f.partPads << pad(f.partCustomers.last(), "10000");
    }
    // One customer per desk, with a pad sold for 80, to be paid off in full.
    for (int i = 0; i < desks; ++i) {
        f.fullCustomers << customer("CLIENTE TOTAL");
        f.fullPads << pad(f.fullCustomers.last(), "80");
    }
    // desks/2+1 kits with vlrepasse 500, the figure the balance check in runOffice compares with.
    for (int i = 0; i < desks / 2 + 1; ++i) {
        f.kitCustomers << customer("CLIENTE KIT");
        f.kits << insert(q, "insert into clientekit (codcli, CodLote, codrepresentante, vlrepasse, numficha, status, emCobranca)"
                            " values (" + n(f.kitCustomers.last()) + ", " + n(f.origem) + ", " + n(f.vendedor) + ", 500, "
                + n(++ficha) + ", 'A', 'S')");
    }
    // A 0 in any of these lists marks an insert that failed, and the whole fixture is refused.
    for (const QList<int>* ids : {&f.freePads, &f.partPads, &f.partCustomers, &f.fullPads, &f.fullCustomers, &f.kits})
        if (ids->contains(0))
            return std::nullopt;
    return f;
}

// One act as a desk reports it.
struct Act {
    Kind kind = NewCustomer;
    double ms = 0;
    // The outcome is "skipped" when nothing was there to act on, and "lost" when the desk's own
    // earlier write cannot be found.
    QString outcome;  // "done", "refused" (a conflict the user was told about), "failed" (the database refused), "uncertain" (told it may or may not be written)
    QJsonObject facts;  // what the act wrote or why it was refused, for the check afterwards
};

// ---------------------------------------------------------------------------------------------
// A desk: one copy of the program playing its acts.

class Desk {
public:
    Desk(int desk, int desks, const Fixture& f)
        : d_(desk), desks_(desks), f_(f)
    {
    }

    // k runs from 0 to acts-1. The kind cycles through the enum and j counts the earlier acts of
    // that kind: k = 23 gives KitPayment with j = 2. The time covers the whole act, including
    // screen clicks.
    Act play(int k)
    {
        Act a;
        a.kind = Kind(k % KindCount);
        const int j = k / KindCount;  // how many acts of this kind came before
        QElapsedTimer t;
        t.start();
        switch (a.kind) {
        case NewCustomer: newCustomer(a); break;
        case LinkPad: linkPad(a, j); break;
        case PartPayment: partPayment(a, j, f_.origem); break;
        case LaterTripPayment: partPayment(a, j, f_.seguinte); break;
        case UndoPayment: undoPayment(a); break;
        case KitPayment: kitPayment(a, j); break;
        case KitCancel: kitCancel(a); break;
        case FullPayment: fullPayment(a, j); break;
        case Deposit: deposit(a); break;
        case Expense: expense(a); break;
        case KindCount: break;
        }
        a.ms = t.nsecsElapsed() / 1e6;
        return a;
    }

private:
    // An amount no other act of the run pays: the desk and its count of payments in it, so the
    // check finds each payment's row.
    qint64 uniqueCents() { return 100 + d_ + qint64(desks_) * serial_++; }

    // The active receivable of that kind this desk wrote on the pad or kit (its amount is the
    // desk's own); 0 when it is not there.
    static qint64 ownPayment(const char* column, int id, qint64 cents, const QString& kind)
    {
        // Looks the receivable up by pad or kit, amount, kind and active state; since the amount
        // is unique to this desk, the match is this desk's own row. The result is 0 when it is
        // absent.
        return scalar(QString("select codrec from contasreceber where %1 = %2 and vlliq = %3 and ")
                          .arg(QLatin1String(column), n(id), FixedPoint::toSql(cents, FixedPoint::kCents))
            + kind + " and " + Receivables::isActive()).toLongLong();
    }

    void newCustomer(Act& a)
    {
        Dataset ds;
        ds.setUpdateTarget("cadcliente", "codcli");
        // codcli = 0 matches no row: the dataset opens empty, with the table's columns, to append
        // one.
        ds.setSql("select * from cadcliente where codcli = 0");
        if (!ds.open() || !ds.append()) {
            a.outcome = "failed";
            return;
        }
        ds.setValue("cliente", QString("CLIENTE DA MESA %1 N %2").arg(d_).arg(serial_++));
        ds.setValue("uf", "PE");
        ds.setValue("codfilial", 1);
        // CodeTaken, where another desk's customer got the generated internal code first, counts
        // as a refusal; any other failure counts as "failed".
        const CustomerCodes::Save s = CustomerCodes::post(ds, "PE");
        a.outcome = s == CustomerCodes::Save::Saved ? "done" : s == CustomerCodes::Save::CodeTaken ? "refused" : "failed";
        if (s == CustomerCodes::Save::Saved) {
            lastCustomer_ = ds.value("codcli").toInt();
            if (lastCustomer_ == 0)  // the dataset does not read the new key back: the code finds it
                lastCustomer_ = scalar("select codcli from cadcliente where codintcli = " + sqlText(ds.text("codintcli"))).toInt();
            a.facts = {{"cli", lastCustomer_}, {"code", ds.text("codintcli")}};
        }
    }

    void linkPad(Act& a, int j)
    {
        const int links = actsOfKind(actsPerDesk, LinkPad);
        // Desk d's pads start at d*links/2 within freePads, so half of them are also tried by desk
        // d+1. value() gives 0 beyond the list, and the act is then skipped.
        const int pad = f_.freePads.value((d_ * links) / 2 + j);
        // A link needs a customer made by this desk and not yet linked. NewCustomer comes before
        // LinkPad in each cycle of kinds.
        if (!lastCustomer_ || !pad) {
            a.outcome = "skipped";
            return;
        }
        PadLinks::Link l{n(pad), QVariant(), n(lastCustomer_), n(f_.vendedor), n(f_.chefe)};
        QString message;
        const PadLinks::Outcome o = PadLinks::link(l, &message);
        a.facts = {{"pad", pad}, {"cli", lastCustomer_}};
        if (o == PadLinks::Outcome::Done) {
            a.outcome = "done";
            lastCustomer_ = 0;  // a customer takes one pad here
        } else {
            // Any outcome other than Done or Failed means another desk came first, and the message
            // is kept for the check.
            a.outcome = o == PadLinks::Outcome::Failed ? "failed" : "refused";
            a.facts["message"] = message;
        }
    }

    CollectionCard card(int pad, int codcli, int codlote) const
    {
        CollectionCard c;
        c.codbloco = pad;
        c.codcli = codcli;
        c.codrepresentante = f_.vendedor;
        c.codlote = codlote;
        c.numficha = 1;
        return c;
    }

    void partPayment(Act& a, int j, int codlote)
    {
        // The later trip's payments are shifted by one pad, so a desk, its neighbours and both
        // kinds of payment meet on the same pads. The modulo wraps over the desks+2 partly paid
        // pads.
        const int i = (d_ + j + (codlote == f_.seguinte ? 1 : 0)) % f_.partPads.size();
        CardSettlement::Payment p;
        p.card = card(f_.partPads[i], f_.partCustomers[i], codlote);
        // A unique amount, so the checker and undoPayment can find this payment's row.
        p.pago = uniqueCents();
        p.dataPagamento = QDate::currentDate();
        p.codconta = n(f_.codconta);
        const CardSettlement::Result r = CardSettlement::lancar(p);
        a.facts = {{"pad", p.card.codbloco}, {"cents", p.pago}, {"owed", r.owed}};
        outcome(a, r);
        if (r.outcome == CardSettlement::Outcome::Written)
            myPayments_ << QPair<int, qint64>(p.card.codbloco, p.pago);
    }

    void undoPayment(Act& a)
    {
        if (myPayments_.isEmpty()) {
            a.outcome = "skipped";
            return;
        }
        // Undoes the oldest payment this desk wrote.
        const auto [pad, cents] = myPayments_.takeFirst();
        const qint64 codrec = ownPayment("codbloco", pad, cents, Receivables::isPadPayment());
        a.facts = {{"pad", pad}, {"cents", cents}, {"rec", codrec}};
        if (!codrec) {
            a.outcome = "lost";  // this desk's own payment is not there
            return;
        }
        outcome(a, CardSettlement::excluirPagamento(pad, codrec));
    }

    void fullPayment(Act& a, int j)
    {
        // Steps of 3 spread the desks over the full pads. An odd j pays on the later trip and an
        // even j on the trip that left the pad.
        const int i = (d_ + 3 * j) % f_.fullPads.size();
        CardSettlement::Payment p;
        p.card = card(f_.fullPads[i], f_.fullCustomers[i], j % 2 ? f_.seguinte : f_.origem);
        p.dataPagamento = QDate::currentDate();
        p.codconta = n(f_.codconta);
        // What is owed, as the desk read it a moment ago: the refusal of too much says it.
        p.pago = 100000000;
        const CardSettlement::Result seen = CardSettlement::lancar(p);
        // Any other first answer is the act's outcome.
        if (seen.outcome != CardSettlement::Outcome::AboveOwed) {
            outcome(a, seen);
            return;
        }
        p.pago = seen.owed;
        a.facts = {{"pad", p.card.codbloco}, {"cents", p.pago}};
        if (p.pago == 0) {
            a.outcome = "refused";  // paid in full meanwhile by another desk
            return;
        }
        // Pays exactly what was owed. A desk that paid in between makes this second call refuse,
        // which the checker accepts once the pad owes nothing.
        const CardSettlement::Result r = CardSettlement::lancar(p);
        a.facts["owed"] = r.owed;
        outcome(a, r);
    }

    static void outcome(Act& a, const CardSettlement::Result& r)
    {
        switch (r.outcome) {
        case CardSettlement::Outcome::Written: a.outcome = "done"; break;
        case CardSettlement::Outcome::AboveOwed:
        case CardSettlement::Outcome::Gone:
        // These three are conflicts the user was shown, so they count as refusals.
        case CardSettlement::Outcome::IsRemainder: a.outcome = "refused"; break;
        case CardSettlement::Outcome::Failed: a.outcome = "failed"; break;
        // The user was told it may or may not be written: either is right afterwards.
        case CardSettlement::Outcome::Unknown: a.outcome = "uncertain"; break;
        }
        // The raw outcome is kept among the facts for the printed faults.
        a.facts["result"] = int(r.outcome);
    }

    void kitPayment(Act& a, int j)
    {
        const int i = (d_ + j) % f_.kits.size();
        // Kits wrap over desks/2+1 of them, so two or more desks share each kit.
        KitPayments::Kit kit{f_.kits[i], f_.kitCustomers[i], {}, f_.vendedor, f_.origem, 1};
        KitPayments::Payment p;
        const qint64 cents = uniqueCents();
        // The amount goes as an SQL decimal made from the cents.
        p.amount = FixedPoint::toSql(cents, FixedPoint::kCents);
        p.date = QDate::currentDate();
        p.kind = "M";
        const KitPayments::Outcome o = KitPayments::receive(kit, p);
        a.facts = {{"kit", f_.kits[i]}, {"cents", cents}};
        a.outcome = o == KitPayments::Outcome::Written ? "done"
            : o == KitPayments::Outcome::AboveBalance  ? "refused"
                                                       : "failed";
        // Only written kit payments are queued for kitCancel.
        if (o == KitPayments::Outcome::Written)
            myKitPayments_ << QPair<int, qint64>(f_.kits[i], cents);
    }

    // The settlement screen of the trip, open on its deposits as the desk keeps it.
    void openSettlement()
    {
        // The screen is opened on the trip origem, with chefe as its employee.
        SettlementTrip t;
        t.codlote = f_.origem;
        t.codfunc = f_.chefe;
        t.lote = "VIAGEM DESKS";
        screen_ = new TfrmPrestaContasDireto(t);
        screen_->show();
        // The tab is chosen by its caption; without a tab of that caption the current one stays.
        auto* pages = screen_->findChild<QTabWidget*>("PageControl1");
        for (int i = 0; pages && i < pages->count(); ++i)
            if (pages->tabText(i) == "Depositos")
                pages->setCurrentIndex(i);
        // Lets the screen finish showing before the first act.
        QCoreApplication::processEvents();
    }

    void showTab(const QString& caption)
    {
        auto* pages = screen_->findChild<QTabWidget*>("PageControl1");
        for (int i = 0; pages && i < pages->count(); ++i)
            if (pages->tabText(i) == caption)
                pages->setCurrentIndex(i);
    }

    // A fuel expense of the trip, typed on the settlement screen's expenses.
    void expense(Act& a)
    {
        // Expenses are typed on the Despesas tab; the end of the act returns to Depositos, the tab
        // that deposit expects.
        showTab("Despesas");
        auto* tipo = screen_ ? screen_->findChild<QPushButton*>("btnCombustivel") : nullptr;
        auto* salvar = screen_ ? screen_->findChild<QPushButton*>("btnSalvarDespesa") : nullptr;
        if (!tipo || !salvar) {
            a.outcome = "failed";
            return;
        }
        const qint64 cents = uniqueCents();
        const QString historico = QString("COMBUSTIVEL MESA %1").arg(d_);
        // The act is done when no database error was reported while its buttons ran; the counter
        // is compared before and after.
        const quint64 errors = Db::reportedErrors();
        tipo->click();
        screen_->findChild<QLineEdit*>("edtHistorico")->setText(historico);
        screen_->findChild<QLineEdit*>("dtDespesa")->setText(QDate::currentDate().toString("dd/MM/yyyy"));
        // Written with a decimal comma: 1234 cents becomes "12,34" and 105 becomes "1,05".
        screen_->findChild<QLineEdit*>("edtSubTotal")->setText(
            QString::number(cents / 100) + "," + QString::number(cents % 100).rightJustified(2, '0'));
        salvar->click();
        a.outcome = Db::reportedErrors() == errors ? "done" : "failed";
        a.facts = {{"trip", f_.origem}, {"cents", cents}};
        showTab("Depositos");
    }

    // A deposit of the trip's team, typed on the settlement screen's deposits.
    void deposit(Act& a)
    {
        auto* valor = screen_ ? screen_->findChild<QLineEdit*>("edtValorEntrada") : nullptr;
        auto* banco = screen_ ? screen_->findChild<DbLookupCombo*>("DBLookupComboBox5") : nullptr;
        auto* inserir = screen_ ? screen_->findChild<QPushButton*>("btnInserirEntrada") : nullptr;
        if (!valor || !banco || !inserir) {
            a.outcome = "failed";
            return;
        }
        const qint64 cents = uniqueCents();
        valor->setText(QString::number(cents / 100) + "," + QString::number(cents % 100).rightJustified(2, '0'));
        // Takes the first bank of the list.
        banco->choose(0);
        screen_->findChild<QLineEdit*>("edtObservacao")->setText(QString("MESA %1").arg(d_));
        const quint64 errors = Db::reportedErrors();
        inserir->click();
        a.outcome = Db::reportedErrors() == errors ? "done" : "failed";
        a.facts = {{"trip", f_.origem}, {"cents", cents}};
    }

public:
    // Must be called before play: deposit and expense need screen_.
    void open() { openSettlement(); }

private:
    void kitCancel(Act& a)
    {
        if (myKitPayments_.isEmpty()) {
            a.outcome = "skipped";
            return;
        }
        const auto [kit, cents] = myKitPayments_.takeFirst();
        // Found by kit, amount, the kit-payment kind and the active state, as undoPayment does for
        // pads.
        const qint64 codrec = ownPayment("codclientekit", kit, cents, Receivables::isKitPayment());
        a.facts = {{"kit", kit}, {"cents", cents}, {"rec", codrec}};
        if (!codrec) {
            a.outcome = "lost";
            return;
        }
        a.outcome = KitPayments::cancel(codrec) ? "done" : "failed";
    }

public:
    // Must be set before play, because linkPad places its pads from it.
    int actsPerDesk = 0;

private:
    int d_, desks_;
    Fixture f_;
    // Counts this desk's generated names and unique amounts; both newCustomer and uniqueCents
    // advance it.
    int serial_ = 0;
    int lastCustomer_ = 0;
    // A QPointer, so it reads null if the screen was deleted.
    QPointer<QWidget> screen_;
    QList<QPair<int, qint64>> myPayments_, myKitPayments_;
};

// Signs in and opens the screen before waiting, so start-up is not timed. The desk then sleeps
// until startAt, shared by every desk, so they all begin together. It writes one JSON line per act
// and a final line of counters, which runOffice parses.
int runDesk(int desk, int desks, int acts, const Fixture& f, qint64 startAt)
{
    bench::signInAsAdmin();
    Desk d(desk, desks, f);
    d.actsPerDesk = acts;
    d.open();
    const qint64 wait = startAt - QDateTime::currentMSecsSinceEpoch();
    if (wait > 0)
        QThread::msleep(wait);
    for (int k = 0; k < acts; ++k) {
        const Act a = d.play(k);
        QJsonObject o{{"kind", int(a.kind)}, {"ms", a.ms}, {"outcome", a.outcome}, {"facts", a.facts}};
        std::printf("%s\n", QJsonDocument(o).toJson(QJsonDocument::Compact).constData());
    }
    // The last line: the retries and commit counters that runOffice adds up over all desks.
    std::printf("{\"retries\": %llu, \"unwritten\": %llu, \"dropped\": %llu}\n",
                static_cast<unsigned long long>(Db::transactionRetries()), static_cast<unsigned long long>(Db::unwrittenCommits()),
                static_cast<unsigned long long>(Db::droppedCommits()));
    std::fflush(stdout);
    return 0;
}

// ---------------------------------------------------------------------------------------------
// The parent: starts the desks, gathers their acts, checks the database afterwards.

double percentile(QList<double> v, double p)
{
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    const int rank = std::max(1, int(std::ceil(p * v.size())));
    return v[rank - 1];
}

// The nodes of the local Galera cluster: their client ports, and the root password.
std::optional<QPair<QList<int>, QString>> clusterNodes()
{
    // ports holds one line per node with the client port first; password holds the root password.
    const QString dir = qEnvironmentVariable("VENTORA_GALERA_DIR", "/tmp/ventora-galera");
    QFile ports(dir + "/ports"), password(dir + "/password");
    if (!ports.open(QIODevice::ReadOnly) || !password.open(QIODevice::ReadOnly))
        return std::nullopt;
    QList<int> list;
    for (const QByteArray& line : ports.readAll().split('\n'))
        if (!line.trimmed().isEmpty())
            list << line.trimmed().split(' ').value(0).toInt();
    return QPair<QList<int>, QString>(list, QString::fromUtf8(password.readAll().trimmed()));
}

QString loadAverage()
{
    QFile f("/proc/loadavg");
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).section(' ', 0, 2) : QStringLiteral("unknown");
}

// Whether the row the act names is as the act left it. Empty when so, otherwise what is wrong.
struct Checker {
    // lost and unexplained decide the exit code; the uncertain counts are only printed.
    int lost = 0, unexplained = 0;
    int uncertainWritten = 0, uncertainNotWritten = 0;  // of the acts told uncertain, found so afterwards
    QMap<int, int> linkedBy;  // pad: customer whose link was reported done

    // Whether an act told to the user as uncertain is in the database; nothing when that cannot
    // be told apart (a payment undone later, a customer's code).
    static std::optional<bool> written(const Act& a, const QSet<qint64>& undone, const QSet<qint64>& maybeUndone,
                                       const QSet<qint64>& cancelled)
    {
        const QJsonObject& f = a.facts;
        const QString cents = FixedPoint::toSql(f["cents"].toInteger(), FixedPoint::kCents);
        switch (a.kind) {
        case LinkPad:
            // Written when the pad now holds the act's customer.
            return scalar("select ifnull(codcli, 0) from cadbloco where codbloco = " + n(f["pad"].toInt())).toInt() == f["cli"].toInt();
        case PartPayment:
        case LaterTripPayment: {
            // The same pad*1000000 + cents key that runOffice builds for undone payments.
            const qint64 key = f["pad"].toInteger() * 1000000 + f["cents"].toInteger();
            if (undone.contains(key) || maybeUndone.contains(key))
                return std::nullopt;
            return scalar("select count(*) from contasreceber where codbloco = " + n(f["pad"].toInt()) + " and vlliq = " + cents
                          + " and " + Receivables::isPadPayment() + " and " + Receivables::isActive()).toInt() > 0;
        }
        // Written when the receivable named by the act is no longer active.
        case UndoPayment:
        case KitCancel:
            return scalar("select count(*) from contasreceber where codrec = " + n(f["rec"].toInteger()) + " and "
                          + Receivables::isActive()).toInt() == 0;
        case KitPayment:
            if (cancelled.contains(f["kit"].toInteger() * 1000000 + f["cents"].toInteger()))
                return std::nullopt;
            // A cancelled kit payment could not be told apart, so the active state is left out
            // here.
            return scalar("select count(*) from contasreceber where codclientekit = " + n(f["kit"].toInt()) + " and vlliq = "
                          + cents + " and " + Receivables::isKitPayment()).toInt() > 0;
        case Deposit:
            return scalar("select count(*) from contasreceber where CodLote = " + n(f["trip"].toInt()) + " and vlliq = " + cents
                          + " and " + Receivables::isDeposit() + " and " + Receivables::isActive()).toInt() > 0;
        case Expense:
            return scalar("select count(*) from despesaviagem where codlote = " + n(f["trip"].toInt()) + " and vlrdespesa = "
                          + cents).toInt() > 0;
        default:
            return std::nullopt;
        }
    }

    void fault(int& counter, const QString& what)
    {
        ++counter;
        std::fprintf(stderr, "bench: %s\n", qPrintable(what));
    }

    // Checks one act against the database, using the sets of undone, maybe-undone and cancelled
    // payments built by runOffice.
    void check(const Act& a, const QSet<qint64>& undone, const QSet<qint64>& maybeUndone, const QSet<qint64>& cancelled)
    {
        const QJsonObject& f = a.facts;
        const QString name = QString::fromLatin1(kKindNames[a.kind]);
        if (a.outcome == "lost") {
            fault(lost, name + ": the desk's own earlier write is missing " + QJsonDocument(f).toJson(QJsonDocument::Compact));
            return;
        }
        // An uncertain act is tallied here and then still goes through the switch below, where the
        // checks that test an outcome pass it by.
        if (a.outcome == "uncertain") {
            if (const std::optional<bool> there = written(a, undone, maybeUndone, cancelled))
                ++(*there ? uncertainWritten : uncertainNotWritten);
        }
        const QString cents = FixedPoint::toSql(f["cents"].toInteger(), FixedPoint::kCents);
        switch (a.kind) {
        case NewCustomer:
            if (a.outcome == "done" && scalar("select count(*) from cadcliente where codcli = " + n(f["cli"].toInt())
                                              + " and codintcli = " + sqlText(f["code"].toString())).toInt() != 1)
                fault(lost, "customer " + f["code"].toString() + " is missing");
            break;
        case LinkPad: {
            const int pad = f["pad"].toInt(), cli = f["cli"].toInt();
            // Yields "codcli|lines that differ", such as "123|0" for a pad and its lines on
            // customer 123; a line on another customer is a fault whatever the act's outcome.
            const QString state = scalar("select concat(ifnull(b.codcli, 0), '|', sum(ifnull(i.codcli, 0) <> ifnull(b.codcli, 0)))"
                                         " from cadbloco b join cadblocoitens i on i.codbloco = b.codbloco where b.codbloco = " + n(pad)).toString();
            const int now = state.section('|', 0, 0).toInt();
            if (state.section('|', 1).toInt() != 0)
                fault(lost, "pad " + n(pad) + ": its lines hold another customer than the pad");
            if (a.outcome == "done") {
                // Two desks were both told their link of this pad was done.
                if (linkedBy.contains(pad))
                    fault(lost, "pad " + n(pad) + " reported linked to two customers");
                linkedBy[pad] = cli;
                if (now != cli)
                    fault(lost, "pad " + n(pad) + " linked to " + n(cli) + " holds " + n(now));
            } else if (a.outcome == "refused" && (now == 0 || now == cli)) {
                fault(unexplained, "pad " + n(pad) + ": link refused with no other customer on it");
            }
            break;
        }
        case PartPayment:
        case LaterTripPayment:
            if (a.outcome == "done") {
                const bool there = scalar("select count(*) from contasreceber where codbloco = " + n(f["pad"].toInt())
                                          + " and vlliq = " + cents + " and " + Receivables::isPadPayment() + " and "
                                          + Receivables::isActive()).toInt() == 1;
                const qint64 key = f["pad"].toInteger() * 1000000 + f["cents"].toInteger();
                const bool wasUndone = undone.contains(key);
                // A payment not undone must be there, and an undone one must be gone. Payments
                // whose undo was uncertain are not judged.
                if (there == wasUndone && !maybeUndone.contains(key))
                    fault(lost, "payment of " + cents + " on pad " + n(f["pad"].toInt()) + (wasUndone ? " still there after its undo" : " is missing"));
            } else if (a.outcome == "refused" && f["owed"].toInteger() >= f["cents"].toInteger()) {
                fault(unexplained, "payment of " + cents + " refused while " + n(f["owed"].toInteger()) + " cents were owed");
            }
            break;
        case FullPayment:
            if (a.outcome == "done" || a.outcome == "refused") {
                // Paid in full, by this desk or by another one first: nothing stays open.
                const qint64 open = FixedPoint::fromValue(scalar("select ifnull(sum(vlliq), 0) from contasreceber where codbloco = "
                    + n(f["pad"].toInt()) + " and " + Receivables::isPadRemainder() + " and " + Receivables::isActive()),
                    FixedPoint::kCents).value_or(-1);
                if (open != 0)
                    fault(a.outcome == "done" ? lost : unexplained, "pad " + n(f["pad"].toInt()) + " paid in full still owes " + n(open) + " cents");
            }
            break;
        case UndoPayment:
            if (a.outcome == "done" && scalar("select count(*) from contasreceber where codrec = " + n(f["rec"].toInteger())
                                              + " and " + Receivables::isActive()).toInt() != 0)
                fault(lost, "undone payment " + n(f["rec"].toInteger()) + " is still there");
            break;
        case KitPayment:
            if (a.outcome == "done") {
                // Concatenates the active state of each matching row: "1" is active, "0"
                // cancelled, empty missing. Two matching rows ("1,1") count as wrong.
                const QString active = scalar("select group_concat(" + Receivables::isActive() + ") from contasreceber where"
                                              " codclientekit = " + n(f["kit"].toInt()) + " and vlliq = " + cents + " and "
                                              + Receivables::isKitPayment()).toString();
                const bool wasCancelled = cancelled.contains(f["kit"].toInteger() * 1000000 + f["cents"].toInteger());
                if (active != (wasCancelled ? "0" : "1"))
                    fault(lost, "kit payment of " + cents + " on kit " + n(f["kit"].toInt()) + " is " + (active.isEmpty() ? "missing" : "wrong"));
            }
            break;
        case KitCancel:
            if (a.outcome == "done" && scalar("select count(*) from contasreceber where codrec = " + n(f["rec"].toInteger())
                                              + " and " + Receivables::isActive()).toInt() != 0)
                fault(lost, "cancelled kit payment " + n(f["rec"].toInteger()) + " is still active");
            break;
        case Deposit:
            if (a.outcome == "done"
                && scalar("select count(*) from contasreceber where CodLote = " + n(f["trip"].toInt()) + " and vlliq = " + cents
                       + " and " + Receivables::isDeposit() + " and " + Receivables::isActive()).toInt() != 1)
                fault(lost, "deposit of " + cents + " on trip " + n(f["trip"].toInt()) + " is missing");
            break;
        case Expense:
            // The trip's expense and its paid payable, both there.
            if (a.outcome == "done"
                && scalar("select (select count(*) from despesaviagem where codlote = " + n(f["trip"].toInt()) + " and vlrdespesa = "
                       + cents + ") + (select count(*) from contaspagar where codlote = " + n(f["trip"].toInt())
                       + " and valor = " + cents + " and dtpagamento is not null)").toInt() != 2)
                fault(lost, "expense of " + cents + " on trip " + n(f["trip"].toInt()) + " is missing or half written");
            break;
        case KindCount: break;
        }
    }
};

// Exits 1 when setup fails and 2 when the run was made but the checks found faults.
int runOffice(int desks, int acts, const QString& database, bool demo, bool cluster)
{
    std::optional<QPair<QList<int>, QString>> nodes;
    if (cluster) {
        nodes = clusterNodes();
        if (!nodes || nodes->first.isEmpty()) {
            std::fprintf(stderr, "bench: no cluster found (scripts/galera-cluster.sh start)\n");
            return 1;
        }
        // The parent and its check use the first node; each desk is given its own port below.
        qputenv("VENTORA_DB_PORT", QByteArray::number(nodes->first[0]));
        qputenv("VENTORA_DB_PASSWORD", nodes->second.toUtf8());
    }
    const QString name = database.isEmpty() ? kOwnDatabase : database;
    if (database.isEmpty()) {
        // With demo data the database is made anew at scale 1; with --no-demo it gets only the
        // schema and seed.
        if (demo ? !bench::demoDatabase(name, 1, false) : !bench::recreateWithSchema(name))
            return 1;
    } else if (!bench::openDatabase(name)) {
        return 1;
    }
    bench::signInAsAdmin();
    if (cluster) {
        // The check afterwards reads on the first node what the desks wrote on every node.
        QSqlQuery q(Db::connection());
        exec(q, "set session wsrep_sync_wait = 1");
    }
    const std::optional<Fixture> fixture = makeFixture(desks, acts);
    if (!fixture) {
        std::fprintf(stderr, "bench: the desks' trips could not be made\n");
        return 1;
    }

    std::printf("desks: %d, acts per desk: %d, %s, load before: %s\n", desks, acts,
        cluster ? qPrintable(QString("%1 cluster nodes").arg(nodes->first.size())) : "one server", qPrintable(loadAverage()));
    // Leaves 2 s plus 150 ms per desk for every child to start, connect and open its screen: 20
    // desks start 5 s from now.
    const qint64 startAt = QDateTime::currentMSecsSinceEpoch() + 2000 + 150 * desks;
    std::vector<std::unique_ptr<QProcess>> children;
    for (int d = 0; d < desks; ++d) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (nodes)
            env.insert("VENTORA_DB_PORT", QString::number(nodes->first[d % nodes->first.size()]));
        p->setProcessEnvironment(env);
        // The desks' stderr goes to this process's stderr, and their stdout is read below.
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QCoreApplication::applicationFilePath(), {"--desk", n(d), "--desks", n(desks), "--acts", n(acts),
            "--database", name, "--fixture", fixture->toJson(), "--start-at", n(startAt)});
        children.push_back(std::move(p));
    }
    QList<Act> all;
    quint64 retries = 0;
    quint64 unwritten = 0, dropped = 0;
    int brokenDesks = 0;
    // Waits for each child in turn and reads its whole output after it exits.
    for (auto& p : children) {
        p->waitForFinished(-1);
        if (p->exitStatus() != QProcess::NormalExit || p->exitCode() != 0)
            ++brokenDesks;
        for (const QByteArray& line : p->readAllStandardOutput().split('\n')) {
            // A line that is not a JSON object gives an empty object and is ignored.
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            if (o.contains("retries"))
                retries += o["retries"].toInteger();
            if (o.contains("unwritten")) {
                unwritten += o["unwritten"].toInteger();
                dropped += o["dropped"].toInteger();
            }
            else if (o.contains("kind"))
                all << Act{Kind(o["kind"].toInt()), o["ms"].toDouble(), o["outcome"].toString(), o["facts"].toObject()};
        }
    }
    // Measured from the shared start, so the child start-up is not counted.
    const double seconds = (QDateTime::currentMSecsSinceEpoch() - startAt) / 1000.0;
    const QString loadAfter = loadAverage();

    QList<double> times[KindCount];
    QMap<QString, int> outcomes, done[KindCount];
    QSet<qint64> undone, maybeUndone, cancelled;
    int played = 0;
    for (const Act& a : all) {
        outcomes[a.outcome]++;
        done[a.kind][a.outcome]++;
        if (a.outcome == "skipped")
            continue;
        ++played;
        times[a.kind] << a.ms;
        // Kit cancellations are keyed by kit and the other acts by pad, both as id*1000000 +
        // cents, matching the keys the Checker looks up.
        const qint64 key = a.facts["cents"].toInteger() + 1000000 * (a.kind == KitCancel ? a.facts["kit"].toInteger() : a.facts["pad"].toInteger());
        if (a.outcome == "done" && a.kind == UndoPayment)
            undone << key;
        if (a.outcome == "uncertain" && a.kind == UndoPayment)
            maybeUndone << key;
        if (a.outcome == "done" && a.kind == KitCancel)
            cancelled << key;
    }
    for (int k = 0; k < KindCount; ++k)
        if (!times[k].isEmpty())
            std::printf("%s: median %.1f ms, p95 %.1f ms over %lld acts, %d done, %d refused (goal%s: p95 < 200 ms)\n",
                kKindNames[k], percentile(times[k], 0.5), percentile(times[k], 0.95), static_cast<long long>(times[k].size()),
                done[k].value("done"), done[k].value("refused"), cluster ? " on one server" : "");
    // played leaves out skipped acts.
    std::printf("acts per second: %.1f (%d acts in %.1f s)\n", played / seconds, played, seconds);
    std::printf("retries after a deadlock or conflict: %llu ; COMMITs a node answered without counting the write: %llu"
                " (written, by their mark: %llu; not written, run again: %llu)\n",
                static_cast<unsigned long long>(retries), static_cast<unsigned long long>(unwritten),
                static_cast<unsigned long long>(unwritten - dropped), static_cast<unsigned long long>(dropped));
    std::printf("acts done: %d, refused to the user (another desk came first): %d, failed (database error shown): %d,"
                " uncertain (the user told to look whether it was written): %d, skipped: %d\n",
        outcomes.value("done"), outcomes.value("refused"), outcomes.value("failed"), outcomes.value("uncertain"),
        outcomes.value("skipped"));

    Checker checker;
    for (const Act& a : all)
        checker.check(a, undone, maybeUndone, cancelled);
    // Each kit's balance is what it was less its active payments.
    for (int kit : fixture->kits) {
        // For example, a kit with 120 in active payments must show a vlrepasse of 380.
        const QVariant ok = scalar("select k.vlrepasse + ifnull((select sum(r.vlliq) from contasreceber r where r.codclientekit ="
                                   " k.codclientekit and " + Receivables::isKitPayment("r") + " and " + Receivables::isActive("r")
            + "), 0) = 500 from clientekit k where k.codclientekit = " + n(kit));
        if (ok.toInt() != 1)
            checker.fault(checker.lost, "kit " + n(kit) + ": its balance and its payments disagree");
    }
    // The number of rows exceeds the number of distinct codes only when some code is held twice.
    if (scalar("select count(*) - count(distinct codintcli) from cadcliente where codintcli is not null").toInt() != 0)
        checker.fault(checker.lost, "two customers hold one internal code");
    std::printf("acts told uncertain, found afterwards: %d written, %d not written\n", checker.uncertainWritten,
                checker.uncertainNotWritten);
    std::printf("lost writes: %d (goal: 0)\n", checker.lost);
    std::printf("unexplained refusals: %d (goal: 0)\n", checker.unexplained);
    std::printf("desks that did not finish: %d\n", brokenDesks);

    QList<Receivables::Violation> violations;
    QString error;
    const bool checked = Receivables::checkMoney(Db::connection(), &violations, &error);
    if (!checked)
        std::fprintf(stderr, "bench: money check: %s\n", qPrintable(error));
    for (const auto& v : violations)
        std::fprintf(stderr, "bench: %s: %s\n", qPrintable(v.rule), qPrintable(v.detail));
    // Prints -1 when the money check could not be run.
    std::printf("money violations: %lld (goal: 0)\n", static_cast<long long>(checked ? violations.size() : -1));
    std::printf("load after: %s\n", qPrintable(loadAfter));
    std::fflush(stdout);
    // Any act that failed with a database error also fails the run.
    const bool clean = checked && violations.isEmpty() && checker.lost == 0 && checker.unexplained == 0 && brokenDesks == 0
        && outcomes.value("failed") == 0;
    return clean ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv)
{
    bench::Application app(argc, argv);
    QCommandLineParser p;
    p.addOptions({{"desks", "desks at once", "N", "20"}, {"acts", "acts per desk", "N", "40"},
        {"database", "an existing database to work on", "NAME"}, {"no-demo", "its own database without the demo data"},
        {"cluster", "spread the desks over the nodes of scripts/galera-cluster.sh start"},
        {"desk", "(internal) play desk N", "N"}, {"fixture", "(internal)", "JSON"}, {"start-at", "(internal)", "MS"}});
    p.process(app);
    // Both counts are at least 1 whatever is given.
    const int desks = std::max(1, p.value("desks").toInt());
    const int acts = std::max(1, p.value("acts").toInt());
    // --desk marks a child: it opens the database the parent named and plays its acts.
    if (p.isSet("desk")) {
        if (!bench::openDatabase(p.value("database")))
            return 1;
        return runDesk(p.value("desk").toInt(), desks, acts, Fixture::fromJson(p.value("fixture")), p.value("start-at").toLongLong());
    }
    return runOffice(desks, acts, p.value("database"), !p.isSet("no-demo"), p.isSet("cluster"));
}
