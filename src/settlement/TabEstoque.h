#pragma once

#include "settlement/SettlementTrip.h"

class DataGrid;
class Dataset;
class QLineEdit;

// "Estoque": per product, in the sections' order, the pieces carried, sold, returned, exchanged
// and damaged on the pads the trip collected; the list narrows to the products whose description
// holds the text typed.
class TabEstoque : public SettlementTab {
    Q_OBJECT
public:
    explicit TabEstoque(SettlementContext& context, QWidget* parent = nullptr);

    void abrir() override;

private:
    void filtrar(const QString& text);

    Dataset* qryEstoqueViagem;
    DataGrid* DBGrid6;
    QLineEdit* edtBusca;
};
