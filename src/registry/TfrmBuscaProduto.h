#pragma once

#include "ui/SearchDialog.h"

#include <functional>

// "Buscar Produtos": every product of every branch whose description or reference holds the typed
// text, by description. The screen that opens it (the kit assembly, the merchandise purchase)
// receives the product picked through one call, so this dialog knows nothing of it.
class TfrmBuscaProduto : public SearchDialog {
    Q_OBJECT
public:
    explicit TfrmBuscaProduto(QWidget* parent = nullptr);

    // Opens the search over the opener and waits; the code of the product picked is handed over
    // before the dialog closes. True when a product was picked.
    static bool escolheProduto(QWidget* opener, const std::function<void(int codprod)>& handOver);

protected:
    bool screenKeyPress(QKeyEvent* event) override;
};
