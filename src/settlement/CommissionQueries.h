#pragma once

#include <QString>
#include <QStringList>

// The statements behind "Comissões": the screen and the commission list read the same rows.
namespace CommissionQueries {

// Each seller of the trip's pads, then each chief, with his percentage and commission
// (parameter :codlote).
const QStringList& sintetico();
// The pads the person (code k) placed or headed as chief on the trip.
QStringList detalhado(const QString& k, const QString& codlote);
// The sums of those pads: qtkits, vltotal, qtvendida, vlvendido, qtdevolvido, vldevolucao,
// qttroca, vlcomissao and the average perccomiss.
QStringList totais(const QString& k, const QString& codlote);

}  // namespace CommissionQueries
