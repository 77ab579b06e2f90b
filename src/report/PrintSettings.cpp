/*
 * Reads the [printing] settings through AppConfig and turns each raw string into the type its
 * caller needs. Each value is trimmed first and falls back to a default when it is unset or not
 * recognised. Nothing is cached, so every call sees the settings as they are at that moment.
 */
#include "report/PrintSettings.h"

#include "db/AppConfig.h"

namespace PrintSettings {

MatrixOutput matrixOutput()
{
    // Compared trimmed and lower-cased, so " Device " matches; any other value, an empty one
    // included, means Queue.
    const QString v = AppConfig::value("printing/matrix_output", "queue").trimmed().toLower();
    if (v == "device")
        return MatrixOutput::Device;
    if (v == "file")
        return MatrixOutput::File;
    return MatrixOutput::Queue;
}

QString matrixQueue() { return AppConfig::value("printing/matrix_queue").trimmed(); }
QString matrixDevice() { return AppConfig::value("printing/matrix_device", "/dev/usb/lp0").trimmed(); }
QString matrixFile() { return AppConfig::value("printing/matrix_file").trimmed(); }

QString lpProgram()
{
    const QString v = AppConfig::value("printing/lp_program").trimmed();
    // A key set only to blanks also counts as unset.
    return v.isEmpty() ? QStringLiteral("lp") : v;
}

namespace {

// One key per report title; a slash would open a settings group.
QString lastPrinterKey(QString title)
{
    // Both separators become underscores, so "A/B" is stored under printing/last_printer/A_B, and
    // two titles that differ only there share one entry.
    title.replace('/', '_').replace('\\', '_');
    return QStringLiteral("printing/last_printer/") + title;
}

}  // namespace

QString lastPrinter(const QString& reportTitle) { return AppConfig::value(lastPrinterKey(reportTitle)).trimmed(); }

void setLastPrinter(const QString& reportTitle, const QString& queue)
{
    AppConfig::setValue(lastPrinterKey(reportTitle), queue);
}

QPageSize paper()
{
    const QString v = AppConfig::value("printing/paper", "A4").trimmed().toLower();
    if (v == "letter")
        return QPageSize(QPageSize::Letter);
    if (v == "legal")
        return QPageSize(QPageSize::Legal);
    return QPageSize(QPageSize::A4);
}

QFont monospacedFont(bool bold)
{
    QFont f;
    const QString configured = AppConfig::value("printing/font", "Courier New").trimmed();
    // Metric twins of Courier first, so the letters keep the printer's proportions.
    f.setFamilies({configured, "Courier New", "Nimbus Mono PS", "Liberation Mono", "Courier",
                   "DejaVu Sans Mono", "Noto Mono", "monospace"});
    // When no listed family is installed, the TypeWriter hint and fixed pitch steer font matching
    // towards some monospaced face.
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
    f.setBold(bold);
    return f;
}

QFont sansFont(bool bold)
{
    QFont f;
    f.setFamilies({"Arial", "Liberation Sans", "Nimbus Sans", "DejaVu Sans", "sans-serif"});
    f.setStyleHint(QFont::SansSerif);
    f.setBold(bold);
    return f;
}

}  // namespace PrintSettings
