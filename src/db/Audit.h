#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The record of who moved money: database triggers on the money tables (receivables, payables,
// trip expenses, customers' kits, the customer links of pads) and on users, profiles and rights
// write one row of `auditoria` per change, with the money columns before and after. The program
// names its user in session variables after connecting and after each login; a change made
// without them (another client, a script) is recorded with the database account and the words
// "fora do programa". Audit rows cannot be changed or deleted through SQL.
namespace Audit {

// The statements that (re)create the triggers, each on its own; run by the schema tool after the
// tables and columns they read exist.
QStringList triggerStatements();

// Names the logged-in user and this workstation to the connection's triggers (nobody logged in:
// the variables are cleared, so the changes read "fora do programa"). False with the error when
// the statement failed.
bool identify(QSqlDatabase& db, QString* error = nullptr);
// identify() on the shared connection after each connect, reconnects included.
void registerAfterConnectStep();

}  // namespace Audit
