#pragma once

#include "ui/RecordForm.h"

class DataGrid;
class Dataset;
class DbLookupCombo;
class QLineEdit;
class QPushButton;

// "Relação de Clientes Inadiplentes": every customer with open receivables, one row each with
// how many and their total. A city or a part of the name narrows the list; only the last one
// chosen is in force, and the controls show which. A double-click opens the customer's receivables.
class TfrmClientesInadiplentes : public TfrmModelo {
    Q_OBJECT
public:
    explicit TfrmClientesInadiplentes(QWidget* parent = nullptr);

    Dataset* lista() const { return qryLista; }
    Dataset* cidades() const { return qryCidade; }

    void edtBuscaChange();
    // The city chosen in the drop-down (0: every city).
    void cidadeEscolhida();
    // Opens the customer's receivables; nothing when the list is empty.
    void grdListaDblClick();
    void btnImprimirClick();

private:
    QLineEdit* edtBusca;
    DbLookupCombo* cbxCidade;
    QPushButton* btnImprimir;
    QPushButton* btnSair;
    DataGrid* grdLista;
    Dataset* qryLista;
    Dataset* qryCidade;
};
