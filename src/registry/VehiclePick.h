#pragma once

#include <QString>

class Dataset;

// A vehicle taken by a trip: what the trip copies from it.
struct TripVehicle {
    int codveiculo = 0;
    QString placa;
    double kilometragem = 0;  // the trip's starting mileage
};

// Where the vehicles are: a vehicle a trip takes is "Em Viajem"; the one the trip gave up goes
// back to "Na Empresa". The vehicle search and the trip screen's plate edit both go through here.
namespace VehiclePick {

// The vehicle last taken by a trip in this run of the program, 0 before any. The trip screen
// sets it when it opens a trip, so changing that trip's vehicle gives the old one back.
int lastTaken();
void setLastTaken(int codveiculo);

// The trip takes the vehicle: the last taken one, when it is another, returns to the company,
// this one is marked travelling, and it becomes the last taken. Both changes are written together
// or not at all; false (and the database's message shown) when the server refused.
bool take(int codveiculo);

// The vehicle of a row of cadveiculo.
TripVehicle fromRow(const Dataset& row);

}  // namespace VehiclePick
