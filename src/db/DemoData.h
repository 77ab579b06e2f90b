#pragma once

#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <optional>

// A small, believable data set for a first look and for screenshots; scale multiplies it: a
// hundred customers, ten products and four trips a route per step, and about 550 pad lines and a
// hundred receivables per step at large scales (scale 10000 gives 1,000,000 customers, over
// 5,000,000 pad lines and 1,000,000 receivables for benchmarks).
namespace DemoData {
// Meant for a database without data of its own; its rows refer to one another by the keys given
// in order from 1.
bool fill(QSqlDatabase& db, int scale, QString* error);

// Whether the rows the demo writes first (departments 1 to 3) are already there; nothing when the
// question failed (*error says why).
std::optional<bool> present(QSqlDatabase& db, QString* error);

// What `ventora-db demo` does, unless the database already holds the demo's rows (AlreadyThere)
// or holds customers, products or trips without them (Refused: data of its own, or a large load
// that stopped half way). Up to kWholeLoadScale the fill runs in one transaction and a failure
// leaves nothing behind; above it each subsystem commits on its own, and the rows that say the
// demo is there (departments 1 to 3) are written last, so a load that stopped never passes as
// loaded.
enum class Outcome { Written, AlreadyThere, Refused, Failed };
constexpr int kWholeLoadScale = 100;
Outcome fillOnce(QSqlDatabase& db, int scale, QString* error);

// Where a long fill says how far it got (one short line each time; none by default).
void setProgress(std::function<void(const QString& step)> report);

// The operations' rows, on top of the registries' (each in its own file, run by fill in this order).
bool fillTrips(QSqlDatabase& db, int scale, QString* error);        // trips, their sellers, collection cards
bool fillKitsAndPads(QSqlDatabase& db, int scale, QString* error);  // kits and their lines, pads and pad lines
bool fillStock(QSqlDatabase& db, int scale, QString* error);        // purchases, damage entries
bool fillSettlement(QSqlDatabase& db, int scale, QString* error);   // linked pads, expenses, deposits, receivables
bool fillFinance(QSqlDatabase& db, int scale, QString* error);      // settled and overdue receivables
bool fillTripExpenses(QSqlDatabase& db, int scale, QString* error); // trip expenses, deposits, cards collected
bool fillTripCards(QSqlDatabase& db, int scale, QString* error);    // cards for pads placed with customers (last)
}
