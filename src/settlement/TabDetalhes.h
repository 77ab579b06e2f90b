#pragma once

#include "settlement/SettlementTrip.h"

#include <QList>

class DataGrid;
class Dataset;

// "Detalhes": five read-only summaries of the trip (expenses by account, deposits by date, what
// each customer still owes, items sold, items returned), read again whenever the tab is shown.
class TabDetalhes : public SettlementTab {
    Q_OBJECT
public:
    explicit TabDetalhes(SettlementContext& context, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QList<Dataset*> listas_;
};
