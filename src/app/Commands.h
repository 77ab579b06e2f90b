#pragma once

#include <QList>
#include <QString>

class QDialog;
class QWidget;

// Creates a screen owned by the given window; the caller shows it.
using ScreenFactory = QDialog* (*)(QWidget* owner);

template <class Screen>
QDialog* makeScreen(QWidget* owner)
{
    return new Screen(owner);
}

// A named command of the main window: every screen of the program is opened by one.
struct Command {
    QString name;       // "OpClientes"
    QString caption;    // "CLIENTES"
    QString category;   // "CADASTROS", "OPERACOES", "RELATORIOS" or "UTILITARIOS"
    ScreenFactory open = nullptr;  // null: the command has nothing to run (yet)

    bool runnable() const { return open != nullptr; }
};

// The command list: the one place that maps a command to its screen.
namespace Commands {

const QList<Command>& all();
// The command of that name in the list, or null.
const Command* find(const QList<Command>& list, const QString& name);
const Command* find(const QString& name);

// Creates the command's screen anew, shows it modally and frees it when it closes, also when the
// screen already freed itself. False (and nothing shown) when the command has no screen, or when
// its opening queries failed (their first failure is shown); false with the refusal told when the
// user's profile may not use it.
bool run(const Command& command, QWidget* owner);

}  // namespace Commands
