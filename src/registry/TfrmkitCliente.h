#pragma once

#include "ui/RecordForm.h"

#include <QVariant>

class DataGrid;
class Dataset;
class QLabel;
class QPushButton;

// "Kits do Cliente": the kits a customer kept, with what each still owes; Enter or a double-click
// on a kit opens the receipt of payments on it.
class TfrmkitCliente : public TfrmModelo {
    Q_OBJECT
public:
    // The customer as the registry's list shows it.
    TfrmkitCliente(const QVariant& codcli, const QString& cliente, const QString& cpf, QWidget* parent = nullptr);

    Dataset* kits() const { return qryKits; }
    // Opens the receipt for the current kit.
    void recebePagamento();

private:
    QVariant codcli_;
    Dataset* qryKits;
    DataGrid* grdKits;
    QPushButton* btnSair;
};
