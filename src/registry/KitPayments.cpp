#include "registry/KitPayments.h"

#include "db/Database.h"
#include "db/Dataset.h"
#include "db/Session.h"
#include "db/SqlHelpers.h"
#include "db/Text.h"

#include <QSqlError>
#include <QSqlQuery>

namespace KitPayments {

namespace {

QString code(const QVariant& v) { return SomenteNumeros(v.toString()); }

// One unit of work on the shared connection: every statement or none. A failure rolls back and
// shows the database's message once.
class Work {
public:
    Work()
        : db_(Db::connection())
    {
        if (!db_.isOpen())
            Db::open();
        open_ = db_.transaction();
        if (!open_)
            fail(db_.lastError());
    }
    ~Work()
    {
        if (open_)
            db_.rollback();
    }

    bool ok() const { return open_; }

    bool run(QSqlQuery& q, const QString& sql)
    {
        if (!open_)
            return false;
        if (q.exec(sql))
            return true;
        const QSqlError e = q.lastError();
        db_.rollback();
        open_ = false;
        fail(e);
        return false;
    }
    bool run(const QString& sql)
    {
        QSqlQuery q(db_);
        return run(q, sql);
    }

    bool commit()
    {
        if (!open_)
            return false;
        open_ = false;
        if (db_.commit())
            return true;
        const QSqlError e = db_.lastError();
        db_.rollback();
        fail(e);
        return false;
    }

    QSqlDatabase& db() { return db_; }

private:
    void fail(const QSqlError& e)
    {
        if (Db::isConnectionLost(e))
            Db::reconnect();
        Db::reportError(e.databaseText().isEmpty() ? e.text() : e.databaseText());
    }

    QSqlDatabase db_;
    bool open_ = false;
};

}  // namespace

Kit Kit::fromRow(const Dataset& row)
{
    return {row.value("codclientekit"), row.value("codcli"),           row.value("codintcli"),
            row.value("codrepresentante"), row.value("codlote"), row.value("numficha")};
}

Outcome receive(const Kit& kit, const Payment& p)
{
    if (amountValue(p.amount) == 0)
        return Outcome::Zero;

    Work work;
    QSqlQuery balance(work.db());
    // The server compares the decimals exactly.
    if (!work.run(balance, "select ifnull(vlrepasse, 0) < " + p.amount + " from clientekit where codclientekit="
                               + code(kit.codclientekit) + " for update"))
        return Outcome::Failed;
    if (!balance.next() || balance.value(0).toInt() != 0)
        return Outcome::AboveBalance;  // the rollback ends the lock

    const QString user = code(Session::CodUsuarioLogado);
    const QString login = sqlText(Session::LoginUsuarioLogado);
    // Every receivable belongs to the branch it was written in, as the customer's credit analysis
    // lists them.
    const QString branch = SomenteNumeros(Session::CodFilialAtual);
    QString insert;
    if (p.cheque) {
        insert = "insert into contasreceber (codintcli,codcli, codfunc, vlliq,dtlancamento, dtfaturamento, dtvencimento,"
                 " moeda, numcheque, numbanco, codusur, nomeusur,codvendedor, CodLote, obs,Tipo, ativo, codclientekit,"
                 "numficha, CodFilial ) values ("
                 + QStringList{sqlText(kit.codintcli.toString()), code(kit.codcli), code(kit.codrepresentante), p.amount,
                               "current_date", sqlDate(p.date), sqlDate(p.due), "2", sqlText(SomenteNumeros(p.chequeNumber)),
                               sqlText(p.bankNumber), user, login, code(kit.codrepresentante), code(kit.codlote),
                               sqlText(p.observation), sqlText(p.kind), "'S'", code(kit.codclientekit), code(kit.numficha), branch}
                       .join(", ")
                 + ")";
    } else {
        insert = "insert into contasreceber (codintcli,codcli,codfunc, vlliq, dtlancamento, dtfaturamento,  dtvencimento,"
                 " dtquitacao, moeda, codusur, nomeusur,codvendedor,  CodLote , obs, Tipo , ativo,codclientekit,numficha,"
                 " CodFilial )"
                 " values("
                 + QStringList{sqlText(kit.codintcli.toString()), code(kit.codcli), code(kit.codrepresentante),
                               "round(" + p.amount + ", 2)", "current_date", sqlDate(p.date),
                               "current_date, current_date, 1", user, login, code(kit.codrepresentante), code(kit.codlote),
                               sqlText(p.observation), sqlText(p.kind), "'S'", code(kit.codclientekit), code(kit.numficha), branch}
                       .join(", ")
                 + ")";
    }
    if (!work.run(insert)
        || !work.run("update clientekit set vlrepasse = vlrepasse - " + p.amount + "  where codclientekit="
                     + code(kit.codclientekit))
        || !work.commit())
        return Outcome::Failed;
    return Outcome::Written;
}

bool cancel(const QVariant& codrec)
{
    Work work;
    QSqlQuery payment(work.db());
    if (!work.run(payment, "select vlliq, codclientekit from contasreceber where ativo = 'S' and codrec="
                               + code(codrec) + " for update"))
        return false;
    if (!payment.next())
        return true;  // already cancelled
    // The amount as the server holds it, exact; never a displayed or rounded copy.
    const QString amount = payment.value(0).isNull() ? QStringLiteral("0") : payment.value(0).toString();
    const QString codclientekit = code(payment.value(1));
    return work.run("update contasreceber set ativo='N', dtcancelamento=current_date, codusurcancelamento="
                    + code(Session::CodUsuarioLogado) + " where codrec=" + code(codrec))
           && work.run("update clientekit set vlrepasse=vlrepasse+" + amount + " where codclientekit=" + codclientekit)
           && work.commit();
}

}  // namespace KitPayments
