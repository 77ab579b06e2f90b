#pragma once

#include <QByteArray>
#include <QString>

class Printable;
class QPrinter;
class TextDocument;

// Where a finished document goes: a graphic printer or a PDF (drawn, each page fitted to the
// paper), a text file, or a dot-matrix printer (raw ESC/P bytes to a CUPS queue, a device or a
// file, as the [printing] settings say).
namespace Printing {

// A document still being made (Printable::buildMore) is made to its end first; when that fails
// nothing is printed or written.

// Prints the pages (the printer's page range when one was chosen), each shrunk when the printer's
// paper is smaller than the document's. False when the printer could not start.
bool print(const Printable& doc, QPrinter& printer);
bool exportPdf(const Printable& doc, const QString& path, QString* error = nullptr);
// The plain text of the pages, in UTF-8, pages ended by form feeds.
bool exportText(const Printable& doc, const QString& path, QString* error = nullptr);

// The document's ESC/P bytes to the output the settings choose.
bool sendToMatrix(const TextDocument& doc, QString* error = nullptr);
// Raw bytes to a CUPS queue through `lp -o raw` (the default destination when queue is empty).
bool sendToQueue(const QByteArray& bytes, const QString& queue, const QString& jobTitle, QString* error = nullptr);
// Raw bytes written to a device or a file.
bool writeRaw(const QByteArray& bytes, const QString& path, QString* error = nullptr);

}  // namespace Printing
