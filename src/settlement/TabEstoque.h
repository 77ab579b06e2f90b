#pragma once

#include "settlement/SettlementTrip.h"

#include <QStringList>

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

    // Per product of the trip's collected pads, with its description and quantities; takes the
    // trip's code as :codlote.
    static const QStringList kEstoque;

private:
    void filtrar(const QString& text);

    Dataset* qryEstoqueViagem;
    DataGrid* DBGrid6;
    QLineEdit* edtBusca;
};
