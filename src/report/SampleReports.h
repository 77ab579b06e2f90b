#pragma once

#include "report/BandedReport.h"
#include "report/TextDocument.h"

// Made-up reports that show what the report layer draws, for the preview tool and the tests.

// A collections statement of `rows` made-up customers on 88-line pages of 96 columns at 12 cpi,
// with its heading on every page, rules, a totals box and "&page&" replaced.
TextDocument sampleTextReport(int rows = 120);

// A pad sheet on a landscape page: header texts, two ruled product tables side by side, boxes
// with captions under them and a footer.
BandedReport sampleBandedReport();
