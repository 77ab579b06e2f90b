#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

// What the logged-in user's profile may do: the commands of the main window (by command name,
// "OpClientes") and the acts that move money or master data, checked where the act runs.
//
// A profile is unrestricted (every command and act) until an administrator restricts it on the
// profiles screen; a restricted profile may use only what is ticked for it (cadperfil.restrito,
// perfildireito). The administrator (user 1) may always do everything, whatever his profile, and
// so may a run where nobody logged in (tools); the program's main window is reached only through
// the login. The user's row (status and profile) and his profile's rights are read from the
// database at each check, so a change made on another workstation counts at once: a user made
// inactive (or removed) may do nothing more, and a user whose profile does not exist (none, 0, a
// code without a row) may do nothing.
namespace Rights {

// The screen-level acts.
inline constexpr const char* ExcluirCliente = "ExcluirCliente";
inline constexpr const char* CancelarPagamento = "CancelarPagamento";
inline constexpr const char* ExcluirViagem = "ExcluirViagem";
inline constexpr const char* ExcluirLancamentoPrestacao = "ExcluirLancamentoPrestacao";
inline constexpr const char* MudarVencimento = "MudarVencimento";
inline constexpr const char* BaixarContaReceber = "BaixarContaReceber";
inline constexpr const char* ReceberPagamento = "ReceberPagamento";
inline constexpr const char* VincularCliente = "VincularCliente";
inline constexpr const char* ExcluirFichaViagem = "ExcluirFichaViagem";

// Rights are edited on the profiles screen, opened from the users screen: whoever may open the
// users screen may edit rights.
inline constexpr const char* EditarDireitos = "OpUsuarios";

// The acts with the captions the profiles screen lists them under, in its order.
struct Act {
    const char* name;
    const char* caption;
};
const QList<Act>& acts();
bool isAct(const QString& right);

// What a refused command or act tells the user.
QString refusal(const QString& right);

// True when the profile may use the command or act. A failed read is reported and counts as no.
// Where the act runs, Rights::check (ui/RightsCheck.h) also tells the user a refusal.
bool may(const QString& right);

// One profile's rights as stored.
struct ProfileRights {
    bool everything = true;   // unrestricted
    QSet<QString> granted;    // what a restricted profile may use
    bool allows(const QString& right) const { return everything || granted.contains(right); }
};

// The logged-in user as the database holds him now: whether he may still work, and his rights.
struct UserRights {
    bool active = true;  // false: made inactive or removed; his session is over
    ProfileRights rights;
    bool allows(const QString& right) const { return active && rights.allows(right); }
};
// What a user made inactive is told when his next command or act is refused.
QString inactiveMessage();

// The logged-in user's standing, read now; nothing when the read failed (reported in Portuguese,
// with the driver's text as detail: the next check reads again).
std::optional<UserRights> current();
// A profile's rights as stored; a profile without a row is unrestricted. Nothing when the read
// failed (reported).
std::optional<ProfileRights> ofProfile(int codperfil);

enum class SaveOutcome {
    Saved,
    // Nothing written: afterwards no active user could edit rights any more.
    WouldLockOut,
    // Nothing written: the profile is gone (deleted on another workstation).
    ProfileGone,
    // Nothing written; the database's message was shown.
    Failed,
};
// Replaces a profile's rights in one transaction. Rights edits are serialised on the profiles'
// rows, so two workstations restricting two profiles at once cannot together lock everyone out.
SaveOutcome save(int codperfil, const ProfileRights& rights);

}  // namespace Rights
