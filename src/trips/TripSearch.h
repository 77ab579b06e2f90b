#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// The trip search shared by the trip screen's list and the trip search dialog: the trips not yet
// concluded whose departure (or arrival) falls in the period and whose chosen column contains
// the text.
namespace TripSearch {

// The choices of "Filtrar por:", in their order.
enum Filter { Viagem, Representate, Veiculo, Rota, DtSaida, DtChegada };
QStringList filterCaptions();

// The statement for a choice, the typed text and the period (both days included); the dialog
// appends its own ordering.
QString sql(int filter, const QString& typed, const QDate& first, const QDate& last);

}  // namespace TripSearch
