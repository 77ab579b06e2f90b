/*
 * Sets the enabled state of a screen's command buttons, either directly from the screen's own
 * commands or by following a dataset's signals, and routes keys to buttons. RecordButtons holds
 * guarded pointers, so every setter goes through enable, which skips a button the screen left out
 * or that is gone. ButtonStateBinding reads the dataset again on each state, scroll or data change
 * and sets buttons, grid and data controls in one pass. FunctionKeys gathers a key-to-button table
 * through chained setters, and press looks a key up and clicks as the gate allows.
 */
#include "ui/ButtonStates.h"

#include "db/Dataset.h"

#include <QAbstractButton>
#include <QWidget>

namespace {

// A null pointer is skipped, whether the screen lacks the button or the QPointer's button was
// destroyed, so callers pass any of the six members without checking.
void enable(QAbstractButton* button, bool on)
{
    if (button)
        button->setEnabled(on);
}

}  // namespace

void RecordButtons::habilitabotoes() const
{
    enable(salvar, true);
    enable(cancelar, true);
    enable(excluir, true);
    enable(novo, false);
    enable(editar, false);
    enable(sair, false);
}

void RecordButtons::desabilitabotoes() const
{
    enable(salvar, false);
    enable(cancelar, false);
    enable(excluir, false);
    enable(novo, true);
    enable(editar, true);
    enable(sair, true);
}

void RecordButtons::setEditing(bool editing) const
{
    enable(salvar, editing);
    enable(cancelar, editing);
    enable(novo, !editing);
    enable(editar, !editing);
    enable(excluir, !editing);
    enable(sair, !editing);
}

// Parented to the dataset, so the binding is deleted with it and its connections end there; the
// refresh at the end sets every state before any signal arrives.
ButtonStateBinding::ButtonStateBinding(Dataset* dataset, const RecordButtons& buttons, QWidget* grid,
                                       const QList<QWidget*>& dataControls)
    : QObject(dataset)
    , dataset_(dataset)
    , buttons_(buttons)
    , grid_(grid)
{
    // Held as QPointers, so a control deleted before the dataset is skipped in refresh rather than
    // used.
    for (QWidget* w : dataControls)
        dataControls_ << w;
    connect(dataset, &Dataset::stateChanged, this, &ButtonStateBinding::refresh);
    connect(dataset, &Dataset::afterScroll, this, &ButtonStateBinding::refresh);
    connect(dataset, &Dataset::dataChanged, this, &ButtonStateBinding::refresh);
    refresh();
}

void ButtonStateBinding::refresh()
{
    // Browsing and editing are read separately: in a state that is neither, both are false, so
    // "Novo", "Editar", "Excluir", "Salvar" and "Cancelar" are all off.
    const bool browsing = dataset_->state() == Dataset::Browse;
    const bool editing = dataset_->isEditing();
    const bool hasRows = !dataset_->isEmpty();

    enable(buttons_.novo, browsing);
    enable(buttons_.salvar, editing);
    enable(buttons_.cancelar, editing);
    // Counted only while browsing: an open but empty dataset leaves "Novo" on and "Editar" and
    // "Excluir" off.
    enable(buttons_.editar, browsing && hasRows);
    enable(buttons_.excluir, browsing && hasRows);
    // Whatever state the dataset is in, a screen that is not editing can be left: one whose
    // dataset failed to open too.
    enable(buttons_.sair, !editing);
    if (grid_)
        grid_->setEnabled(browsing);
    for (const QPointer<QWidget>& w : dataControls_) {
        if (w)
            w->setEnabled(!browsing);
    }
}

FunctionKeys& FunctionKeys::setGate(Gate gate)
{
    gate_ = gate;
    return *this;
}

FunctionKeys& FunctionKeys::setOrder(Order order)
{
    order_ = order;
    return *this;
}

FunctionKeys& FunctionKeys::map(int key, QAbstractButton* button)
{
    keys_.insert(key, button);
    return *this;
}

// Missing buttons are not mapped, so isMapped is false for their keys and press returns false for
// them.
FunctionKeys& FunctionKeys::mapRecordButtons(const RecordButtons& b)
{
    const std::pair<int, QAbstractButton*> table[] = {
        {Qt::Key_F1, b.novo},     {Qt::Key_F2, b.editar}, {Qt::Key_F3, b.excluir},
        {Qt::Key_F4, b.cancelar}, {Qt::Key_F5, b.salvar}, {Qt::Key_Escape, b.sair},
    };
    for (const auto& [key, button] : table) {
        if (button)
            map(key, button);
    }
    return *this;
}

bool FunctionKeys::press(int key) const
{
    const auto it = keys_.constFind(key);
    if (it == keys_.constEnd())
        return false;
    // A key still mapped to a button that has since been destroyed finds null here and returns
    // true, so the key is swallowed though nothing runs.
    QAbstractButton* button = it.value();
    if (!button)
        return true;
    // With Gate::WhileEnabled a disabled button does nothing, yet the key still counts as handled;
    // with Gate::Always the clicked signal is emitted directly with the current checked state, so
    // slots on clicked run but the button itself does not toggle.
    if (button->isEnabled())
        button->click();
    else if (gate_ == Gate::Always)
        Q_EMIT button->clicked(button->isChecked());  // a disabled button's click() does nothing
    return true;
}
