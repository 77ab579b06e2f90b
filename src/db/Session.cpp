/*
 * Defines the four session texts, empty at program start; clear() empties each of them again.
 */
#include "db/Session.h"

namespace Session {

QString CodUsuarioLogado;
QString LoginUsuarioLogado;
QString PerfilUsuarioLogado;
QString CodFilialAtual;

void clear()
{
    CodUsuarioLogado.clear();
    LoginUsuarioLogado.clear();
    PerfilUsuarioLogado.clear();
    CodFilialAtual.clear();
}

}  // namespace Session
