#pragma once

#include "ui/RecordForm.h"

class DataGrid;
class Dataset;
class DbEdit;
class QPushButton;

// "Cadastro de Rotas": the sales routes of the current branch, each with its chief. The top panel
// shows the route of the list's current row; the buttons and the editable controls follow the
// route's state.
class TfrmCadRotas : public TfrmModelo {
    Q_OBJECT
public:
    explicit TfrmCadRotas(QWidget* parent = nullptr);

private:
    void mostraRota();
    void abrirLista(const QVariant& rota = {});

    void btnNovoClick();
    void btnAlterarClick();
    void btnSalvarClick();
    void btnCancelarClick();
    void btnExcluirClick();

    // Before a route is written: no other route, of any branch, has its description.
    bool conferirRota();

    Dataset* qryRota;  // the route in the top panel
    Dataset* qryLista;  // the list, by chief
    Dataset* qryFuncionarios;  // "CHEFE", every branch

    QPushButton* btnNovo;
    QPushButton* btnAlterar;
    QPushButton* btnSalvar;
    QPushButton* btnCancelar;
    QPushButton* btnExcluir;
    QPushButton* btnSair;
    DbEdit* edtDescricao;
    DataGrid* grdRotas;
};
