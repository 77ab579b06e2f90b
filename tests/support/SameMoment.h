#pragma once

// Two copies of the program saving the same value at the same moment. The other copy works on its
// own connection (the same server, or another node of a cluster) in its own thread: it inserts its
// row in a transaction before the screen saves and commits a moment later, so the screen's own
// check cannot see the row and only the database can stop the second of the two.

#include "db/Database.h"
#include "support/ScriptedMessages.h"

#include <QString>
#include <functional>
#include <future>
#include <thread>

class ScreenDriver;

class OtherCopy {
public:
    // Returns once the other copy's row is inserted, not yet committed.
    OtherCopy(const ConnectionParams& params, const QString& insert);
    ~OtherCopy();
    OtherCopy(const OtherCopy&) = delete;
    OtherCopy& operator=(const OtherCopy&) = delete;

    // Waits for the other copy's commit; whether its row went in.
    bool finish();
    const QString& error() const { return error_; }

private:
    std::thread thread_;
    std::promise<void> inserted_;
    bool committed_ = false;
    QString error_;
};

struct SameMomentCase {
    QString name;
    QString command;                          // the main window's command that opens the screen
    std::function<void(ScreenDriver&)> fill;  // a new record holding the value, not yet saved
    QString otherInsert;                      // the other copy's row holding the same value
    QString count;                            // how many rows hold the value
    QString refusal;                          // the screen's message when its own write is refused
};

// Customers (a typed internal code), employees (CPF), vehicles (plate), routes (description) and
// users (login). Expects branch 1 and a seeded database without those values.
QList<SameMomentCase> sameMomentCases();

// The screen and the other copy save the same value at once: one row holds it, and either the
// screen saved and the other copy's commit was refused, or the screen gave its message and kept
// the record for another try. Returns whether the other copy's row went in.
bool expectOneOfTheTwoRefused(const SameMomentCase& c, const ConnectionParams& other, ScriptedMessages& messages);

// A new customer of PE saved while the other copy saves one with the code the screen is about to
// make: never two customers with one code, and the screen's customer is saved all the same.
// Returns whether the other copy's row went in.
bool expectGeneratedCodesNeverRepeat(const ConnectionParams& other, ScriptedMessages& messages);
