#pragma once

#include "registry/VehiclePick.h"
#include "ui/SearchDialog.h"

#include <functional>

// "Pesquisa de Veiculos": finds a vehicle of any branch by part of its description or plate.
// Picking one takes it for the trip (VehiclePick::take) and then hands it to the opener.
class TfrmpesquisaVeiculos : public SearchDialog {
    Q_OBJECT
public:
    explicit TfrmpesquisaVeiculos(QWidget* parent = nullptr);

    // What the opener does with the vehicle taken (the trip screen fills its mileage, plate and
    // vehicle code); the dialog closes afterwards. Not called when the vehicle could not be taken.
    void onVehiclePicked(std::function<void(const TripVehicle&)> handOver);

private:
    std::function<void(const TripVehicle&)> handOver_;
};
