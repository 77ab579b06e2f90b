#pragma once

#include "ui/SearchDialog.h"

#include <functional>

// "Busca Produto": the products whose description holds the typed text, by section order and
// suggested price, for an exchange on a customer's pad. Sections are told apart by shading: rows
// of a section with an odd order are drawn white on grey.
class TfrmTrocaBuscaProduto : public SearchDialog {
    Q_OBJECT
public:
    explicit TfrmTrocaBuscaProduto(QWidget* parent = nullptr);

    // Opens the search over the opener and waits; the code of the product picked is handed over
    // before the dialog closes. True when a product was picked.
    static bool escolheProduto(QWidget* opener, const std::function<void(int codprod)>& handOver);
};
