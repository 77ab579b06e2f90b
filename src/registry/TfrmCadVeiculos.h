#pragma once

#include "ui/ButtonStates.h"
#include "ui/RecordForm.h"

class DataGrid;
class Dataset;
class DbDateEdit;
class DbEdit;
class DbLookupCombo;
class DbRadioGroup;
class QLineEdit;
class QPushButton;
class QTabWidget;

// "Cadastro de Veículos": the vehicles of the current branch. "Detalhes" edits one vehicle,
// "Listagem" finds them by description, plate or representative. Each command sets the buttons
// itself (habilitabotoes / desabilitabotoes); F1 to F5 and Esc act only while their button is
// enabled.
class TfrmCadVeiculos : public TfrmModelo {
    Q_OBJECT
public:
    explicit TfrmCadVeiculos(QWidget* parent = nullptr);

    // The list, by the "Pesquisar por:" choice, of the current branch.
    void pesquisar();

private:
    void buildDetalhes(QWidget* page);
    void buildListagem(QWidget* page);
    void listaEscolhida();
    void editando(bool on);

    void btnNovoClick();
    void btnAlterarClick();
    void btnSalvarClick();
    void btnCancelarClick();
    void btnExcluirClick();

    // The checks a vehicle passes before it is written; false after the message.
    bool conferirVeiculo();
    // The owner's CPF on leaving its field: "Salvar" only with a valid one.
    void cpfProprietarioSaiu();
    void diaDoSeguroEscolhido();

    Dataset* qryVeiculo;  // the vehicle on "Detalhes"
    Dataset* qryLista;  // the list
    Dataset* qryFuncionarios;  // "Representante:", every branch

    QTabWidget* PageControl1;
    QWidget* tabDetalhes;
    QWidget* tabListagem;
    QPushButton* btnNovo;
    QPushButton* btnAlterar;
    QPushButton* btnSalvar;
    QPushButton* btnCancelar;
    QPushButton* btnExcluir;
    QPushButton* btnSair;
    RecordButtons botoes;

    DbEdit* edtplaca;
    DbEdit* edtcpfproprietario;
    DbDateEdit* edtdtseguroinicio;
    DbDateEdit* edtdtsegurofim;
    DbLookupCombo* cbxRepresentante;

    QLineEdit* edtPesquisa;
    DbRadioGroup* rgPesquisar;
    DataGrid* grdListagem;
};
