#pragma once

#include "ui/ButtonStates.h"

#include <QDialog>

class Dataset;
class DataGrid;
class DbEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;

// "Cadastro da Empresa": the company and its branches, one row of cadempresa each. The list
// ("Lista") shows them all; the company picked there is shown on "Dados da Empresa" and changed
// between "Novo"/"Editar" and "Salvar"/"Cancelar". The CNPJ's check digits are verified when
// the user leaves its field, and the logo picture is copied into the picture folder of the
// parameters. A window of its own, not a record form: it closes by "Sair [ESC]" alone.
class TfrmCadastroEmpresa : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCadastroEmpresa(QWidget* parent = nullptr);
    ~TfrmCadastroEmpresa() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void mostraEmpresa(const QVariant& codempresa);
    void mostraLogo();
    void modoEdicao(bool editando);
    bool edtCNPJExit();

    void edtBuscaChange(const QString& text);
    void DBGrid1DblClick();
    void btnNovoClick();
    void btnAlterarClick();
    void btnSalvarClick();
    void btnCancelarClick();
    void btnExcluirClick();
    void btnProcurarImagemClick();

    Dataset* qryLista;
    Dataset* qryEmpresa1;    // the company on "Dados da Empresa"
    Dataset* qryParametros;  // its first row names the picture folder
    Dataset* qryEu;          // scratch query for the screen's own statements
    RecordButtons botoes;
    FunctionKeys teclas;
    QTabWidget* pgcEmpresa;
    QWidget* tsDados;
    QWidget* tsLista;
    DbEdit* edtCNPJ;
    DbEdit* edtRazaoSocial;
    QLabel* imgLogo;
    QPushButton* btnProcurarImagem;
    QLineEdit* edtBusca;
    DataGrid* DBGrid1;
    bool placed_ = false;
};
