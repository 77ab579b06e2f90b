#pragma once

#include "settlement/CollectionCard.h"
#include "ui/RecordForm.h"

#include <QSet>
#include <QtGlobal>
#include <optional>

class Dataset;
class DataGrid;
class DbDateEdit;
class DbRadioGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "Prestação de Contas": the settlement of one collection card. For each product of the pad the
// user types how many pieces the customer sold, the rest counting as returned; products taken in
// exchange are added to the pad; the customer's commission comes from the commission bands; what
// the customer pays now is a paid receivable and what is still missing an open one, due a month
// later. The screen is left only when the pad's receivables add up to the amount due, or, when
// there are none, with a reason.
class TfrmPrestacaoDeContas : public TfrmModelo {
    Q_OBJECT
public:
    TfrmPrestacaoDeContas(const CollectionCard& card, QWidget* parent = nullptr);

    // Opens the card's settlement modally; returns when the user leaves it. Every return is a
    // close of the screen, after which the settlement's balance is to be recomputed; when the
    // opener belongs to the settlement screen, its padSettled() is signalled if anything was
    // written.
    static void abreFicha(QWidget* opener, const CollectionCard& card);

    // The pad's value sold, the customer's commission on it and the amount due, in cents.
    qint64 ValorVendidoFicha = 0;
    qint64 ComissaoClienteFicha = 0;
    qint64 TotalReceberFicha = 0;

    // True once this screen wrote anything (lines, exchanges, receivables).
    bool alterou() const { return alterou_; }

protected:
    bool screenKeyPress(QKeyEvent* event) override;

private:
    void criaCabecalho();
    void criaTela();
    void abreConsultas();
    void atualizaLista(int keepCodblocoitens = 0);
    void atualizaResultado();
    void atualizaTotais();
    bool atualizaRecebimentos();

    void gravaQtVendido(int row, const QString& typed);
    void enterNaLista(int row);
    std::optional<qint64> calculaRepasse(bool reportErrors);
    void btnInserirEntradaClick();
    void excluirLancamento();

    void adicionarItem();
    void buscaProduto();
    bool achaProduto(const QString& code);
    void btnOkClick();
    void btnFecharClick();
    void excluirItem();
    void avisaExcesso(qint64 excesso);

    void btnSairClick();
    void motivoOk();

    CollectionCard card_;
    bool alterou_ = false;
    bool totaisOk_ = false;
    bool buscando_ = false;
    QString produtoAchado_;       // the code the exchange panel last found
    QSet<int> trocasAdicionadas_;  // exchange lines added while the screen is open

    Dataset* qryLista;
    Dataset* qryResultado;
    Dataset* qryListaContasReceber;
    Dataset* qryProduto;

    QLabel* lblCliente;
    QLabel* lblFicha;
    QPushButton* btnSair;
    DataGrid* DBGrid2;
    QLabel* lblQtVendido;
    QLabel* lblVlVendido;
    QLabel* lblQtDevolvido;
    QLabel* lblVlDevolvido;
    QLabel* lblReceber;
    QLabel* lblComissaoCliente;
    QLabel* lblTotal;
    DbDateEdit* dt1;
    QLineEdit* edtValor;
    QLineEdit* edtRepasse;
    QPushButton* btnInserirEntrada;
    DataGrid* DBGrid1;

    QGroupBox* TorcaItens;
    QLineEdit* edtProduto;
    QLabel* lblProduto;
    QLineEdit* edtquant;
    QLineEdit* edtPreco;
    QPushButton* btnOk;
    QPushButton* btnFechar;

    QGroupBox* pMotivo;
    DbRadioGroup* rgMotivo;
    QPushButton* btnOkMotivo;
    QPushButton* btnFecharMotivo;
};
