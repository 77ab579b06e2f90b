#include "ui/PrintValues.h"

int LinhaImpressao = 0;
QString SeparadorTraco96;
QString SeparadorIgual96;
QString SeparadorTraco136;

void assignSeparators()
{
    SeparadorTraco96 = QString(96, '-');
    SeparadorIgual96 = QString(96, '=');
    SeparadorTraco136 = QString(136, '-');
}

namespace {
// A report printed before any record form exists still gets its separators.
const bool separatorsAssigned = (assignSeparators(), true);
}  // namespace
