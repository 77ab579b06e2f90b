#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

// The settlement's writes on a pad and its product lines. A pad and its lines always change
// together: each act runs in one transaction, and a failure rolls it back, shows the database's
// message once and leaves both as they were.
//
// Several desks settle one trip at once, each from a list read a moment ago: every act names the
// customer its desk saw on the pad (`seen`, NULL or 0 for none) and acts only while the pad still
// holds it, read under lock in the transaction that writes; otherwise nothing is written and the
// desk is told, to show the pad as it is now.
namespace PadLinks {

enum class Outcome {
    Done,
    Owes,     // the customer still owes: *message lists what (the pad was not linked)
    Changed,  // another desk linked, unlinked or deleted the pad meanwhile: *message says which
    Failed,   // the database refused: its message was shown
};

// The messages of a pad another desk changed meanwhile.
inline constexpr const char* kTakenElsewhere = "Este bloco já foi vinculado a outro cliente por outro usuário.";
inline constexpr const char* kChangedElsewhere = "Este bloco foi alterado por outro usuário.";
inline constexpr const char* kGoneElsewhere = "Este bloco foi excluído por outro usuário.";

// The pad and its lines get the customer and the seller who placed it; the chief too when one is
// given (the field search's link leaves the chief as it was). Codes as SQL takes them (digits).
// A customer who still owes on earlier pads or cards takes no other pad.
struct Link {
    QString codbloco;
    QVariant seen;
    QString codcli;
    QString codfunc;
    QString codfuncchefe;  // null: the chief stays as it was
};
Outcome link(const Link& l, QString* message);

// The pad and its lines lose their customer, seller and chief.
Outcome unlink(const QString& codbloco, const QVariant& seen, QString* message);

// The pad and its lines are deleted; its collection cards and receivables stay.
Outcome remove(const QString& codbloco, const QVariant& seen, QString* message);

// What the customer still owes, one line per pad or card as the settlement shows it ("O Cliente
// ... possui kit com repasse!..."), followed by the refusal; empty when nothing is owed. Read on
// the connection of the running unit when there is one. Nothing when the reading failed (shown).
std::optional<QString> owedMessage(const QString& codcli, const QString& nome);

}  // namespace PadLinks
