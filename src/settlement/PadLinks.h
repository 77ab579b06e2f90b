#pragma once

#include <QString>
#include <QStringList>

// The settlement's writes on a pad and its product lines. A pad and its lines always change
// together: each act runs in one transaction, and a failure rolls it back, shows the database's
// message once and leaves both as they were.
namespace PadLinks {


// The pad and its lines get the customer and the seller who placed it; the chief too when one is
// given (the field search's link leaves the chief as it was). Codes as SQL takes them (digits).
bool link(const QString& codbloco, const QString& codcli, const QString& codfunc, const QString& codfuncchefe = {});

// The pad and its lines lose their customer, seller and chief.
bool unlink(const QString& codbloco);

// The pad and its lines are deleted; its collection cards and receivables stay.
bool remove(const QString& codbloco);

}  // namespace PadLinks
