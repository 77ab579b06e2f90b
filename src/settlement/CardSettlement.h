#pragma once

#include "settlement/CollectionCard.h"

#include <QDate>
#include <QString>
#include <QtGlobal>
#include <optional>

// The arithmetic and the writes of a collection card's settlement: the sold and returned part of
// each line of the pad, the customer's commission, the payment and the remainder. Amounts are in
// cents, quantities and unit prices in 1/10000 (db/FixedPoint.h).
namespace CardSettlement {

// The day a remainder falls due: one month after the day it was left, on the last day of the next
// month when that month is shorter (31 January gives 28 or 29 February).
QDate vencimentoRestante(const QDate& dia);

// What a line of the pad sold and gave back.
struct LineSale {
    qint64 qtvendido = 0;    // 1/10000
    qint64 qtdevolvido = 0;  // 1/10000
    qint64 vlvendido = 0;    // cents
    qint64 vldevolvido = 0;  // cents
};

enum class SoldRefusal { None, NotANumber, Negative, AboveCarried };

struct SoldResult {
    SoldRefusal refusal = SoldRefusal::None;
    LineSale sale;
};

// The sold quantity typed for a line carrying qt pieces at punit each, vlliq the line's total:
// the rest of the pieces count as returned. A line sold whole sells its total as it stands.
SoldResult vendido(const QString& typed, qint64 qt, qint64 punit, qint64 vlliq);

// The message for a refused sold quantity.
QString refusalMessage(SoldRefusal refusal);

// The customer's commission on the value sold, by the commission bands.
struct Commission {
    bool failed = false;     // the bands could not be read (the database's message was shown)
    bool found = false;      // a band covers the value
    qint64 percent = 0;      // the band's percentage, 1/10000
    qint64 commission = 0;   // cents
    qint64 due = 0;          // value sold less the commission, cents
};
Commission comissao(qint64 vendido);
// The commission of a percentage (1/10000) on an amount (cents), in cents.
qint64 comissaoSobre(qint64 amount, qint64 percent);

// One payment of a card. What the pad still owes is read from the database, under lock, when the
// payment is written: the paid row goes in and the pad's open remainder (whatever trip left it) is
// replaced by what is still owed after it, all in one transaction.
struct Payment {
    CollectionCard card;
    qint64 pago = 0;        // the amount paid now, cents
    QDate dataPagamento;
    QString codconta;       // the sale-of-goods account of the parameters
};

enum class Outcome {
    Written,
    AboveOwed,  // more than the pad still owes (the figure is in `owed`); nothing was written
    Gone,       // the pad or the entry no longer exists (another desk removed it); nothing was written
    IsRemainder,  // an open remainder cannot be deleted on its own
    Failed,     // the database refused (its message was shown); nothing was written
    Unknown,    // the connection dropped during the commit (the user was told); show the rows as they are
};
struct Result {
    Outcome outcome = Outcome::Failed;
    qint64 owed = 0;  // cents: what the pad still owed when the payment was refused
};
Result lancar(const Payment& payment);

// Undoes one payment of the pad: the paid row goes and the pad's open remainder becomes again
// what is still owed (the amount due less the payments left); with no payment left, no remainder.
Result excluirPagamento(int codbloco, qint64 codrec);

// The pad's open remainder made again from the amount due as the lines now stand, after the sold
// quantities changed. `excesso` (cents) is set when the payments already exceed the amount due.
bool refazRestante(int codbloco, qint64* excesso);

// The message for a refused payment or deletion.
QString resultMessage(const Result& result);

// Writes what a line sold and gave back, and makes the pad's open remainder again when the pad
// has payments (see refazRestante).
bool gravaVendido(int codbloco, int codblocoitens, const LineSale& sale, qint64* excesso);

// An exchange line added to the pad: the product the customer took, nothing yet sold or returned.
struct Exchange {
    CollectionCard card;
    int codprod = 0;
    qint64 quantidade = 0;  // 1/10000
    qint64 preco = 0;       // 1/10000
    std::optional<qint64> prsugerido;  // the product's suggested price, 1/10000; NULL when unknown
};
// The new line's code, or nothing when the database refused (its message was shown).
std::optional<int> adicionaTroca(const Exchange& exchange);

}  // namespace CardSettlement
