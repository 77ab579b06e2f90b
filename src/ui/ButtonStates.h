#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

class Dataset;
class QAbstractButton;
class QWidget;

// The command buttons of a registry screen: "Novo", "Editar", "Salvar", "Cancelar", "Excluir"
// and "Sair". A screen leaves out the ones it does not have.
struct RecordButtons {
    QPointer<QAbstractButton> novo;
    QPointer<QAbstractButton> editar;
    QPointer<QAbstractButton> salvar;
    QPointer<QAbstractButton> cancelar;
    QPointer<QAbstractButton> excluir;
    QPointer<QAbstractButton> sair;

    // The explicit way of setting the states, for screens that call them from their own commands.
    // Editing, after "Novo" and "Editar": "Salvar", "Cancelar" and "Excluir" on; "Novo", "Editar"
    // and "Sair" off.
    void habilitabotoes() const;
    // Browsing, after "Salvar", "Cancelar" and "Excluir": the reverse, so "Excluir" is off too.
    void desabilitabotoes() const;
    // The screens that keep "Excluir" with the browsing buttons: editing enables "Salvar" and
    // "Cancelar" alone, browsing the other four.
    void setEditing(bool editing) const;
};

// The state-driven way: the buttons, the list grid and the data controls follow the dataset on
// every change of its state or current row. "Novo" is on exactly while browsing; "Salvar" and
// "Cancelar" exactly while inserting or editing; "Editar" and "Excluir" while "Novo" is on and
// there is a row; the grid follows "Novo"; "Sair" is on whenever the dataset is not inserting or
// editing (also when it failed to open); the data controls are on exactly when "Novo" is off. The
// binding belongs to the dataset and goes with it.
class ButtonStateBinding : public QObject {
    Q_OBJECT
public:
    ButtonStateBinding(Dataset* dataset, const RecordButtons& buttons, QWidget* grid = nullptr,
                       const QList<QWidget*>& dataControls = {});

    // Sets every state from the dataset as it is now.
    void refresh();

private:
    Dataset* dataset_;
    RecordButtons buttons_;
    QPointer<QWidget> grid_;
    QList<QPointer<QWidget>> dataControls_;
};

// The keys a screen maps to its buttons (F1 to F5 and Esc on the registry screens), and how they
// combine with the record form's own keys (F3 calculator, F12 support tool).
class FunctionKeys {
public:
    enum class Gate {
        WhileEnabled,  // a key acts only while its button is enabled
        Always,        // a key runs its button's command whatever the button's state
    };
    enum class Order {
        AfterRecordForm,      // the record form's keys first, then these
        InsteadOfRecordForm,  // these alone: F3 and F12 do nothing unless mapped here
    };

    FunctionKeys& setGate(Gate gate);
    FunctionKeys& setOrder(Order order);
    Gate gate() const { return gate_; }
    Order order() const { return order_; }

    // Maps a key (Qt::Key) to a button; mapping a key again replaces its button.
    FunctionKeys& map(int key, QAbstractButton* button);
    // The registry screens' keys: F1 "Novo", F2 "Editar", F3 "Excluir", F4 "Cancelar",
    // F5 "Salvar", Esc "Sair"; buttons the screen lacks are left out.
    FunctionKeys& mapRecordButtons(const RecordButtons& buttons);
    void clear() { keys_.clear(); }

    bool isMapped(int key) const { return keys_.contains(key); }
    // Presses the key's button as the gate allows. True when the key is mapped, whether or not
    // its button acted, so the key goes no further.
    bool press(int key) const;

private:
    QHash<int, QPointer<QAbstractButton>> keys_;
    Gate gate_ = Gate::WhileEnabled;
    Order order_ = Order::AfterRecordForm;
};
