#pragma once

#include "ui/ButtonStates.h"
#include "ui/RecordForm.h"

class Dataset;
class DataGrid;
class DbEdit;
class QTabWidget;
class QWidget;

// "Cadastro de Bancos": the banks and cash boxes of the current branch. The list ("Listagem")
// and the record ("Detalhes") are two pages; the record is read by its code when the user picks
// it from the list and can be changed only between "Novo"/"Editar" and "Salvar"/"Cancelar"/"Excluir".
class TfrmCadBancos : public TfrmModelo {
    Q_OBJECT
public:
    explicit TfrmCadBancos(QWidget* parent = nullptr);

private:
    void mostraBanco(const QVariant& codbanco);
    void modoEdicao(bool editando);

    void DBGrid1DblClick();
    void btnNovoClick();
    void btnAlterarClick();
    void btnSalvarClick();
    void btnCancelarClick();
    void btnExcluirClick();

    Dataset* qryBancos;  // the list
    Dataset* tblBanco;   // the bank shown on "Detalhes"
    RecordButtons botoes;
    QTabWidget* pgcBancos;
    QWidget* tsDetalhes;
    QWidget* tsListagem;
    DataGrid* DBGrid1;
    DbEdit* edtBanco;
};
