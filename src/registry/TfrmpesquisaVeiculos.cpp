/*
 * A vehicle search on SearchDialog that matches the typed text against both descricao and placa.
 * Picking a row first marks that vehicle as taken through VehiclePick::take. The opener's callback
 * receives the vehicle only when that write succeeded.
 */
#include "registry/TfrmpesquisaVeiculos.h"

#include "db/Dataset.h"
#include "db/SqlHelpers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

TfrmpesquisaVeiculos::TfrmpesquisaVeiculos(QWidget* parent)
    : SearchDialog(parent)
{
    setObjectName(QStringLiteral("frmpesquisaVeiculos"));
    setWindowTitle(QStringLiteral("Pesquisa de Veiculos"));
    auto* caption = new QLabel(QStringLiteral("DESCRIÇÃO DO VEÍCULO OU PLACA"), Panel1);
    caption->setBuddy(Edit1);
    barLayout()->insertWidget(0, caption);

    setColumns({
        {QStringLiteral("CÓDIGO"), QStringLiteral("codveiculo"), {}, 70},
        {QStringLiteral("DESCRIÇÃO"), QStringLiteral("descricao"), {}, 300},
        {QStringLiteral("PLACA"), QStringLiteral("placa"), {}, 100},
    });
    setQuery([](const QString& typed) {
        // The same pattern is applied to both columns, so a part of either the description or the
        // plate finds the row.
        const QString pattern = sqlLike(typed);
        return QStringList {
            "select * from cadveiculo where  (descricao like " + pattern + " or placa like " + pattern + ")"};
    });
    setPick([this](const Dataset& row) {
        const TripVehicle vehicle = VehiclePick::fromRow(row);
        // If take fails, the callback is not called; it is also skipped when none was set.
        if (VehiclePick::take(vehicle.codveiculo) && handOver_)
            handOver_(vehicle);
    });
    setInitialSearch({}, true);
}

void TfrmpesquisaVeiculos::onVehiclePicked(std::function<void(const TripVehicle&)> handOver)
{
    handOver_ = std::move(handOver);
}
