#pragma once

#include "ui/RecordForm.h"

#include <QPointer>

class Dataset;
class DbEdit;
class QPushButton;

// "Cadastro de Cliente": a customer met in the field, registered from the customer search.
// "Novo" writes the customer at once so that its code exists; "Cancelar" removes that row again;
// "Salvar" completes it. Leaving the screen is not possible while a customer is being registered.
class TfrmCadastraCliente : public TfrmModelo {
    Q_OBJECT
public:
    // search: the customer search it was opened from, closed with this screen and after a save.
    explicit TfrmCadastraCliente(QWidget* search, QWidget* parent = nullptr);
    ~TfrmCadastraCliente() override;

private:
    void btnNovoClick();
    void btnSalvarClick();
    void btnCancelarClick();
    void btnSairClick();
    void registrando(bool on);
    bool codigoInternoLivre();
    bool municipioDigitado();
    bool cpfConfere();
    void mostraRepasses();
    void fechaProcura();

    QPointer<QWidget> search_;
    QString novoCodcli_;  // the row "Novo" made, until it is saved or cancelled
    Dataset* tblCliente;
    Dataset* qryVendedor1;
    Dataset* qryVendedor2;
    QWidget* pnlCampos;
    DbEdit* edtcodintcli;
    DbEdit* edtcodmunicipio;
    DbEdit* edtcpf;
    QPushButton* btnNovo;
    QPushButton* btnSalvar;
    QPushButton* btnCancelar;
    QPushButton* btnSair;
    QPushButton* btnMunicipio;
};
