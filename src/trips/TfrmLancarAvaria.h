#pragma once

#include "ui/RecordForm.h"

class DataGrid;
class Dataset;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

// "Lançamento de Avaria": damaged pieces taken out of a product's stock. "Lista" finds the
// product by description, "Detalhes" takes the quantity and the reason; each "Processar" lowers
// the stock and logs the movement together. The quantity and reason stay for the next entry.
class TfrmLancarAvaria : public TfrmModelo {
    Q_OBJECT
public:
    explicit TfrmLancarAvaria(QWidget* parent = nullptr);

private:
    void buildLista(QWidget* page);
    void buildDetalhes(QWidget* page);

    // The list re-read from the database, narrowed to the descriptions holding the typed text.
    void buscar();
    void produtoEscolhido();
    void btnProcessarClick();

    Dataset* qryProdutos;

    QTabWidget* PageControl1;
    QWidget* tsLista;
    QWidget* tsDetalhes;
    QLineEdit* edtBusca;
    DataGrid* grdProdutos;
    QLabel* lblDescricao;
    QLabel* lblEstoqueAtual;
    QLineEdit* edtQuantidade;
    QPlainTextEdit* memMotivo;
    QPushButton* btnProcessar;
    QPushButton* btnSair;
};
