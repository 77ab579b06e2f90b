#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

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
// The system's print queues (CUPS's), the default one first.
QStringList queues();
// Prints on a CUPS queue (the default destination when empty) as a PDF on the document's own paper,
// through `lp`; on failure `detail` holds lp's own text.
bool printOn(const Printable& doc, const QString& queue, QString* error = nullptr, QString* detail = nullptr);
// The one message of a queue that does not exist or refused a job.
QString refusedQueue(const QString& queue);
bool exportPdf(const Printable& doc, const QString& path, QString* error = nullptr);
// The plain text of the pages, in UTF-8, pages ended by form feeds.
bool exportText(const Printable& doc, const QString& path, QString* error = nullptr);

// The document's ESC/P bytes to the output the settings choose; `queue`, when given, is the CUPS
// queue in place of the settings' one. On failure `error` says what went wrong in the user's
// words and `detail` holds the printing system's own text.
bool sendToMatrix(const TextDocument& doc, QString* error = nullptr, const QString& queue = {},
                  QString* detail = nullptr);
// Raw bytes to a CUPS queue through `lp -o raw` (the default destination when queue is empty).
bool sendToQueue(const QByteArray& bytes, const QString& queue, const QString& jobTitle, QString* error = nullptr,
                 QString* detail = nullptr);
// Raw bytes written to a device or a file.
bool writeRaw(const QByteArray& bytes, const QString& path, QString* error = nullptr);

}  // namespace Printing
