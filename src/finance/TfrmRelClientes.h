#pragma once

#include "report/TextDocument.h"
#include "ui/RecordForm.h"

#include <QDateTime>

class DataGrid;
class Dataset;
class DbRadioGroup;
class QLineEdit;
class QPushButton;

// The customer list report: four lines a customer (code, name and CPF; kit and sold values;
// passed-on and missing values; a separator) from line 6, a new page when the line reaches 90.
// The separator is left out on lines 87 and 88. Accents are left out.
TextDocument relacaoClientes(const Dataset& rows, const QString& login, const QDateTime& impressoEm);

// "Relação de Clientes": the customers who have customer kits, with the totals of their kits,
// searched by name, CPF or RG. A change of "Filtrar por:" takes effect at the next change of the
// search text.
class TfrmRelClientes : public TfrmModelo {
    Q_OBJECT
public:
    explicit TfrmRelClientes(QWidget* parent = nullptr);

    Dataset* lista() const { return qryLista; }
    void carregaLista();
    void btnImprimirClick();

private:
    QPushButton* btnImprimir;
    QPushButton* btnFechar;
    QLineEdit* edtPesquisa;
    DbRadioGroup* rgFiltro;
    DataGrid* grdLista;
    Dataset* qryLista;
};
