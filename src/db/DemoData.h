#pragma once

#include <QSqlDatabase>
#include <QString>

// A small, believable data set for a first look and for screenshots; scale multiplies the
// customers and products (scale 1000 gives 100,000 customers for benchmarks).
namespace DemoData {
bool fill(QSqlDatabase& db, int scale, QString* error);

// The operations' rows, on top of the registries' (each in its own file, run by fill in this order).
bool fillTrips(QSqlDatabase& db, int scale, QString* error);        // trips, their sellers, collection cards
bool fillKitsAndPads(QSqlDatabase& db, int scale, QString* error);  // kits and their lines, pads and pad lines
bool fillStock(QSqlDatabase& db, int scale, QString* error);        // purchases, damage entries
bool fillSettlement(QSqlDatabase& db, int scale, QString* error);   // linked pads, expenses, deposits, receivables
bool fillFinance(QSqlDatabase& db, int scale, QString* error);      // settled and overdue receivables
bool fillTripExpenses(QSqlDatabase& db, int scale, QString* error); // trip expenses, deposits, cards collected
bool fillTripCards(QSqlDatabase& db, int scale, QString* error);    // cards for pads placed with customers (last)
}
