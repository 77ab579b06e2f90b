/*
 * Records and cancels payments against a customer kit, each as one database transaction. receive
 * locks the kit row and refuses amounts above its vlrepasse. It then inserts a receivable and
 * lowers vlrepasse by the amount. cancel locks an active receivable, marks it inactive and adds
 * its amount back to the kit's vlrepasse. Kit::fromRow takes the identifiers both need from a
 * dataset row.
 */
#include "registry/KitPayments.h"

#include "db/Database.h"
#include "db/Dataset.h"
#include "db/Session.h"
#include "db/Transaction.h"
#include "db/SqlHelpers.h"
#include "db/Text.h"

#include <QSqlError>
#include <QSqlQuery>

namespace KitPayments {

namespace {

// Codes pass through SomenteNumeros before they are placed in the SQL text.
QString code(const QVariant& v) { return SomenteNumeros(v.toString()); }

}  // namespace

Kit Kit::fromRow(const Dataset& row)
{
    return {row.value("codclientekit"), row.value("codcli"),           row.value("codintcli"),
            row.value("codrepresentante"), row.value("codlote"), row.value("numficha")};
}

Outcome receive(const Kit& kit, const Payment& p)
{
    // A zero amount returns at once, without opening a transaction.
    if (amountValue(p.amount) == 0)
        return Outcome::Zero;

    Outcome refused = Outcome::Failed;
    const Db::TxResult result = Db::transact([&](Db::Work& work) {
        // Reset on entry so that, if the work runs again, only this run's reason is reported.
        refused = Outcome::Failed;
        QSqlQuery balance(work.db());
        // The server compares the decimals exactly.
        if (!work.run(balance, "select ifnull(vlrepasse, 0) < " + p.amount + " from clientekit where codclientekit="
                                   + code(kit.codclientekit) + " for update"))
            return false;
        // No row means the kit no longer exists.
        if (!balance.next()) {
            refused = Outcome::KitMissing;  // deleted meanwhile by another copy
            return false;
        }
        // The server returns 1 when the balance is below the amount. With vlrepasse 100.00, paying
        // 150.00 is refused, while exactly 100.00 passes. A null balance counts as 0.
        if (balance.value(0).toInt() != 0) {
            refused = Outcome::AboveBalance;  // the rollback ends the lock
            return false;
        }

        // The logged-in user's code and login are stored on the receivable as the user who
        // recorded it.
        const QString user = code(Session::CodUsuarioLogado);
        const QString login = sqlText(Session::LoginUsuarioLogado);
        // Every receivable belongs to the branch it was written in, as the customer's credit
        // analysis lists them.
        const QString branch = SomenteNumeros(Session::CodFilialAtual);
        // The chief of the kit's trip, as on a pad's payments: the receivables list joins it.
        const QString chefe = "(select CodFunc from cadlote where codlote = " + code(kit.codlote) + ")";
        QString insert;
        // A cheque is stored unsettled: currency 2, due on p.due, with the cheque number (digits
        // only) and bank. Any other payment is settled on the spot: currency 1, and the due and
        // settlement dates both today.
        if (p.cheque) {
            insert = "insert into contasreceber (codintcli,codcli, codfunc, vlliq,dtlancamento, dtfaturamento, dtvencimento,"
                     " moeda, numcheque, numbanco, codusur, nomeusur,codvendedor, CodLote, obs,Tipo, ativo, codclientekit,"
                     "numficha, CodFilial, codchefe ) values ("
                     + QStringList{sqlText(kit.codintcli.toString()), code(kit.codcli), code(kit.codrepresentante), p.amount,
                                   "current_date", sqlDate(p.date), sqlDate(p.due), "2", sqlText(SomenteNumeros(p.chequeNumber)),
                                   sqlText(p.bankNumber), user, login, code(kit.codrepresentante), code(kit.codlote),
                                   sqlText(p.observation), sqlText(p.kind), "'S'", code(kit.codclientekit), code(kit.numficha), branch, chefe}
                           .join(", ")
                     + ")";
        } else {
            // The single item "current_date, current_date, 1" fills three columns: dtvencimento,
            // dtquitacao and moeda.
            insert = "insert into contasreceber (codintcli,codcli,codfunc, vlliq, dtlancamento, dtfaturamento,  dtvencimento,"
                     " dtquitacao, moeda, codusur, nomeusur,codvendedor,  CodLote , obs, Tipo , ativo,codclientekit,numficha,"
                     " CodFilial, codchefe )"
                     " values("
                     + QStringList{sqlText(kit.codintcli.toString()), code(kit.codcli), code(kit.codrepresentante),
                                   "round(" + p.amount + ", 2)", "current_date", sqlDate(p.date),
                                   "current_date, current_date, 1", user, login, code(kit.codrepresentante), code(kit.codlote),
                                   sqlText(p.observation), sqlText(p.kind), "'S'", code(kit.codclientekit), code(kit.numficha), branch, chefe}
                           .join(", ")
                     + ")";
        }
        // && skips the balance update when the insert fails. The lambda then returns false and the
        // transaction does not commit either statement.
        return work.run(insert)
               && work.run("update clientekit set vlrepasse = vlrepasse - " + p.amount + "  where codclientekit="
                           + code(kit.codclientekit));
    });
    switch (result) {
    case Db::TxResult::Committed: return Outcome::Written;
    // The commit's fate is not known, so the caller gets Unknown rather than a guess.
    case Db::TxResult::Unknown: return Outcome::Unknown;
    case Db::TxResult::Failed: break;
    }
    // On failure the reason set inside the work is returned: KitMissing, AboveBalance, or Failed
    // when a statement itself failed.
    return refused;
}

// Returns true when the transaction commits, when its result is Unknown, and when no active
// receivable matches. It returns false only on Failed.
bool cancel(const QVariant& codrec)
{
    return Db::transact([&](Db::Work& work) {
        QSqlQuery payment(work.db());
        // Only active receivables are locked and read, so a second cancel finds nothing and does
        // not return the amount twice.
        if (!work.run(payment, "select vlliq, codclientekit from contasreceber where ativo = 'S' and codrec="
                                   + code(codrec) + " for update"))
            return false;
        if (!payment.next())
            return true;  // already cancelled
        // The amount as the server holds it, exact; never a displayed or rounded copy.
        const QString amount = payment.value(0).isNull() ? QStringLiteral("0") : payment.value(0).toString();
        const QString codclientekit = code(payment.value(1));
        // The receivable is deactivated before the balance is restored. Both statements run in the
        // same transaction, so either both apply or neither does.
        return work.run("update contasreceber set ativo='N', dtcancelamento=current_date, codusurcancelamento="
                        + code(Session::CodUsuarioLogado) + " where codrec=" + code(codrec))
               && work.run("update clientekit set vlrepasse=vlrepasse+" + amount + " where codclientekit=" + codclientekit);
    }) != Db::TxResult::Failed;
}

}  // namespace KitPayments
