#pragma once

#include "settlement/SettlementTrip.h"

class DataGrid;
class Dataset;
class DbDateEdit;
class DbLookupCombo;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// "Despesas": what the trip cost. Each expense is one payable, born paid, and one trip expense
// pointing at it, written together; the list shows one line per date and description.
class TabDespesas : public SettlementTab {
    Q_OBJECT
public:
    explicit TabDespesas(SettlementContext& context, QWidget* parent = nullptr);

    void abrir() override;

    // Account of the expense being entered and the seller it is charged to, as text. The seller
    // typed for "Outros" stays for the expenses after it.
    QString ContaDespesaEscolhida;
    QString VendedorDespesa;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void iniciar(const char* parametro);
    void iniciarOutros();
    void limparEntrada();
    void entrando(bool on);
    void salvar();
    void excluir();
    void recarregar();

    Dataset* qryContaGerencial;
    Dataset* qryConta;
    Dataset* qryListaConta;
    Dataset* qryDespesas;
    Dataset* qryDespesaTotal;
    QLabel* DBText3;
    QLineEdit* edtHistorico;
    DbDateEdit* dtDespesa;
    QLineEdit* edtSubTotal;
    QLabel* Label10;
    DbLookupCombo* DBLookupComboBox2;
    QList<QPushButton*> tipos_;
    QPushButton* btnSalvarDespesa;
    QPushButton* btnCancelarDespesa;
    QPushButton* btnImprimir;
    QWidget* Panel3;
    DataGrid* DBGrid2;
};
