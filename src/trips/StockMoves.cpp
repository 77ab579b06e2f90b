#include "trips/StockMoves.h"

#include "db/Session.h"
#include "db/SqlHelpers.h"
#include "db/Text.h"

#include <QSqlError>
#include <QSqlQuery>

namespace StockMoves {

namespace {

// One unit of work on a connection: every statement or none. The first failure rolls back and
// shows the database's message; later statements are not run.
class Work {
public:
    explicit Work(QSqlDatabase db)
        : db_(std::move(db))
    {
        if (!db_.isOpen() && db_.connectionName() == QLatin1String(Db::kConnectionName))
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
        if (Db::isConnectionLost(e) && db_.connectionName() == QLatin1String(Db::kConnectionName))
            Db::reconnect();
        Db::reportError(e.databaseText().isEmpty() ? e.text() : e.databaseText());
    }

    QSqlDatabase db_;
    bool open_ = false;
};

QString raiseStock(const QString& codprod, const QString& quantity)
{
    return QStringList{"update cadprod set qtestoque = ifnull(qtestoque,0) + " + quantity,
                       ", quota = ifnull(quota,0) + " + quantity,
                       "where codprod = " + codprod}
        .join('\n');
}

// The number as the server sent it, exact, as SQL number text.
QString exact(const QVariant& v) { return v.isNull() ? QStringLiteral("0") : v.toString(); }

}  // namespace

bool isPositive(const QString& sqlNumber)
{
    if (sqlNumber.startsWith('-'))
        return false;
    for (const QChar c : sqlNumber)
        if (c.isDigit() && c != '0')
            return true;
    return false;
}

bool savePurchase(const QString& numped, const QString& codfornec, const QDate& dtpedido, QSqlDatabase db)
{
    const QString order = SomenteNumeros(numped);
    Work work(db);
    QSqlQuery total(work.db());
    if (!work.run(total, "select ifnull(sum(vltotal),0) as total from pedcompraitens where numped = " + order))
        return false;
    const QString valor = total.next() ? exact(total.value(0)) : QStringLiteral("0");
    if (!work.run(QStringList{"update pedcompra set",
                              "valor = " + valor,
                              ",codfornec = " + SomenteNumeros(codfornec),
                              ",dtpedido = " + sqlDate(dtpedido),
                              ",hrpedido = now()",
                              ",codusuario = " + SomenteNumeros(Session::CodUsuarioLogado),
                              ",usuario = " + sqlText(Session::LoginUsuarioLogado),
                              ",codempresa = " + SomenteNumeros(Session::CodFilialAtual),
                              "where numped = " + order}
                      .join('\n')))
        return false;

    // Products in code order: two orders saved at once lock their products in the same order and
    // so never wait on each other in a circle.
    QSqlQuery lines(work.db());
    if (!work.run(lines, "select codprod, qtde from pedcompraitens where numped = " + order
                             + " order by codprod, coditem"))
        return false;
    QList<QPair<QString, QString>> raises;
    while (lines.next())
        raises.append({SomenteNumeros(lines.value(0).toString()), exact(lines.value(1))});
    for (const auto& [codprod, quantity] : raises)
        if (!work.run(raiseStock(codprod, quantity)))
            return false;
    return work.commit();
}

bool cancelPurchase(const QString& numped, QSqlDatabase db)
{
    const QString order = SomenteNumeros(numped);
    Work work(db);
    return work.run("delete from pedcompraitens where numped = " + order)
           && work.run("delete from pedcompra where numped = " + order) && work.commit();
}

bool recordDamage(const QString& codprod, const QString& quantity, const QString& motivo, const QTime& at,
                  QSqlDatabase db)
{
    const QString product = SomenteNumeros(codprod);
    Work work(db);
    return work.run(QStringList{" update cadprod set qtestoque=ifnull(qtestoque,0)-" + quantity,
                                ", quota=ifnull(quota,0)-" + quantity,
                                " where codprod=" + product}
                        .join('\n'))
           && work.run(QStringList{" insert into extratomp (codmateria,qtde,tipomov,lote,codusur,usuario",
                                   " ,motivo,dtmov,hrmov)",
                                   " values (" + product,
                                   ",(" + quantity + "),'MA'",
                                   ",0",
                                   "," + SomenteNumeros(Session::CodUsuarioLogado),
                                   "," + sqlText(Session::LoginUsuarioLogado),
                                   "," + sqlText(RemoveAcentos(motivo)),
                                   ", current_date",
                                   "," + sqlText(at.toString(QStringLiteral("HH:mm:ss"))) + ")"}
                           .join('\n'))
           && work.commit();
}

}  // namespace StockMoves
