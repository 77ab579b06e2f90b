#pragma once

// The trip screen's writes that touch more than one row: each runs in one transaction, and a
// failure rolls everything back and shows the database's message once.
#include <QString>
#include <QStringList>
#include <functional>

namespace TripWrites {

// Runs work that writes through datasets and reports their failures as text, in one transaction
// run once (a dataset's post cannot be repeated after a rollback): committed when it returns true,
// rolled back when it returns false or the commit fails. The work shows its own refusals; a failure
// it reports through *error is shown once. Work made of plain statements uses Db::transact.
bool together(const std::function<bool(QString* error)>& work);

// Deletes the trip, with its pads when withPads (their product lines and the trip's sellers
// stay), and gives its vehicle back to the company when no other trip on the road holds it.
bool deleteTrip(int codlote, int codveiculo, bool withPads);

// A trip the user gave up editing had taken another vehicle than its own: that one goes back to
// the company (unless another trip on the road holds it) and the trip's own is travelling again.
bool restoreVehicle(int codlote, int picked, int own);

}  // namespace TripWrites
