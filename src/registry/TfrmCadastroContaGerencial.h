#pragma once

#include "ui/ButtonStates.h"
#include "ui/RecordForm.h"

class Dataset;
class DataGrid;
class DbEdit;
class QPushButton;

// "Cadastro de Contas Gerenciais": the management accounts of the current branch, under which
// expenses and payables are classified, and their printout. The screen sets its buttons itself
// in each command.
class TfrmCadastroContaGerencial : public TfrmModelo {
    Q_OBJECT
public:
    explicit TfrmCadastroContaGerencial(QWidget* parent = nullptr);

private:
    void modoEdicao(bool editando);
    void ordenaPor(const QString& field);

    void btnNovoClick();
    void btnAlterarClick();
    void btnSalvarClick();
    void btnCancelarClick();
    void btnExcluirClick();
    void btnImprimirClick();

    Dataset* qryGrupos;
    Dataset* tblContas;
    RecordButtons botoes;
    QPushButton* btnImprimir;
    DataGrid* DBGrid1;
    DbEdit* edtDescricao;
    QString ordem_;          // the column the grid is ordered by through its titles
    bool decrescente_ = false;
};
