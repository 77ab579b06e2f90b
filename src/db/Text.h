#pragma once

#include <QString>

// Small text routines shared by screens, SQL building and printing.

// The digits of the text in their order; "00000000000" (eleven zeros) when there are none, so a
// code built from it is always a number.
QString SomenteNumeros(const QString& text);
// The text without any ".".
QString RemovePontos(const QString& text);
// Every "," replaced by "." (decimal comma to decimal point).
QString VirgulaParaPonto(const QString& text);
// "#", the single quote and "|" become blanks; accented Latin-1 letters become plain ones
// (the letters with grave, acute, circumflex, tilde and diaeresis, and Ç/ç, Ñ/ñ); all else stays.
QString RemoveAcentos(const QString& text);

// Brazilian taxpayer numbers, modulo 11. Dots, slashes, dashes and blanks are ignored.
bool cpfValido(const QString& text);
bool cnpjValido(const QString& text);
