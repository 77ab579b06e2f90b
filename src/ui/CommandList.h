#pragma once

#include <QList>

// The main window's commands as data: each command's name, caption and tab, in the window's order.
// The main window binds each to its screen (app/Commands.cpp); the profiles screen lists them as
// the rights a profile may be granted. Both read this one list, so a command added here is at once
// on the window and on the profiles screen.
struct CommandEntry {
    const char* name;      // "OpClientes"
    const char* caption;   // "CLIENTES"
    const char* category;  // "CADASTROS", "OPERACOES", "RELATORIOS" or "UTILITARIOS"
};

namespace CommandList {

const QList<CommandEntry>& all();

}  // namespace CommandList
