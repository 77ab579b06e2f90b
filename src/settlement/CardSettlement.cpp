#include "settlement/CardSettlement.h"

#include "db/Database.h"
#include "db/FixedPoint.h"
#include "db/Receivables.h"
#include "db/Session.h"
#include "db/SqlHelpers.h"
#include "db/Text.h"
#include "db/Transaction.h"
#include "settings/CommissionBands.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace CardSettlement {

using FixedPoint::kCents;
using FixedPoint::kTenThousandths;

namespace {

QString money(qint64 cents) { return FixedPoint::toSql(cents, kCents); }
QString measure(qint64 units) { return FixedPoint::toSql(units, kTenThousandths); }
QString code(int value) { return SomenteNumeros(QString::number(value)); }

// What the pad owes and has paid, read inside the unit that writes: the pad's row is written (and so
// locked) first, so a second desk paying the same pad waits here and then reads this desk's rows.
struct PadMoney {
    bool exists = false;
    qint64 devido = 0;    // the amount due, cents
    qint64 vendido = 0;   // the value sold, cents
    qint64 percent = 0;   // the customer's commission, 1/10000 percent
    qint64 pago = 0;      // the payments, cents
    int pagamentos = 0;   // how many
    QString ultimo;       // codrec of the latest payment
    int parcela = 0;      // the pad's highest instalment number
};

std::optional<PadMoney> leDinheiro(Db::Work& work, const QString& bloco)
{
    PadMoney m;
    QSqlQuery q(work.db());
    // A write, not only a locking read: a cluster certifies the rows written, so two nodes paying
    // the same pad at once conflict here and the later one runs again, reading the other's rows.
    if (!work.run(q, "update cadbloco set movdinheiro = movdinheiro + 1 where codbloco = " + bloco))
        return std::nullopt;
    m.exists = q.numRowsAffected() > 0;
    if (!m.exists)
        return m;
    if (!work.run(q, "select ifnull(sum(if(" + Receivables::isPadPayment("r") + ", r.vlliq, 0)), 0),"
                     " sum(" + Receivables::isPadPayment("r") + "), ifnull(max(cast(r.parcela as unsigned)), 0)"
                     " from contasreceber r where r.codbloco = " + bloco + " and " + Receivables::isActive("r")
                     + " for update"))
        return std::nullopt;
    if (q.next()) {
        m.pago = FixedPoint::fromValue(q.value(0), kCents).value_or(0);
        m.pagamentos = q.value(1).toInt();
        m.parcela = q.value(2).toInt();
    }
    if (!work.run(q, "select r.codrec from contasreceber r where r.codbloco = " + bloco + " and "
                         + Receivables::isPadPayment("r") + " and " + Receivables::isActive("r")
                         + " order by r.dtlancamento desc, r.codrec desc limit 1"))
        return std::nullopt;
    if (q.next())
        m.ultimo = SomenteNumeros(q.value(0).toString());
    if (!work.run(q, "select d.vendido, d.perc, d.devido from " + Receivables::padDue("codbloco = " + bloco) + " d"))
        return std::nullopt;
    if (q.next()) {
        m.vendido = FixedPoint::fromValue(q.value(0), kCents).value_or(0);
        m.percent = FixedPoint::fromValue(q.value(1), kTenThousandths).value_or(0);
        m.devido = FixedPoint::fromValue(q.value(2), kCents).value_or(0);
    }
    return m;
}

// Replaces the pad's open remainder by what is still owed after its payments, a copy of a payment
// (modelo, else the latest) carrying the rest. Sets *excesso when the payments exceed the amount due.
bool trocaRestante(Db::Work& work, const QString& bloco, qint64* excesso, const QString& modelo = {})
{
    if (!work.run("delete from contasreceber where codbloco = " + bloco + " and " + Receivables::isPadRemainder("contasreceber")
                  + " and " + Receivables::isActive("contasreceber")))
        return false;
    const std::optional<PadMoney> m = leDinheiro(work, bloco);
    if (!m)
        return false;
    if (excesso)
        *excesso = 0;
    if (m->pagamentos == 0)
        return true;  // nothing paid: the card is as it was before any payment
    const qint64 resto = m->devido - m->pago;
    if (resto < 0 && excesso)
        *excesso = -resto;
    if (resto <= 0)
        return true;
    // The payment's row is read first and the remainder written with its values: an INSERT ...
    // SELECT would hold the table's auto-increment lock, on which the other desks' inserts of
    // receivables (payments, deposits) deadlock.
    QSqlQuery copia(work.db());
    if (!work.run(copia, "select parcela, codcli, date_add(dtlancamento, interval 1 month), moeda, historico, codconta,"
                         " numficha, dtlancamento, codbloco, CodLote, codfunc, codchefe, CodFilial from contasreceber"
                         " where codrec = " + (modelo.isEmpty() ? m->ultimo : modelo)))
        return false;
    if (!copia.next())
        return true;  // no payment to copy: as before, no remainder is written
    // The values go into the statement's text rather than bound to a prepared statement: on a
    // Galera node under conflicts with other nodes, units with a prepared statement lost writes
    // that the node reported committed (bench_desks --cluster), the same units in text did not.
    QStringList v;
    for (int i = 0; i < 13; ++i)
        v << sqlLiteral(copia.value(i));
    return work.run("insert into contasreceber (parcela, codcli, vltotal, vlliq, dtfaturamento, dtvencimento, dtquitacao,"
                    " moeda, historico, codusur, nomeusur, codconta, vlcomissaocliente, numficha, dtlancamento, codbloco,"
                    " CodLote, codfunc, codchefe, CodFilial) values (" + v[0] + ", " + v[1] + ", " + money(m->vendido) + ", "
                    + money(resto) + ", current_date, " + v[2] + ", null, " + v[3] + ", " + v[4] + ", "
                    + SomenteNumeros(Session::CodUsuarioLogado) + ", " + sqlText(Session::LoginUsuarioLogado) + ", " + v[5]
                    + ", " + money(comissaoSobre(resto, m->percent)) + ", " + v[6] + ", " + v[7] + ", " + v[8] + ", " + v[9]
                    + ", " + v[10] + ", " + v[11] + ", " + v[12] + ")");
}

Result resultado(Db::TxResult tx, Result refused)
{
    switch (tx) {
    case Db::TxResult::Committed: return {Outcome::Written, 0};
    case Db::TxResult::Unknown: return {Outcome::Unknown, 0};
    case Db::TxResult::Failed: break;
    }
    return refused;
}

}  // namespace

