#pragma once

#include "ui/ButtonStates.h"
#include "ui/RecordForm.h"

class Dataset;
class DataGrid;
class DbEdit;
class QLineEdit;
class QPushButton;

// "Cadastro de Usuários": the users of the current branch, their login, password, profile,
// department, employee and cash account. The buttons follow the state of the row. Only the
// administrator (user 1) changes the administrator's row, and nobody deletes it. "Perfis" opens
// the profiles and their rights.
class TfrmCadUsuario : public TfrmModelo {
    Q_OBJECT
public:
    explicit TfrmCadUsuario(QWidget* parent = nullptr);

private:
    void btnNovoClick();
    void btnAlterarClick();
    void btnSalvarClick();
    void btnCancelarClick();
    void btnExcluirClick();
    void btnPerfisClick();

    Dataset* tblUsuario;
    Dataset* tblPerfil;
    Dataset* qryFuncionarios;
    Dataset* qryCaixa;
    RecordButtons botoes;
    DataGrid* DBGrid1;
    DbEdit* edtLogin;
    // Never shows what is stored: a password typed here replaces the user's, an empty one keeps it.
    QLineEdit* edtSenha;
    QPushButton* btnPerfis;
};
