#pragma once

#include "finance/RelVendas.h"

// "Vendas por Vendedor": the period's sales per route of the sellers whose name or nickname
// holds the search text.
class TfrmVendaRepresentante : public VendasPorRotaForm {
    Q_OBJECT
public:
    explicit TfrmVendaRepresentante(QWidget* parent = nullptr);

protected:
    QString condicaoPesquisa(const QString& padrao) const override;
};
