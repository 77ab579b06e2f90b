/*
 * Moves product stock in single transactions through Db::runInTransaction, either from a closure
 * that runs and checks statements one by one or from a fixed list of statements. Saving a purchase
 * locks the order header, stops early if it was already saved, writes the header from the sum of
 * its lines and then raises each product's stock. Cancelling deletes lines and header together.
 * Recording damage lowers stock and writes the log row in the same unit. Codes are reduced to
 * digits before use, and quantities go into the SQL as the number text they arrive as.
 */
#include "trips/StockMoves.h"

#include "db/Session.h"
#include "db/Transaction.h"
#include "db/SqlHelpers.h"
#include "db/Text.h"

#include <QSqlError>
#include <QSqlQuery>

namespace StockMoves {

namespace {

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

// A leading minus means not positive. Otherwise any nonzero digit is enough: "0.00" and "" give
// false, "0.05" gives true, and "-3" stops at its first character.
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
    // Every statement below uses this digits-only form of the order number.
    const QString order = SomenteNumeros(numped);
    return Db::runInTransaction(
        [&](Db::Work& work) {
            // The header is locked first; one that already has its time of saving was saved
            // (perhaps by a commit whose answer was lost), and its stock is not raised twice.
            QSqlQuery header(work.db());
            // "for update" makes a second save of the same order wait here until the first one
            // commits, and then it sees hrpedido already set.
            if (!work.run(header, "select hrpedido is not null from pedcompra where numped = " + order + " for update"))
                return false;
            if (header.next() && header.value(0).toInt() != 0)
                return true;
            QSqlQuery total(work.db());
            if (!work.run(total, "select ifnull(sum(vltotal),0) as total from pedcompraitens where numped = " + order))
                return false;
            // exact keeps the server's own text for the sum, so the value is not rounded through a
            // double. A null sum becomes "0".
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

            // Products in code order: two orders saved at once lock their products in the same
            // order and so never wait on each other in a circle.
            QSqlQuery lines(work.db());
            if (!work.run(lines, "select codprod, qtde from pedcompraitens where numped = " + order
                                     + " order by codprod, coditem"))
                return false;
            // All lines are read into memory before the first stock update runs on the same
            // connection.
            QList<QPair<QString, QString>> raises;
            while (lines.next())
                raises.append({SomenteNumeros(lines.value(0).toString()), exact(lines.value(1))});
            // The first raise that fails returns false, and the whole unit, header update
            // included, is not kept.
            for (const auto& [codprod, quantity] : raises)
                if (!work.run(raiseStock(codprod, quantity)))
                    return false;
            return true;
        },
        db);
}

// Lines are deleted before their header, in one unit.
bool cancelPurchase(const QString& numped, QSqlDatabase db)
{
    const QString order = SomenteNumeros(numped);
    return Db::runInTransaction(
        QStringList{"delete from pedcompraitens where numped = " + order, "delete from pedcompra where numped = " + order}, db);
}

// The same text is subtracted from both counters and logged as the movement's quantity. The log
// row has lote 0, the server's current date and the workstation's time as HH:mm:ss.
bool recordDamage(const QString& codprod, const QString& quantity, const QString& motivo, const QTime& at,
                  QSqlDatabase db)
{
    const QString product = SomenteNumeros(codprod);
    return Db::runInTransaction(
        QStringList{QStringList{" update cadprod set qtestoque=ifnull(qtestoque,0)-" + quantity,
                                ", quota=ifnull(quota,0)-" + quantity,
                                " where codprod=" + product}
                        .join('\n'),
                    QStringList{" insert into extratomp (codmateria,qtde,tipomov,lote,codusur,usuario",
                                " ,motivo,dtmov,hrmov)",
                                " values (" + product,
                                ",(" + quantity + "),'MA'",
                                ",0",
                                "," + SomenteNumeros(Session::CodUsuarioLogado),
                                "," + sqlText(Session::LoginUsuarioLogado),
                                "," + sqlText(RemoveAcentos(motivo)),
                                ", current_date",
                                "," + sqlText(at.toString(QStringLiteral("HH:mm:ss"))) + ")"}
                        .join('\n')},
        db);
}

}  // namespace StockMoves
