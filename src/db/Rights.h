#pragma once

#include <QString>

// What the logged-in user's profile may do: the commands of the main window (by command name,
// "OpClientes") and the acts that move money or master data, checked where the act runs.
namespace Rights {

// The screen-level acts.
inline constexpr const char* ExcluirCliente = "ExcluirCliente";
inline constexpr const char* CancelarPagamento = "CancelarPagamento";
inline constexpr const char* ExcluirViagem = "ExcluirViagem";
inline constexpr const char* ExcluirLancamentoPrestacao = "ExcluirLancamentoPrestacao";
inline constexpr const char* MudarVencimento = "MudarVencimento";
inline constexpr const char* BaixarContaReceber = "BaixarContaReceber";

// True when the profile may use the command or act.
bool may(const QString& right);
// As may(), and when not, tells the user so (through the messages service); use it where the act
// runs: `if (!Rights::check(Rights::ExcluirViagem)) return;`.
bool check(const QString& right);

}  // namespace Rights
