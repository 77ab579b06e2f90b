#pragma once

// Two desks settling one returned trip at once. This desk works through the settlement screen on
// the shared connection; the other desk works on its own connection (the same server, or another
// node of a cluster), linking pads or making the trip's pads again while this desk's list still
// shows what it read before. Whatever the order, a pad ends linked to one customer, or deleted,
// never both, and the desk whose act came second is told and sees the pad as it is now.

#include "db/Database.h"
#include "support/ScriptedMessages.h"

// Each runs on a fresh trip of its own (chief, seller, route, two customers, pads with lines).
// Desk B's list was read before desk A linked the pad: B's link, unlink and deletion are refused
// with a message, and the pad and its lines stay A's.
void expectActsOnAPadLinkedElsewhereRefused(const ConnectionParams& other, ScriptedMessages& messages);
// Desk A links a pad (its transaction still open for a moment) while desk B links it to another
// customer: one customer only, on the pad and on its lines.
void expectTwoLinksAtOnceKeepOne(const ConnectionParams& other, ScriptedMessages& messages);
// Desk A links a pad while this desk makes the trip's pads again: either the run is refused and
// the pad stays linked, or the run replaced the pads and the link was refused.
void expectRegenerationAndLinkNeverBoth(const ConnectionParams& other, ScriptedMessages& messages);
