#pragma once

// The trip screen's writes that touch more than one row: each runs in one transaction, and a
// failure rolls everything back and shows the database's message once.
namespace TripWrites {

// Deletes the trip, with its pads when withPads (their product lines and the trip's sellers
// stay), and gives its vehicle back to the company when no other trip on the road holds it.
bool deleteTrip(int codlote, int codveiculo, bool withPads);

// A trip the user gave up editing had taken another vehicle than its own: that one goes back to
// the company (unless another trip on the road holds it) and the trip's own is travelling again.
bool restoreVehicle(int codlote, int picked, int own);

}  // namespace TripWrites
