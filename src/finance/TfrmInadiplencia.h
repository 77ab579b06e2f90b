#pragma once

#include "ui/RecordForm.h"

#include <QVariant>

class DataGrid;
class Dataset;
class QPushButton;

// "Relação de Inadiplencia": the open receivables of one customer, from the earliest due date on.
// "Imprimir" prints them.
class TfrmInadiplencia : public TfrmModelo {
    Q_OBJECT
public:
    explicit TfrmInadiplencia(const QVariant& codcli, QWidget* parent = nullptr);

    Dataset* lista() const { return qryLista; }
    void btnImprimirClick();

private:
    Dataset* qryLista;
    DataGrid* grdLista;
    QPushButton* btnImprimir;
    QPushButton* btnSair;
};
