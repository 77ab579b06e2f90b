#pragma once

#include "settlement/CollectionCard.h"

class QWidget;

// The settlement of one collection card: pieces sold and returned, exchanges, the customer's
// commission, the payment and the remainder.
class TfrmPrestacaoDeContas {
public:
    // Opens the card's settlement modally; returns when the user leaves it.
    static void abreFicha(QWidget* opener, const CollectionCard& card);
};
