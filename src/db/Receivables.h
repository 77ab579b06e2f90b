#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The kinds of rows of contasreceber and the money rules they obey, as SQL pieces, so the screens
// that write, list and add up receivables and the database check read them the same way.
//
// A pad linked to a customer owes its value sold less the customer's commission (the amount due).
// Its receivables are payments (paid rows) and at most one open remainder; paid + open = the
// amount due, to the cent. Deposits and hand-ins of a trip's team, and payments received against
// a customer's kit, are other kinds and never count as pad payments.
namespace Receivables {

// Each takes the alias (or table name) the statement gives contasreceber.
QString isDeposit(const QString& r = QStringLiteral("contasreceber"));     // a trip's deposit or hand-in
QString isPadRow(const QString& r = QStringLiteral("contasreceber"));      // a pad's payment or remainder
QString isPadPayment(const QString& r = QStringLiteral("contasreceber"));  // paid part of a pad
QString isPadRemainder(const QString& r = QStringLiteral("contasreceber"));  // what a pad still owes
QString isKitPayment(const QString& r = QStringLiteral("contasreceber"));  // received against a customer's kit
// What the settlement's deposits list shows of a trip: its deposits and hand-ins and the payments
// received against customers' kits, not cancelled; never a pad's payment or remainder.
QString isHandedIn(const QString& r = QStringLiteral("contasreceber"));
// Not cancelled: a cancelled row is no receivable, owed or paid.
QString isActive(const QString& r = QStringLiteral("contasreceber"));

// x (a non-negative decimal SQL expression) rounded to cents with halves to even, as the program
// rounds money.
QString centsEven(const QString& x);

// A derived table (codbloco, vendido, perc, devido) of the pads whose lines match linesWhere (a
// condition on cadblocoitens): the value sold and the amount due after the customer's commission
// by the bands as they stand. A pad without lines has no row (it sold and owes nothing).
QString padDue(const QString& linesWhere);

// One violation of the money rules, in one line.
struct Violation {
    QString rule;
    QString detail;  // trip, pad, customer and figures
};

// Checks the money rules over the whole database (reading only). False when a query failed
// (error says why); the violations found are appended.
bool checkMoney(QSqlDatabase db, QList<Violation>* violations, QString* error);

}  // namespace Receivables
