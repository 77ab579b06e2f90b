#pragma once

#include <QString>

// The print values shared by every text report of the program: the line the next text goes on,
// and the separator lines. Process-wide, as the reports of one screen hand them to each other.

extern int LinhaImpressao;
extern QString SeparadorTraco96;   // 96 "-"
extern QString SeparadorIgual96;   // 96 "="
extern QString SeparadorTraco136;  // 136 "-"

// (Re)assigns the three separators; every record form calls it when it is created.
void assignSeparators();
