#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// Rows of other tables that name a registry's code (a bank of a receivable, the account of a trip
// expense). A code still named somewhere is not deleted: the rows would point at nothing.
struct Reference {
    QString table;
    QString column;
    QString place;  // what the user calls those rows: "contas a receber"
};

// The places that still name the code, each once, in the order given; empty when none does.
QStringList placesUsing(const QList<Reference>& references, const QVariant& code);

// True when no row names the code. Otherwise warns "<refusal>, pois está em uso em: <places>."
// ("Este banco não pode ser excluído, pois ...") and returns false.
bool refuseWhenUsed(const QString& refusal, const QList<Reference>& references, const QVariant& code);

// What names a bank, an account and a group of accounts.
const QList<Reference>& bankReferences();
const QList<Reference>& accountReferences();
const QList<Reference>& accountGroupReferences();
