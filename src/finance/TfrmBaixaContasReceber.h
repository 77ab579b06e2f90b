#pragma once

#include "ui/RecordForm.h"

#include <QDate>

class DataGrid;
class Dataset;
class QAction;
class QDateEdit;
class QLineEdit;
class QPushButton;

// "Relação de Contas a Receber": the open receivables due in a period, with the customer, the
// trip and pad they come from, the seller and the seller's chief. The customer's name narrows the
// list locally and stays in force when the period changes. The list's context menu changes the
// due date of a receivable or settles it.
class TfrmBaixaContasReceber : public TfrmModelo {
    Q_OBJECT
public:
    explicit TfrmBaixaContasReceber(QWidget* parent = nullptr);

    Dataset* lista() const { return qryLista; }

    // Reads the period's open receivables again; the name filter stays.
    void carregaLista();
    void edtBuscaChange();
    // The context menu's acts on the current row.
    void MudarVencimentoClick();
    void BaixarComFuncionarioClick();

private:
    QLineEdit* edtBusca;
    QDateEdit* dt1;
    QDateEdit* dt2;
    QPushButton* btnSair;
    DataGrid* grdLista;
    QAction* actMudarVencimento;
    QAction* actBaixarComFuncionario;
    Dataset* qryLista;
};
