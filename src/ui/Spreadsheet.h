#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>
#include <memory>

// Spreadsheet files the offices exchange with their accountants and other programs: .xlsx written
// row by row (libxlsxwriter in its constant-memory mode, so a million rows cost no more memory
// than ten), .csv as Brazilian spreadsheets read it (UTF-8 with a byte-order mark, ";" between
// fields, decimal comma), and .xlsx, .ods and .csv read whole for an import.
namespace Spreadsheet {

enum class Kind { Text, Number, Date };

struct Column {
    QString title;
    Kind kind = Kind::Text;
    int decimals = -1;     // digits after the comma; -1: as many as the value has
    bool grouped = false;  // thousands separators
    int integerDigits = 1; // digits always shown before the comma ("00" shows 5 as 05)
};

// A column's display from a number mask of the kind ",0.00;-,0.00", "#,##0.00" or "00".
void applyMask(Column& column, const QString& mask);

// Writes one file, row after row. A value is a QString (text, kept as typed: leading zeros stay),
// a number (double, or any numeric QVariant), a QDate or QDateTime, or null for an empty cell.
class Writer {
public:
    virtual ~Writer() = default;
    virtual bool writeRow(const QVector<QVariant>& values) = 0;
    // Closes the file; false with error() set when anything could not be written.
    virtual bool finish() = 0;
    QString error() const { return error_; }

protected:
    QString error_;
};

enum class Format { Xlsx, Csv };
// .csv by the name's suffix, .xlsx otherwise.
Format formatOf(const QString& path);
// A writer of the file, its title row written; null with *error set when it cannot be created.
std::unique_ptr<Writer> create(const QString& path, Format format, const QList<Column>& columns, QString* error);

// The text of a number in a CSV file: decimal comma, no thousands separators.
QString csvNumber(double value, const Column& column);

// ---- Reading

enum class TextEncoding { Detect, Utf8, Windows1252 };

struct Sheet {
    QList<QVector<QVariant>> rows;  // cells as QString, double or QDate; trailing empty cells dropped
    QString error;                  // empty when the file was read
    bool windows1252 = false;       // a CSV read as Windows-1252
};

// The first sheet of a .xlsx or .ods, or a .csv (by the name's suffix). A CSV's separator is found
// from its first line (";", "," or tab); its text is UTF-8 unless it is not valid UTF-8, then
// Windows-1252 (Detect), or as asked.
Sheet read(const QString& path, TextEncoding encoding = TextEncoding::Detect);

// Bytes of a CSV file as text: UTF-8 (a byte-order mark dropped) when valid, else Windows-1252.
QString decodeText(const QByteArray& bytes, TextEncoding encoding, bool* windows1252 = nullptr);

}  // namespace Spreadsheet
