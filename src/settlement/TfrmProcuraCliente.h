#pragma once

#include "ui/SearchDialog.h"

#include <QString>
#include <QVariant>
#include <functional>

class QComboBox;
class QPushButton;

// The pad of the settlement list that a customer is sought for, handed over by the list.
struct PadToLink {
    QString codbloco;
    QVariant seen;                  // the customer the list showed on the pad (NULL or 0: none)
    QString codfunc;                // the seller picked on the list
    std::function<void()> linked;   // the list re-reads its pads and goes back to this one
    std::function<void()> changed;  // another desk changed the pad meanwhile: the list re-reads it
};

// "Procura Cliente": finds a customer by part of the name or of the internal code, in one state
// or in all, and links the pad to the one chosen (customer and seller; the chief stays as it was).
// "Cadastrar Cliente [F1]" registers a customer met in the field.
class TfrmProcuraCliente : public SearchDialog {
    Q_OBJECT
public:
    explicit TfrmProcuraCliente(const PadToLink& pad, QWidget* parent = nullptr);

private:
    void cadastrar();

    PadToLink pad_;
    QComboBox* cbUF;
    QPushButton* btnNovo;
};
