#pragma once

#include "ui/RecordForm.h"

class DataGrid;
class Dataset;
class DbDateEdit;
class DbLookupCombo;
class QPushButton;

// "Prestação de Contas da Viagem" (selection): the trips that left in a period, of one chief or
// of all, and the settlement of the one picked. The trip picked is handed to the settlement
// screen when it opens and stays its trip until it closes.
class TfrmPrestaContaBloco : public TfrmModelo {
    Q_OBJECT
public:
    explicit TfrmPrestaContaBloco(QWidget* parent = nullptr);

    // Re-reads the trips of the period and chief chosen.
    void pesquisar();
    // Opens the settlement of the trip of the list's current row.
    void abrirPrestacao();

protected:
    bool screenKeyPress(QKeyEvent* event) override;

private:
    Dataset* qryListaRep;
    Dataset* qryListaViagem;
    DbLookupCombo* DBLookupComboBox1;
    DbDateEdit* dt1;
    DbDateEdit* dt2;
    QPushButton* btnPesquisar;
    QPushButton* btnSair;
    DataGrid* DBGrid1;
};
