#pragma once

#include "settlement/SettlementTrip.h"

#include <QHash>

class DataGrid;
class Dataset;
class QLabel;
class QPushButton;

// "Comissões": one row per seller and per chief of the trip's pads with the average commission
// and its sum; the pads of the one chosen and their totals below. Sums and averages come from the
// database in exact decimals.
class TabComissoes : public SettlementTab {
    Q_OBJECT
public:
    explicit TabComissoes(SettlementContext& context, QWidget* parent = nullptr);

    void abrir() override;

private:
    void vendedorEscolhido();

    Dataset* qryComissaoSintetico;
    Dataset* qryComissaoDetalhado;
    Dataset* qryTotais;
    DataGrid* DBGrid3;
    DataGrid* DBGrid4;
    QLabel* lblInformacaoDetalhada;
    QHash<QString, QLabel*> totais_;  // by the field each shows
    QPushButton* btnImprimir;
};
