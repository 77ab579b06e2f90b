#pragma once

#include "ui/ButtonStates.h"
#include "ui/RecordForm.h"

#include <QHash>
#include <QString>

class DataGrid;
class Dataset;
class DbLookupCombo;
class DbRadioGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

// "Cadastro de Fornecedores": the suppliers of the current branch. "Dados" and "Extras" edit one
// supplier, "Lançamentos" shows its payables in the branch with their totals and prints the credit
// analysis, "Listagem" finds suppliers by the beginning of a name or number. Each command sets the
// buttons itself (habilitabotoes / desabilitabotoes); F1 to F5 and Esc act only while their
// button is enabled.
class TfrmCadFornecedor : public TfrmModelo {
    Q_OBJECT
public:
    explicit TfrmCadFornecedor(QWidget* parent = nullptr);

    // The list for the edit's text and the "Filtro:" option as they are now.
    void pesquisar();
    // Shows the supplier on the record pages and its payables on "Lançamentos".
    void mostraFornecedor(int codfornec);

private:
    void buildDados(QWidget* page);
    void buildExtras(QWidget* page);
    void buildLancamentos(QWidget* page);
    void buildListagem(QWidget* page);

    void editando(bool on);
    void lerFornecedor(int codfornec);
    void abreLancamentos(int codfornec);
    void fechaLancamentos();
    int codigoDaLista() const;  // 0 when the list has no current row

    void listaEscolhida();
    void btnNovoClick();
    void btnAlterarClick();
    void btnSalvarClick();
    void btnCancelarClick();
    void btnExcluirClick();
    void btnImprimirAnaliseClick();

    Dataset* tblFornecedor;   // the supplier on the record pages
    Dataset* qryPesquisa;     // the list
    Dataset* qryLogradouro;   // "Tp. Logradouro:"
    QHash<QString, Dataset*> lancamentos;  // payables views and totals, by name
    int fornecedorLancamentos = 0;          // whose payables are shown, 0 for none
    QString nomeLancamentos;

    QTabWidget* pgcFornecedor;
    QWidget* tsDados;
    QWidget* tsExtras;
    QWidget* tsLancamentos;
    QWidget* tsListagem;
    QTabWidget* pgcLancamentos;
    QWidget* tsEmAberto;
    QWidget* tsQuitado;

    RecordButtons botoes;
    QPushButton* btnImprimirAnalise;
    DbLookupCombo* cbxTipoLogradouro;

    QLineEdit* edtPesquisa;
    DbRadioGroup* rgFiltro;
    QLabel* lblQuantidade;
    DataGrid* grdListagem;
};
