#pragma once

#include "ui/SearchDialog.h"

#include <QString>
#include <functional>

// The supplier chosen in the search, as the purchase screen takes it.
struct FornecedorEscolhido {
    int codfornec = 0;
    QString fornecedor;
};

// "Busca de Fornecedor": every supplier of every branch, read once when the dialog opens and
// narrowed on the client to the names that hold the typed text. The screen that opens it gets the
// supplier picked through one call, so this dialog knows nothing of that screen.
class TfrmBuscaFornecedor : public SearchDialog {
    Q_OBJECT
public:
    explicit TfrmBuscaFornecedor(QWidget* parent = nullptr);

    // Opens the search over the opener and waits; the supplier picked is handed over before the
    // dialog closes. True when one was picked.
    static bool escolheFornecedor(QWidget* opener, const std::function<void(const FornecedorEscolhido&)>& handOver);

private:
    void filtrar(const QString& texto);
};
