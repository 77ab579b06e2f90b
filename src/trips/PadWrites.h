#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <functional>

// The writes that make pads: a run of block entry (every kit of its list, N pads each, numbered
// 1..N, each with a copy of the kit's lines) and one loose pad added to a trip being settled.
//
// A run is one transaction: the pads it replaces go, the new pads and lines are written with
// multi-row inserts, and a failure anywhere leaves the trip exactly as it was. Pad keys are read
// back as the database assigned them; on a cluster they step by more than one.
namespace PadWrites {

// One row of block entry's generation list.
struct KitRow {
    QString codigo;     // the kit code as typed
    QString descricao;  // the kit's description when it was listed
    int quantidade = 0; // pads to make
};

struct Run {
    QString codlote;  // the trip code as typed
    QDate saida;
    QDate previsao;
    QList<KitRow> rows;
};

enum class Outcome {
    Done,
    Linked,  // a pad the run would replace is linked to a customer: nothing was written
    Failed,  // the database refused: nothing was written, its message was shown
};

// Called after each batch of pads written: pads made so far and pads the run makes.
using Progress = std::function<void(int made, int total)>;

// The kit codes of the list as SQL takes them ("3,7"), each once; "" when the list is empty.
QString kitCodes(const QList<KitRow>& rows);

// Makes the pads of the run. Before writing, every pad of the trip for a kit of the list is
// removed with its lines (pads of other kits stay); a linked one refuses the whole run.
Outcome generate(const Run& run, const Progress& progress = {});

// Adds one pad of the kit to the trip, numbered after the kit's last pad in the trip and with
// that pad's dates; the first pad of a kit in the trip is number 1 and takes today and the trip's
// planned arrival. False when the database refused (message shown) or the kit is gone.
bool addLoosePad(int codlote, int codkit, int* codbloco = nullptr);

// Pads per multi-row insert, and pad lines copied per statement at most: a run writes in
// batches of this size, and the progress bar moves after each.
inline constexpr int kPadsPerStatement = 500;
inline constexpr int kLinesPerStatement = 2000;

}  // namespace PadWrites
