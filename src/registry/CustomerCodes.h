#pragma once

#include <QString>
#include <QVariant>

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

// A fresh code for the state: the state followed by the number of its customers plus one
// ("PE15" after 14 customers of PE; "PE1" for the first), moved on to the next number while a
// code is already taken (customers deleted meanwhile make the count fall behind). Empty when a
// lookup failed (the error box has shown why).
QString generate(const QString& uf, const QVariant& exceptCodcli = {});

}  // namespace CustomerCodes
