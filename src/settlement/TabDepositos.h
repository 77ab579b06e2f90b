#pragma once

#include "settlement/SettlementTrip.h"

class DataGrid;
class Dataset;
class DbDateEdit;
class DbLookupCombo;
class DbRadioGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "Depositos": what the trip's team handed in (bank deposits and cash handed over, in money or by
// cheque) as receivables of the trip without a customer, and the trip's balance: collections,
// expenses, deposits and what must still be in hand, added up in fixed point.
class TabDepositos : public SettlementTab {
    Q_OBJECT
public:
    explicit TabDepositos(SettlementContext& context, QWidget* parent = nullptr);

    void abrir() override;
    // Recomputes the four balance labels from the database.
    void calcularSaldo();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void chequeMarcado(bool on);
    void inserir();
    void retirar();
    void informarQuitacao();
    void abrirEntradas();

    Dataset* qryBancoDeposito;
    Dataset* qryAchaBanco;
    Dataset* qryEntradas;
    QLineEdit* edtValorEntrada;
    DbDateEdit* dtENtrada;
    DbDateEdit* dtPrestacao;
    DbRadioGroup* rgTipo;
    DbLookupCombo* DBLookupComboBox5;
    QCheckBox* CheckBox1;
    QLineEdit* edtNumeroCheque;
    DbLookupCombo* DBLookupComboBox1;
    QLineEdit* edtTitularEntrada;
    DbDateEdit* dtvencimento;
    QLineEdit* edtdocumentoentrada;
    QLineEdit* edtObservacao;
    QPushButton* btnInserirEntrada;
    QPushButton* AdvGlowButton1;
    QLabel* lblTotalCobranca;
    QLabel* lblTotalDespesa;
    QLabel* lblTotalDeposito;
    QLabel* lblTotalMaos;
    DataGrid* DBGrid5;
};
