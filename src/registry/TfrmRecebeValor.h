#pragma once

#include "registry/KitPayments.h"

#include <QDialog>
#include <QPointer>

class DataGrid;
class Dataset;
class DbDateEdit;
class DbLookupCombo;
class DbRadioGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "Lança Pagamentos": payments received on one kit of a customer, in hand, by boleto or deposit,
// or by cheque; each lowers what the kit still owes, and cancelling one ("Excluir Lançamento" on
// the list) raises it again. A plain window: Enter moves nothing and presses nothing.
class TfrmRecebeValor : public QDialog {
    Q_OBJECT
public:
    // For the current kit of the kit list, which is read again after each payment.
    explicit TfrmRecebeValor(Dataset* kits, QWidget* parent = nullptr);

    void btnInserirClick();
    void excluirLancamento();

private:
    void chequeMarcado(bool on);
    // The kit's balance, the payments and the three totals, as the database holds them now.
    void atualiza();

    QPointer<Dataset> kits_;
    KitPayments::Kit kit_;

    Dataset* qryPagamentos;
    Dataset* qryBancos;

    QLabel* lblTotalReceber;
    QLabel* lblTotalRecebido;
    QLabel* lblTotalRepasse;
    QLabel* lblCliente;
    QLabel* lblValorRepasse;
    DbRadioGroup* rgTipo;
    QLineEdit* edtValor;
    DbDateEdit* edtData;
    QLineEdit* edtDocumento;
    QLineEdit* edtObs;
    QCheckBox* chkCheque;
    QLineEdit* edtNumCheque;
    DbLookupCombo* cbBanco;
    QLineEdit* edtTitular;
    DbDateEdit* edtVencimento;
    QPushButton* btnInserir;
    DataGrid* grdPagamentos;
};
