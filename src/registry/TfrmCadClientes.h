#pragma once

#include "ui/ButtonStates.h"
#include "ui/RecordForm.h"

#include <QPointer>

class DataGrid;
class Dataset;
class DbEdit;
class DbLookupCombo;
class DbRadioGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

// "Cadastro de Clientes": the customers of the current branch. "Listagem" finds them (eight
// filters, by city and by seller), "Detalhes" and "Dados Pessoais" show and edit the opened one,
// "Análise de Crédito" lists its receivables. The buttons are set explicitly by the commands;
// F1 to F5 and Esc act only while their button is enabled. From the list, "Lançar Pagamentos"
// receives payments on the customer's kits.
class TfrmCadClientes : public TfrmModelo {
    Q_OBJECT
public:
    // The list's filters, in the order of "Filtros".
    enum Filtro { Cliente, CPF, RG, CodInterno, IE, Fantasia, Telefone, Endereco };

    explicit TfrmCadClientes(QWidget* parent = nullptr);
    ~TfrmCadClientes() override;

    // The customer row on "Detalhes", where a municipality picked in the dialog is written.
    Dataset* customerRow() const { return tblClientes; }
    // The list of the search: the statement for the filter, text, city and seller chosen now.
    QStringList searchStatement() const;
    void pesquisar();
    // Opens the list's current customer on "Detalhes".
    void abrirCliente();

protected:
    bool screenKeyPress(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildDetalhes(QWidget* page);
    void buildDadosPessoais(QWidget* page);
    void buildAnaliseCredito(QWidget* page);
    void buildListagem(QWidget* page);

    void btnNovoClick();
    void btnAlterarClick();
    void btnSalvarClick();
    void btnCancelarClick();
    void btnExcluirClick();
    void btnSairClick();
    void lancarPagamentos();

    void setEditing(bool editing);
    void carregaVendedores();
    void carregaReceber(const QVariant& codcli);
    void cidadeMarcada(bool on);
    void vendedorMarcado(bool on);

    // Checks on leaving a field; each returns whether the user may go on.
    bool codigoInternoLivre();
    bool municipioDigitado();
    bool cpfConfere();
    bool calculaIdade();
    // The internal code is another customer's: the message, the list on that customer.
    void mostraCodigoEmUso(const QString& code);

    RecordButtons botoes;
    QPushButton* btnNovo;
    QPushButton* btnAlterar;
    QPushButton* btnSalvar;
    QPushButton* btnCancelar;
    QPushButton* btnExcluir;
    QPushButton* btnSair;

    QTabWidget* PageControl1;
    QWidget* tabDetalhes;
    QWidget* tabDadosPessoais;
    QWidget* tabAnaliseCredito;
    QWidget* tabListagem;
    QTabWidget* PageControl2;
    QWidget* tabReceberAberto;
    QWidget* tabReceberQuitadas;

    Dataset* tblClientes;        // the opened customer, one row
    Dataset* qryPesquisa;        // the list
    Dataset* qryCidades;         // "Filtrar por Cidade"
    Dataset* qryFiltroVendedor;  // "Filtrar por Vendedor"
    Dataset* qryVendedor1;       // "Vendedor 01:"
    Dataset* qryVendedor2;       // "Vendedor 02:"
    Dataset* qryReceberAberto;
    Dataset* qryReceberQuitadas;

    DbEdit* edtcodintcli;
    DbEdit* edtcodmunicipio;
    DbEdit* edtcpf;
    DbEdit* edtdtnascimento;
    DbLookupCombo* cbVendedor1;
    DbLookupCombo* cbVendedor2;
    QLabel* lblIdade;

    DbRadioGroup* rgFiltros;
    QLineEdit* edtPesquisa;
    QCheckBox* chkCidade;
    DbLookupCombo* cbCidade;
    QCheckBox* chkVendedor;
    DbLookupCombo* cbVendedorFiltro;
    QLabel* lblQuantidade;
    DataGrid* grdClientes;
};

// The customer registry while it is open (set at creation, cleared by "Sair [ESC]" and when it
// closes): the municipality dialog writes its pick there.
extern QPointer<TfrmCadClientes> frmCadClientes;
