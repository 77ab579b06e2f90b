#pragma once

#include <QString>

// Who is working and in which branch: set by the login and the main window, read by every screen
// that stamps the user on its rows or lists only the current branch's rows. Held as texts, empty
// until set, for the whole run (there is no log-out).
namespace Session {

extern QString CodUsuarioLogado;     // cadusuario.codusur of the logged-in user
extern QString LoginUsuarioLogado;   // cadusuario.login
extern QString PerfilUsuarioLogado;  // cadusuario.perfil; its rights are in db/Rights.h
extern QString CodFilialAtual;       // cadempresa.codempresa of the current branch

// Empties all four (a new run; tests).
void clear();

}  // namespace Session
