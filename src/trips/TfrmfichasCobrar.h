#pragma once

#include "ui/RecordForm.h"

#include <functional>

class DataGrid;
class Dataset;
class DbDateEdit;
class QComboBox;
class QLineEdit;
class QPushButton;

// "Fichas a Cobrar / Repasse": pads of any trip that went to a customer; a double click makes the
// chosen pad a collection card of the trip being edited (the same pad may be added again).
class TfrmfichasCobrar : public TfrmModelo {
    Q_OBJECT
public:
    // The trip being edited and its route; closed tells the trip screen to re-read its cards.
    TfrmfichasCobrar(int codlote, int codrota, std::function<void()> closed, QWidget* parent = nullptr);

    Dataset* blocos() const { return qryBlocos; }
    void pesquisar();

private:
    // "Sair [ESC]": the trip screen re-reads its cards, then the screen closes.
    void sair();
    void adicionarFicha();
    // True when the chosen pad is in no open card yet, or the user agrees to collect it again.
    bool confirmaNovaCobranca();

    int codlote_;
    int codrota_;
    std::function<void()> closed_;

    Dataset* qryBlocos;
    QLineEdit* edtPesquisa;
    QComboBox* cbxFiltrar;
    DbDateEdit* edtDataIni;
    DbDateEdit* edtDataFim;
    DataGrid* grdBlocos;
    QPushButton* btnSair;
};
