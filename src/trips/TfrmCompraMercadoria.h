#pragma once

#include "ui/RecordForm.h"

class DataGrid;
class Dataset;
class DbDateEdit;
class QAction;
class QLabel;
class QLineEdit;
class QPushButton;

// "Compra de Mercadoria": a purchase order from a supplier. "Novo" writes the order's header at
// once so that its number exists, lines are written one by one as they are added, "Salvar"
// completes the header and raises the stock by every line (one unit of work), "Cancelar" removes
// the header with its lines. Esc presses "Sair [ESC]" only while it is enabled.
class TfrmCompraMercadoria : public TfrmModelo {
    Q_OBJECT
public:
    explicit TfrmCompraMercadoria(QWidget* parent = nullptr);

    // The order being entered; empty while none is open.
    QString numeroPedido() const { return numped_; }

private:
    void buildContent();
    // Every box, the date and the list on or off; off also empties nothing.
    void editando(bool on);

    void btnNovoClick();
    void btnSalvarClick();
    void btnCancelarClick();
    void btnInserirClick();
    void excluirLancamentoClick();

    // Leaving the code boxes: look the code up, offer the search on a miss.
    void fornecedorSaiu();
    void produtoSaiu();
    // Lists the order's lines and shows their total.
    void mostraItens();

    Dataset* qryPedido;   // the order's header
    Dataset* qryItens;    // its lines, with the product's description

    QLineEdit* edtCodFornecedor;
    QLineEdit* edtFornecedor;
    DbDateEdit* edtDtCompra;
    QLineEdit* edtCodProduto;
    QLineEdit* edtDescricao;
    QLineEdit* edtQtde;
    QLineEdit* edtPreco;
    QPushButton* btnInserir;
    DataGrid* grdItens;
    QAction* actExcluirLancamento;
    QLabel* lblTotal;

    QPushButton* btnNovo;
    QPushButton* btnSalvar;
    QPushButton* btnCancelar;
    QPushButton* btnSair;

    QString numped_;
};
