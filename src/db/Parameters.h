#pragma once

#include <QString>
#include <QVariant>

// One parameter read at the moment it is needed; nothing is cached, so a change saved in the
// parameters screen counts from the next read. Readers outside the parameters screen take the
// first row the database returns, whatever the branch ("select modelimpressao from cadparametos").
// A null value means no row or an empty column; a refused statement reaches the error box.
namespace Parameters {

// A column of the per-branch parameters, cadparametos.
QVariant cadparametos(const QString& column);
// A column of the system-wide parameters, paramgerais (one row).
QVariant paramgerais(const QString& column);

}  // namespace Parameters
