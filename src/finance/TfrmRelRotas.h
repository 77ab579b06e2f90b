#pragma once

#include "finance/RelVendas.h"

class QAction;

// "Relação de Vendas por Rota": the period's sales per route, the search text looking at the
// route's description or at the seller ("Filtro"). The grid's context menu prints the selected
// route in detail.
class TfrmRelRotas : public VendasPorRotaForm {
    Q_OBJECT
public:
    explicit TfrmRelRotas(QWidget* parent = nullptr);

    void ImpressaoDetalhadaClick();

protected:
    QString condicaoPesquisa(const QString& padrao) const override;

private:
    DbRadioGroup* rgFiltro;
    QAction* actImpressaoDetalhada;
};
