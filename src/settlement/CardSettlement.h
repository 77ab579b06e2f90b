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

// One payment of a card: the paid part, and the remainder left to collect when there is one.
struct Payment {
    CollectionCard card;
    qint64 vendido = 0;     // the pad's value sold (vltotal of both rows)
    qint64 pago = 0;        // the amount paid now
    QDate dataPagamento;
    qint64 restante = 0;    // left to collect; no row when 0
    QDate vencimento;       // due date of the remainder
    qint64 percent = 0;     // the band's percentage (0 without a band)
    QString codconta;       // the sale-of-goods account of the parameters
};

// Writes the paid part and the remainder as two receivables of the pad with the same instalment
// number, the next one of the pad, both or neither. False when the database refused (its message
// was shown) and nothing was written.
bool lancar(const Payment& payment);

// One receivable of the pad as its list shows it.
struct Entry {
    QVariant codrec;
    QString parcela;
    QVariant codlote;
    QDate dtlancamento;
};
// Deletes the receivables of one instalment of the pad: the paid part and its remainder, written
// together (same instalment, trip and day), go together. A row without an instalment number goes
// alone, by its code.
bool excluirParcela(int codbloco, const Entry& entry);

// Writes what a line sold and gave back.
bool gravaVendido(int codblocoitens, const LineSale& sale);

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