QDate vencimentoRestante(const QDate& dia) { return dia.addMonths(1); }

SoldResult vendido(const QString& typed, qint64 qt, qint64 punit, qint64 vlliq)
{
    SoldResult result;
    const std::optional<QString> number = readAmount(typed);
    const std::optional<qint64> s = number ? FixedPoint::parse(*number, kTenThousandths) : std::nullopt;
    if (!s) {
        result.refusal = SoldRefusal::NotANumber;
        return result;
    }
    if (*s < 0) {
        result.refusal = SoldRefusal::Negative;
        return result;
    }
    if (*s > qt) {
        result.refusal = SoldRefusal::AboveCarried;
        return result;
    }
    LineSale& sale = result.sale;
    sale.qtvendido = *s;
    if (*s == qt) {
        // Sold whole: the line's own total, nothing given back.
        sale.vlvendido = vlliq;
    } else {
        sale.qtdevolvido = qt - *s;
        sale.vldevolvido = FixedPoint::multiply(punit, kTenThousandths, qt - *s, kTenThousandths, kCents);
        sale.vlvendido = FixedPoint::multiply(punit, kTenThousandths, *s, kTenThousandths, kCents);
    }
    return result;
}

QString refusalMessage(SoldRefusal refusal)
{
    switch (refusal) {
    case SoldRefusal::NotANumber:
        return QStringLiteral("Informe a quantidade vendida em números.");
    case SoldRefusal::Negative:
        return QStringLiteral("A quantidade vendida não pode ser negativa.");
    case SoldRefusal::AboveCarried:
        return QStringLiteral("A quantidade vendida é maior que a quantidade do bloco.");
    case SoldRefusal::None:
        break;
    }
    return {};
}

qint64 comissaoSobre(qint64 amount, qint64 percent)
{
    // cents × (percent in 1/10000) / 100 → cents: divide by 10^6.
    return FixedPoint::divideRounded(__int128(amount) * percent, 1000000);
}

Commission comissao(qint64 vendido)
{
    Commission result;
    result.due = vendido;
    const CommissionBands::Commission band = CommissionBands::forSoldValue(FixedPoint::toDouble(vendido, kCents));
    result.failed = band.failed;
    if (!band.found)
        return result;
    result.found = true;
    result.percent = FixedPoint::fromValue(QVariant(band.percent), kTenThousandths).value_or(0);
    result.commission = comissaoSobre(vendido, result.percent);
    result.due = vendido - result.commission;
    return result;
}

// Every write of a pad's money locks the pad's row first (leDinheiro): the pad's receivables need
// no gap locks, which made payments on neighbouring pads deadlock.
constexpr Db::Isolation kPadMoney = Db::Isolation::ReadCommitted;

