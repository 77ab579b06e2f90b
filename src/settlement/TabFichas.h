#pragma once

#include "settlement/CollectionCard.h"
#include "settlement/SettlementTrip.h"

#include <functional>

class DataGrid;
class Dataset;
class DbRadioGroup;
class QLineEdit;

// "Fichas de Cobrança": the collection cards the trip carried, narrowed by customer, person in
// charge or pad; from a card the user opens the settlement of that customer's pad.
class TabFichas : public SettlementTab {
    Q_OBJECT
public:
    explicit TabFichas(SettlementContext& context, QWidget* parent = nullptr);

    void abrir() override;
    QList<QWidget*> takesEnter() const override;

    // Opens a card's settlement and returns when the user leaves it (the card settlement screen;
    // tests put their own here).
    std::function<void(QWidget* opener, const CollectionCard& card)> abreFicha;

private:
    void carregar();
    void abrirFicha();

    Dataset* qryRepasse;
    QLineEdit* edtBuscaCliente;
    DbRadioGroup* rgFiltroCliente;
    DataGrid* DBGrid7;
};
