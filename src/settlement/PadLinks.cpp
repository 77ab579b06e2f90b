#include "settlement/PadLinks.h"

#include "db/Database.h"
#include "db/Format.h"
#include "db/Text.h"
#include "db/Transaction.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <functional>

namespace PadLinks {

namespace {

// A customer code as SQL compares it with <=>: NULL stays NULL.
QString literal(const QVariant& codcli)
{
    return codcli.isNull() || codcli.toString().trimmed().isEmpty() ? QStringLiteral("null") : SomenteNumeros(codcli.toString());
}

// NULL and 0 both mean no customer.
qlonglong customer(const QVariant& codcli) { return codcli.isNull() ? 0 : codcli.toString().trimmed().toLongLong(); }

// What the customer owes on other pads than this one: the open remainders and payments not yet
// made (open receivables, cancelled ones aside) and the cards still to collect whose pad has no
// open receivable (the receivable is the newer figure of the two).
QString owedSql(const QString& codcli, const QString& pad)
{
    const QString open = " r.dtquitacao is null and ifnull(r.ativo, 'S') <> 'N' and r.vlliq > 0";
    return "select r.vlliq as vlrepasse, r.numficha from contasreceber r where r.codcli = " + codcli + " and" + open
        + " and not (r.codbloco <=> " + pad + ")"
        + " union all select k.vlrepasse, k.numficha from clientekit k where k.codcli = " + codcli
        + " and k.vlrepasse > 0 and not (k.codbloco <=> " + pad + ")"
        + " and not exists (select 1 from contasreceber r where r.codcli = k.codcli and r.codbloco = k.codbloco and"
        + open + ")";
}

QString owedText(QSqlQuery& q, const QString& nome)
{
    QString texto;
    while (q.next())
        texto += "O Cliente " + nome + " possui kit com repasse!\nNo valor de "
            + formatFloat(QStringLiteral("##,##0.00"), q.value(0).toDouble()) + ", o numero da ficha é "
            + q.value(1).toString() + "\n";
    return texto.isEmpty() ? texto : texto + "Não é permitido vinculá-lo em outras fichas!";
}

// Runs the act on the pad, locked, while it still holds the customer the desk saw. act returns
// false to give up; *outcome tells why when it is not the database's refusal.
Outcome guarded(const QString& pad, const QVariant& seen, QString* message,
    const std::function<bool(Db::Work&, QSqlQuery&, const QString& now, Outcome*)>& act, qlonglong alsoFine = -1)
{
    Outcome outcome = Outcome::Done;
    const bool ok = Db::runInTransaction([&](Db::Work& unit) {
        outcome = Outcome::Done;
        message->clear();
        QSqlQuery q(unit.db());
        if (!unit.run(q, "select codcli from cadbloco where codbloco = " + pad + " for update"))
            return false;
        if (!q.next()) {
            outcome = Outcome::Changed;
            *message = QString::fromUtf8(kGoneElsewhere);
            return false;
        }
        const QVariant now = q.value(0);
        if (customer(now) != customer(seen) && customer(now) != alsoFine) {
            outcome = Outcome::Changed;
            *message = QString::fromUtf8(customer(now) > 0 ? kTakenElsewhere : kChangedElsewhere);
            return false;
        }
        return act(unit, q, literal(now), &outcome);
    });
    if (ok)
        return Outcome::Done;
    if (outcome == Outcome::Changed && message->isEmpty())
        *message = QString::fromUtf8(kChangedElsewhere);
    return outcome == Outcome::Done ? Outcome::Failed : outcome;
}

// The guarded statement changed the pad's row, or the row holds what it would have written (an
// update of equal values changes no row); otherwise another desk got there first.
bool changedOrHolds(Db::Work& unit, QSqlQuery& q, const QString& holds, Outcome* outcome)
{
    if (q.numRowsAffected() > 0)
        return true;
    if (!unit.run(q, "select count(*) from cadbloco where " + holds))
        return false;
    if (q.next() && q.value(0).toInt() > 0)
        return true;
    *outcome = Outcome::Changed;
    return false;
}

}  // namespace

std::optional<QString> owedMessage(const QString& codcli, const QString& nome)
{
    const QString c = SomenteNumeros(codcli);
    if (c.toLongLong() <= 0)
        return QString();
    QSqlQuery q(Db::connection());
    if (!q.exec(owedSql(c, QStringLiteral("null")))) {
        Db::reportError(q.lastError(), Db::connection());
        return std::nullopt;
    }
    return owedText(q, nome);
}

Outcome link(const Link& l, QString* message)
{
    const QString pad = SomenteNumeros(l.codbloco);
    const QString codcli = SomenteNumeros(l.codcli);
    const QString codfunc = SomenteNumeros(l.codfunc);
    QString set = " set codcli = " + codcli + ", codfunc = " + codfunc;
    if (!l.codfuncchefe.isNull())
        set += ", codfuncchefe = " + SomenteNumeros(l.codfuncchefe);
    // A pad another desk gave to this same customer meanwhile is linked all the same.
    return guarded(
        pad, l.seen, message,
        [&](Db::Work& unit, QSqlQuery& q, const QString& now, Outcome* outcome) {
            if (!unit.run(q, "select cliente from cadcliente where codcli = " + codcli))
                return false;
            const QString nome = q.next() ? q.value(0).toString() : QString();
            if (codcli.toLongLong() > 0) {
                if (!unit.run(q, owedSql(codcli, pad)))
                    return false;
                *message = owedText(q, nome);
                if (!message->isEmpty()) {
                    *outcome = Outcome::Owes;
                    return false;
                }
            }
            if (!unit.run(q, "update cadbloco" + set + " where codbloco = " + pad + " and codcli <=> " + now)
                || !changedOrHolds(unit, q, "codbloco = " + pad + " and codcli = " + codcli + " and codfunc = " + codfunc,
                    outcome))
                return false;
            return unit.run("update cadblocoitens" + set + " where codbloco = " + pad);
        },
        codcli.toLongLong());
}

Outcome unlink(const QString& codbloco, const QVariant& seen, QString* message)
{
    const QString pad = SomenteNumeros(codbloco);
    const QString set = QStringLiteral(" set codcli = 0, codfunc = 0, codfuncchefe = 0");
    return guarded(pad, seen, message, [&](Db::Work& unit, QSqlQuery& q, const QString& now, Outcome* outcome) {
        if (!unit.run(q, "update cadbloco" + set + " where codbloco = " + pad + " and codcli <=> " + now)
            || !changedOrHolds(unit, q, "codbloco = " + pad + " and codcli = 0 and codfunc = 0 and codfuncchefe = 0", outcome))
            return false;
        return unit.run("update cadblocoitens" + set + " where codbloco = " + pad);
    });
}

Outcome remove(const QString& codbloco, const QVariant& seen, QString* message)
{
    const QString pad = SomenteNumeros(codbloco);
    return guarded(pad, seen, message, [&](Db::Work& unit, QSqlQuery& q, const QString& now, Outcome* outcome) {
        if (!unit.run(q, "delete from cadbloco where codbloco = " + pad + " and codcli <=> " + now))
            return false;
        if (q.numRowsAffected() != 1) {
            *outcome = Outcome::Changed;
            return false;
        }
        return unit.run("delete from cadblocoitens where codbloco = " + pad);
    });
}

}  // namespace PadLinks
