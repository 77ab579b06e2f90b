#pragma once

#include "ui/SearchDialog.h"

#include <functional>

class DbDateEdit;
class DbRadioGroup;

// "Procura de Viagem": the trips not yet concluded that left in the period, filtered by the
// chosen column; the trip picked goes to the screen that opened the search (block entry) through
// one call, so this dialog knows nothing of it.
class TfrmprocuraViagem : public SearchDialog {
    Q_OBJECT
public:
    explicit TfrmprocuraViagem(QWidget* parent = nullptr);

    // Opens the search over the opener and waits; the code of the trip picked is handed over
    // before the dialog closes. True when a trip was picked.
    static bool escolheViagem(QWidget* opener, const std::function<void(int codlote)>& handOver);

private:
    DbRadioGroup* rgFiltrar;
    DbDateEdit* edtDataIni;
    DbDateEdit* edtDataFim;
};
