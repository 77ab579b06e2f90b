#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

class Dataset;

// Payments received against a customer's kit (a collection card, clientekit). Each payment is an
// active receivable tied to the kit and lowers the kit's balance (vlrepasse); a cancelled payment
// stays as an inactive receivable and raises the balance again. A receivable and its balance
// change are written together or not at all.
namespace KitPayments {

// The kit a payment is made against, as its card lists it.
struct Kit {
    QVariant codclientekit, codcli, codintcli, codrepresentante, codlote, numficha;

    static Kit fromRow(const Dataset& row);
};

struct Payment {
    QString amount;       // SQL number text, at most two decimals ("30.00")
    QDate date;           // the payment's date (dtfaturamento)
    QString kind;         // "M" in hand, "B" boleto, "D" deposit
    QString observation;
    bool cheque = false;  // a cheque stays open until it clears
    QString chequeNumber; // digits
    QString bankNumber;   // cadbanco.numbanco, leading zeros kept
    QDate due;            // the cheque's due date
};

enum class Outcome {
    Written,
    Zero,          // nothing to receive
    AboveBalance,  // more than the kit still owes
    KitMissing,    // the kit no longer exists (another copy deleted it); nothing was written
    Failed,        // the database refused; its message went to the error box, nothing was written
    Unknown,       // the connection dropped while committing: it may have been written (the user
                   // was told); the caller shows the payments as they are now
};

// Writes the payment and lowers the kit's balance by it. The balance is read and locked inside
// the same transaction, so two machines receiving on one kit cannot both pass the check.
Outcome receive(const Kit& kit, const Payment& payment);

// Cancels an active payment and raises its kit's balance by its amount. A payment that is no
// longer active (cancelled meanwhile elsewhere) is left alone and counts as done. False when it
// was refused; true also when the answer to the commit was lost (the user was told, and the
// caller shows the payments as they are now).
bool cancel(const QVariant& codrec);

}  // namespace KitPayments
