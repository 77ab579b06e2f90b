#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

class Dataset;

// The customer's internal code (cadcliente.codintcli): unique per database, and made from the
// state when the user leaves it empty. The customer registry and the settlement's field
// registration both go through here.
namespace CustomerCodes {

enum class Check {
    Free,
    Taken,
    Failed,  // the statement was refused; the error box has shown why
};

// Whether another customer holds the code: any customer for a new one (exceptCodcli null), any
// but that customer while it is being edited. An empty code is always free.
Check check(const QString& code, const QVariant& exceptCodcli = {});

// Fresh codes for a state: the first is the state followed by the number of its customers plus
// one ("PE15" after 14 customers of PE; "PE1" for the first), moved on to the next number while a
// code is already taken (customers deleted meanwhile make the count fall behind). Each later code
// of the same state goes on after the last one handed out, without counting again: a save that
// lost its code to another copy, or an import of many customers. Empty when a lookup failed (the
// error box has shown why).
class Generator {
public:
    QString next(const QString& uf, const QVariant& exceptCodcli = {});

private:
    QHash<QString, qlonglong> last_;
};

// One fresh code for the state (a new Generator's first).
QString generate(const QString& uf, const QVariant& exceptCodcli = {});

enum class Save {
    Saved,
    CodeTaken,  // the code typed is another customer's (saved meanwhile by another copy); nothing written
    Failed,     // the database refused for another reason; its message was shown
};

// Posts the customer being inserted or edited in ds (its table cadcliente). The code's unique key
// decides, whatever was checked before: an empty code is made from the state, and when another
// copy saved a customer with that code a moment before, the next free one is made and the write
// tried again. On failure the customer stays in editing, an empty code empty again.
Save post(Dataset& ds, const QString& uf, const QVariant& exceptCodcli = {});

}  // namespace CustomerCodes