Result lancar(const Payment& p)
{
    const CollectionCard& c = p.card;
    const QString bloco = code(c.codbloco);
    Result refused;
    const Db::TxResult tx = Db::transact([&](Db::Work& work) {
        refused = {};
        const std::optional<PadMoney> m = leDinheiro(work, bloco);
        if (!m)
            return false;
        if (!m->exists) {
            refused.outcome = Outcome::Gone;
            return false;
        }
        const qint64 owed = m->devido - m->pago;
        if (p.pago > owed) {
            refused = {Outcome::AboveOwed, owed};
            return false;
        }
        // The paid part; the remainder is made from it by trocaRestante.
        QSqlQuery insert(work.db());
        const bool paid = work.run(insert, QStringList{
            "insert into contasreceber set",
            "parcela = " + QString::number(m->parcela + 1),
            ",codcli = " + code(c.codcli),
            ",vltotal = " + money(m->vendido),
            ",vlliq = " + money(p.pago),
            ",dtfaturamento = current_date",
            ",dtvencimento = current_date",
            ",dtquitacao = " + sqlDate(p.dataPagamento),
            ",moeda = 1",
            ",historico = " + sqlText("PAGAMENTO DO BLOCO: " + QString::number(c.codbloco)),
            ",codusur = " + SomenteNumeros(Session::CodUsuarioLogado),
            ",nomeusur = " + sqlText(Session::LoginUsuarioLogado),
            ",codconta = " + SomenteNumeros(p.codconta),
            ",vlcomissaocliente = " + money(comissaoSobre(p.pago, m->percent)),
            ",numficha = " + code(c.numficha),
            ",dtlancamento = current_date",
            ",codbloco = " + bloco,
            ",codlote = " + code(c.codlote),
            // The card's seller and the trip's chief: the receivables list joins both, and a row
            // without them would be invisible there.
            ",codfunc = " + code(c.codrepresentante),
            ",codchefe = (select CodFunc from cadlote where codlote = " + code(c.codlote) + ")",
            ",CodFilial = " + SomenteNumeros(Session::CodFilialAtual),
        }.join('\n'));
        return paid && trocaRestante(work, bloco, nullptr, SomenteNumeros(insert.lastInsertId().toString()));
    }, Db::connection(), Db::kTransactionAttempts, kPadMoney);
    return resultado(tx, refused);
}

Result excluirPagamento(int codbloco, qint64 codrec)
{
    const QString bloco = code(codbloco);
    const QString rec = SomenteNumeros(QString::number(codrec));
    Result refused;
    const Db::TxResult tx = Db::transact([&](Db::Work& work) {
        refused = {};
        const std::optional<PadMoney> m = leDinheiro(work, bloco);
        if (!m)
            return false;
        QSqlQuery q(work.db());
        if (!work.run(q, "select dtquitacao is null from contasreceber where codrec = " + rec + " and codbloco = " + bloco
                             + " for update"))
            return false;
        if (!m->exists || !q.next()) {
            refused.outcome = Outcome::Gone;
            return false;
        }
        if (q.value(0).toInt() != 0) {
            refused.outcome = Outcome::IsRemainder;
            return false;
        }
        return work.run("delete from contasreceber where codrec = " + rec) && trocaRestante(work, bloco, nullptr);
    }, Db::connection(), Db::kTransactionAttempts, kPadMoney);
    return resultado(tx, refused);
}

bool refazRestante(int codbloco, qint64* excesso)
{
    return Db::runInTransaction([&](Db::Work& work) { return trocaRestante(work, code(codbloco), excesso); });
}

QString resultMessage(const Result& r)
{
    switch (r.outcome) {
    case Outcome::AboveOwed:
        return QStringLiteral("Valor de repasse negativo, verifique o valor pago informado.\nO bloco deve agora %1.")
            .arg(FixedPoint::toSql(r.owed, kCents).replace('.', ','));
    case Outcome::Gone:
        return QStringLiteral("O lançamento não existe mais: outro usuário o excluiu. A lista foi atualizada.");
    case Outcome::IsRemainder:
        return QStringLiteral("O valor em aberto é o que o cliente ainda deve; exclua o pagamento que o gerou.");
    case Outcome::Written:
    case Outcome::Failed:
    case Outcome::Unknown:
        break;
    }
    return {};
}

bool gravaVendido(int codbloco, int codblocoitens, const LineSale& s, qint64* excesso)
{
    return Db::runInTransaction([&](Db::Work& work) {
        return work.run("update cadblocoitens set qtvendido = " + measure(s.qtvendido) + ", qtdevolvido = "
                        + measure(s.qtdevolvido) + ", VlVendido = " + money(s.vlvendido) + ", VlDevolvido = "
                        + money(s.vldevolvido) + " where codblocoitens = " + code(codblocoitens))
               && trocaRestante(work, code(codbloco), excesso);
    });
}

std::optional<int> adicionaTroca(const Exchange& e)
{
    const CollectionCard& c = e.card;
    const QString sql = QStringList{
        "insert into cadblocoitens set",
        "codbloco = " + code(c.codbloco),
        ",codprod = " + code(e.codprod),
        ",codcli = " + code(c.codcli),
        ",qt = " + measure(e.quantidade),
        ",codfunc = " + code(c.codrepresentante),
        ",punit = " + measure(e.preco),
        ",vlliq = " + money(FixedPoint::multiply(e.quantidade, kTenThousandths, e.preco, kTenThousandths, kCents)),
        ",qtvendido = 0",
        ",qtdevolvido = 0",
        ",codlote = " + code(c.codlote),
        ",numficha = " + code(c.numficha),
        ",prsugerido = " + (e.prsugerido ? measure(*e.prsugerido) : QStringLiteral("null")),
    }.join('\n');
    QSqlQuery q(Db::connection());
    if (!q.exec(sql)) {
        Db::reportError(q.lastError(), Db::connection());
        return std::nullopt;
    }
    return q.lastInsertId().toInt();
}

}  // namespace CardSettlement
