#pragma once

#include "db/Database.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QTime>

// The writes that move product stock (cadprod.qtestoque and cadprod.quota, always together).
// Each is one unit of work: all its statements are written or none, and a failure shows the
// database's message once. Stock is changed relative to what the row holds at that moment
// (qtestoque = qtestoque + n), so two machines moving the same product never lose a change.
// Numbers arrive as SQL number text from the amount readers, codes as digits.
namespace StockMoves {

// Whether SQL number text (as the amount readers give it) is above zero, read from its digits.
bool isPositive(const QString& sqlNumber);

// Completes the purchase order's header (supplier, date, value = the sum of its lines, the time
// of saving, the user and branch) and raises the stock by every line of the order. An order that
// already has its time of saving was saved before and is left as it is.
bool savePurchase(const QString& numped, const QString& codfornec, const QDate& dtpedido,
                  QSqlDatabase db = Db::connection());

// Removes the order's header together with its lines: lines without a header are reached by no
// screen. The stock is not touched (an order moves stock only when saved).
bool cancelPurchase(const QString& numped, QSqlDatabase db = Db::connection());

// Takes damaged pieces out of stock and logs the movement in extratomp ('MA') with the reason as
// typed (stored through RemoveAcentos) and the workstation's time.
bool recordDamage(const QString& codprod, const QString& quantity, const QString& motivo, const QTime& at,
                  QSqlDatabase db = Db::connection());

}  // namespace StockMoves
