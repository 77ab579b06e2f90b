#include "settings/CommissionBands.h"

#include "db/Dataset.h"

#include <cmath>

namespace CommissionBands {

namespace {

// The value as an SQL number to the cent ("1234.50"): the bounds are DECIMAL columns, so the
// comparison stays exact.
QString sqlNumber(double soldValue) { return QString::number(std::round(soldValue * 100.0) / 100.0, 'f', 2); }

}  // namespace

Commission forSoldValue(double soldValue)
{
    const QString v = sqlNumber(soldValue);
    Dataset bands;
    // Without an order the server may read through the range index, and "first" would then be
    // whichever band starts lowest; the band registered first is the one meant.
    bands.setSql(QStringList{"select * from comissaoparam", "where vlinicial <= " + v, "and valorfim >= " + v,
                             "order by codcomissao"});
    Commission result;
    result.due = soldValue;
    if (!bands.open()) {
        result.failed = true;
        return result;
    }
    if (bands.isEmpty())
        return result;
    result.found = true;
    result.codcomissao = bands.asInt(QStringLiteral("codcomissao"));
    result.percent = bands.asFloat(QStringLiteral("perccomissao"));
    result.commission = result.percent * soldValue / 100.0;
    result.due = soldValue - result.commission;
    return result;
}

}  // namespace CommissionBands
