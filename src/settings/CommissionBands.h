#pragma once

// The commission bands of comissaoparam: a range of sold values, both ends inclusive, and the
// percentage due on it. Bands may overlap or leave gaps.
namespace CommissionBands {

struct Commission {
    bool failed = false;      // the bands could not be read (the database's message was shown)
    bool found = false;       // a band covers the value
    int codcomissao = 0;      // the band used, 0 when none
    double percent = 0;       // its perccomissao
    double commission = 0;    // percent × value ÷ 100; 0 when no band covers the value
    double due = 0;           // the value less the commission
};

// The customer's commission on a sold value (in reais; a typed amount goes through readAmount
// first). The value is compared to the cent. Where bands overlap, the one registered first wins.
Commission forSoldValue(double soldValue);

}  // namespace CommissionBands
