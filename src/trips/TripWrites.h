#pragma once

// The trip screen's writes that touch more than one row: each runs in one transaction, and a
// failure rolls everything back and shows the database's message once.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace TripWrites {

// Runs work that writes through datasets and reports their failures as text, in one transaction
// run once (a dataset's post cannot be repeated after a rollback): committed when it returns true,
// rolled back when it returns false or the commit fails. The work shows its own refusals; a failure
// it reports through *error is shown once. Work made of plain statements uses Db::transact.
bool together(const std::function<bool(QString* error)>& work);

// A vehicle the trip screen changed while editing a trip, to be put back as it was: its state is
// set to `before` only while it still holds `now` (what the screen left it in), so a change
// another copy of the program made meanwhile is kept.
struct VehicleState {
    int codveiculo = 0;
    QString now;
    QString before;
};

enum class DeleteOutcome {
    Deleted,
    Linked,  // pads of the trip are linked to customers or have payments: nothing was deleted
    Failed,  // the database refused: nothing was deleted, its message was shown
};

// The message for a trip that cannot go because `pads` of its pads are linked or paid.
QString linkedPadsMessage(int pads);

// Deletes the trip, with its pads when withPads (their product lines and the trip's sellers
// stay), and gives its vehicle back to the company when no other trip on the road holds it. The
// trip's pads are locked first: a trip whose pads are linked to customers or have payments is not
// deleted (*linked tells how many), also when another desk linked one a moment ago.
DeleteOutcome deleteTrip(int codlote, int codveiculo, bool withPads, int* linked = nullptr);

// Removes a trip made by "Novo" and given up: the trip, its sellers, the collection cards added to
// it and any pads made for it meanwhile with their lines, and puts back the vehicles it changed.
// Refused like deleteTrip when one of its pads is linked or paid.
DeleteOutcome discardNewTrip(int codlote, const QList<VehicleState>& vehicles, int* linked = nullptr);

// A trip the user gave up editing had taken other vehicles than its own: each goes back to the
// state it had when the editing began, and the trip's own is the last one taken again.
bool restoreVehicles(const QList<VehicleState>& vehicles, int own);

}  // namespace TripWrites
