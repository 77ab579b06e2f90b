#pragma once

#include "ui/RecordForm.h"

#include <functional>

class DataGrid;
class Dataset;
class QPushButton;

// "Vendedores da Viagem": the sellers of one trip beside the employees that may still join it
// (active, not on the trip, not its chief). Every change is written at once; the trip screen is
// told after each, so its list of sellers follows.
class TfrmVendedorViagem : public TfrmModelo {
    Q_OBJECT
public:
    // codlote: the trip; codchefe: its chief as the trip screen holds him now (he may not be
    // saved yet), never offered as a seller.
    TfrmVendedorViagem(int codlote, int codchefe, std::function<void()> sellersChanged, QWidget* parent = nullptr);

    Dataset* vendedoresViagem() const { return qryVendedoresViagem; }
    Dataset* disponiveis() const { return qryDisponiveis; }

private:
    void abrirListas();
    void btnAdicionarClick();
    void btnRetirarClick();

    int codlote_;
    int codchefe_;
    std::function<void()> sellersChanged_;

    Dataset* qryVendedoresViagem;
    Dataset* qryDisponiveis;
    DataGrid* grdVendedoresViagem;
    DataGrid* grdDisponiveis;
    QPushButton* btnAdicionar;
    QPushButton* btnRetirar;
    QPushButton* btnSair;
};
