#pragma once

#include <QByteArray>
#include <QString>

class TextDocument;

// Dot-matrix printing in Epson ESC/P: the printer is reset, set to 1/6" or 1/8" lines and to the
// page length; every line is printed text by text at absolute positions (1/60"), each with its
// pitch and weight; lines end in CR+LF and every page in a form feed. Rules and boxes are printed
// as "-", "+" and "|". Accented letters are printed plain.
namespace EscP {

// A document still being made is made to its end first (only its pages made when that fails).
QByteArray encode(const TextDocument& doc);

// A text as the printer's characters: ASCII kept, accented letters plain, "º", "ª" and "°" as
// "o", "a" and "o", anything else "?".
QByteArray printable(const QString& text);

}  // namespace EscP
