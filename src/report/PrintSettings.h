#pragma once

#include <QFont>
#include <QPageSize>
#include <QString>

// The [printing] group of the settings file (see config/ventora.defaults.ini).
namespace PrintSettings {

// Where "Matricial" sends the dot-matrix bytes.
enum class MatrixOutput { Queue, Device, File };

MatrixOutput matrixOutput();   // printing/matrix_output: queue (default), device or file
QString matrixQueue();         // printing/matrix_queue: CUPS queue; empty = the default destination
QString matrixDevice();        // printing/matrix_device
QString matrixFile();          // printing/matrix_file
QString lpProgram();           // printing/lp_program, "lp" when unset

// The queue last chosen in the preview for reports of that title (printing/last_printer/...),
// empty when none was.
QString lastPrinter(const QString& reportTitle);
void setLastPrinter(const QString& reportTitle, const QString& queue);

QPageSize paper();             // printing/paper: A4 (default), Letter or Legal
// printing/font (default "Courier New"), falling back to an installed monospaced face.
QFont monospacedFont(bool bold = false);
// A plain sans-serif face for the banded layouts.
QFont sansFont(bool bold = false);

}  // namespace PrintSettings
