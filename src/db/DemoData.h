#pragma once

#include <QSqlDatabase>
#include <QString>
#include <optional>

// A small, believable data set for a first look and for screenshots; scale multiplies the
// customers and products (scale 1000 gives 100,000 customers for benchmarks).
namespace DemoData {
// Meant for a database without data of its own; its rows refer to one another by the keys given
// in order from 1.
bool fill(QSqlDatabase& db, int scale, QString* error);

// Whether the rows the demo writes first (departments 1 to 3) are already there; nothing when the
// question failed (*error says why).
std::optional<bool> present(QSqlDatabase& db, QString* error);

// What `ventora-db demo` does: fill in one transaction (a failure leaves nothing behind), unless
// the database already holds the demo's rows.
enum class Outcome { Written, AlreadyThere, Failed };
Outcome fillOnce(QSqlDatabase& db, int scale, QString* error);

// The operations' rows, on top of the registries' (each in its own file, run by fill in this order).
bool fillTrips(QSqlDatabase& db, int scale, QString* error);        // trips, their sellers, collection cards
bool fillKitsAndPads(QSqlDatabase& db, int scale, QString* error);  // kits and their lines, pads and pad lines
bool fillStock(QSqlDatabase& db, int scale, QString* error);        // purchases, damage entries
bool fillSettlement(QSqlDatabase& db, int scale, QString* error);   // linked pads, expenses, deposits, receivables
bool fillFinance(QSqlDatabase& db, int scale, QString* error);      // settled and overdue receivables
bool fillTripExpenses(QSqlDatabase& db, int scale, QString* error); // trip expenses, deposits, cards collected
bool fillTripCards(QSqlDatabase& db, int scale, QString* error);    // cards for pads placed with customers (last)
}
