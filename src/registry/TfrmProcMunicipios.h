#pragma once

#include "ui/SearchDialog.h"

#include <QPointer>

class Dataset;

// "Procura de Municípios": finds a municipality by part of its name and writes it into the
// customer being edited, in the customer registry or in the settlement's field registration,
// whichever is open. The picked name keeps the accents of the list; only a to z are raised.
class TfrmProcMunicipios : public SearchDialog {
    Q_OBJECT
public:
    explicit TfrmProcMunicipios(QWidget* parent = nullptr);

protected:
    bool screenKeyPress(QKeyEvent* event) override;
};

// Where a pick goes. The customer registry is found through its own form reference
// (frmCadClientes); the field registration of the settlement sets this to its customer row while
// it is open and clears it when it closes (the registry does not include settlement screens).
// When both are open the customer registry, opened from the registration, is the one on top.
extern QPointer<Dataset> fieldRegistrationCustomer;

// The municipality lookup by code when the user leaves "Cód. Município" (and on save, for short
// codes): an empty code becomes 0; a found municipality fills the city (without accents, in
// capitals), country code, state, country and postal code of the customer row; when none has
// that code the user may open the dialog. A code that is not a number is refused with a message
// and nothing is looked up; false then.
bool lookupMunicipality(Dataset& customer, const QString& typedCode, QWidget* parent);
