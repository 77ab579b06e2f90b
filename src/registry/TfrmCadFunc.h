#pragma once

#include "ui/RecordForm.h"

class ButtonStateBinding;
class DataGrid;
class Dataset;
class DbEdit;
class DbLookupCombo;
class DbRadioGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

// "Cadastro de Representantes": the employees of the current branch, above all the external
// sellers sent on trips. "Detalhes" edits one employee, "Listagem" finds them. The buttons follow
// the record's state; F1 to F5 press them whatever their state, Esc closes only while browsing.
class TfrmCadFunc : public TfrmModelo {
    Q_OBJECT
public:
    explicit TfrmCadFunc(QWidget* parent = nullptr);

    // The list: employees of the current branch whose name holds the search text, of the chosen
    // "Tipo:", by name.
    void pesquisar();

protected:
    bool screenKeyPress(QKeyEvent* event) override;

private:
    void buildDetalhes(QWidget* page);
    void buildListagem(QWidget* page);
    void abrirFuncionario(const QVariant& codfunc);
    void listaEscolhida();
    void mostraVeiculo();
    void calculaIdade();

    void btnNovoClick();
    void btnAlterarClick();
    void btnSalvarClick();
    void btnCancelarClick();
    void btnExcluirClick();

    // The checks every save of an employee passes, whatever started it.
    bool conferirFuncionario();
    // The CPF's check digits and that no other employee has it; false after the message.
    bool cpfConfere();

    Dataset* qryFunc;  // the employee on "Detalhes"
    Dataset* qryBusca;  // the list
    Dataset* qryVeiculos;  // the "VEÍCULO" drop-down, with "<< NENHUM >>"
    Dataset* qryComissao;  // the commission percentages offered

    QTabWidget* PageControl1;
    QWidget* tabDetalhes;
    QWidget* tabListagem;
    QPushButton* btnNovo;
    QPushButton* btnAlterar;
    QPushButton* btnExcluir;
    QPushButton* btnCancelar;
    QPushButton* btnSalvar;
    QPushButton* btnSair;
    ButtonStateBinding* estados;

    DbEdit* edtnome;
    DbEdit* edtcpf;
    DbLookupCombo* cbxVeiculo;
    QLabel* lblIdade;
    QLabel* lblPlaca;
    QLabel* lblDescricao;
    QLabel* lblVencimentoDoc;
    QLabel* lblVencimentoSeguro;

    QLineEdit* edtPesquisa;
    DbRadioGroup* rgTipo;
    DataGrid* grdListagem;
};
