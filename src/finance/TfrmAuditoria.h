#pragma once

#include "ui/RecordForm.h"

class DataGrid;
class Dataset;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

// "Auditoria": who changed money, pads' customers, users and rights, newest first, narrowed by
// period, user, act, customer and trip; printable. The rows are written by the database itself
// (see db/Audit.h); this screen only reads them.
class TfrmAuditoria : public TfrmModelo {
    Q_OBJECT
public:
    explicit TfrmAuditoria(QWidget* parent = nullptr);

    Dataset* lista() const { return qryAuditoria; }

    // Reads the entries that match the filters.
    bool btnPesquisarClick();
    void btnImprimirClick();

private:
    QDateEdit* edtDe;
    QDateEdit* edtAte;
    QLineEdit* edtUsuario;
    QComboBox* cbOperacao;
    QLineEdit* edtCliente;
    QLineEdit* edtViagem;
    QPushButton* btnPesquisar;
    QPushButton* btnImprimir;
    DataGrid* grdAuditoria;
    Dataset* qryAuditoria;
};
