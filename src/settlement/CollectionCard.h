#pragma once

#include <QString>

// A collection card of the trip being settled: the pad placed with a customer on an earlier visit
// that this trip collects (a row of the settlement's card list).
struct CollectionCard {
    int codbloco = 0;
    int codcli = 0;
    int codrepresentante = 0;
    int codlote = 0;
    int numficha = 0;
    QString cliente;
};
