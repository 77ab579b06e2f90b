/*
 * Writes tabular exports to CSV or XLSX and reads CSV, XLSX and ODS sheets back into rows of
 * values. Export goes through create(), which picks CsvWriter or XlsxWriter and opens the file
 * with a header row of the column titles. The caller then calls writeRow once per row, in order,
 * and finish() last, which reports the first error any step hit. Each Column's kind and number
 * layout (set from a mask by applyMask) decide how a value is written in either format. read()
 * picks a parser by the file's suffix, and every parser places non-empty cells by 0-based row and
 * column through put().
 */
#include "ui/Spreadsheet.h"

#include "db/Format.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <cmath>
#include <xlsxwriter.h>
#include <zip.h>

namespace Spreadsheet {

// ---------------------------------------------------------------- columns

void applyMask(Column& column, const QString& mask)
{
    // Only the mask's first ';'-section counts. Example: "#,##0.00;-#,##0.00" gives section
    // "#,##0.00", point 5 and whole "#,##0", so the column is grouped, with one integer digit and
    // two decimals. "000" gives three integer digits and no decimals.
    const QString section = mask.section(';', 0, 0);
    const int point = section.indexOf('.');
    const QString whole = point >= 0 ? section.left(point) : section;
    column.grouped = whole.contains(',');
    // There is at least one integer digit, so a mask of only '#' still counts one. decimals is
    // never set below zero here, so only a column this function never touched can keep a negative
    // count.
    column.integerDigits = qMax(1, int(whole.count('0')));
    column.decimals = point >= 0 ? int(section.mid(point + 1).count(QRegularExpression("[0#]"))) : 0;
}

QString csvNumber(double value, const Column& column)
{
    // A negative decimals count means no fixed layout: up to 15 significant digits with a decimal
    // comma, so 1234.5 becomes "1234,5".
    if (column.decimals < 0)
        return QString::number(value, 'g', 15).replace('.', ',');
    // Otherwise a mask of integer digits and decimals is built for formatFloat; integerDigits 1
    // and decimals 2 give "0.00". The mask never holds a ',', even for a grouped column.
    QString mask(column.integerDigits, '0');
    if (column.decimals > 0)
        mask += '.' + QString(column.decimals, '0');
    return formatFloat(mask, value);
}

Format formatOf(const QString& path)
{
    // Any path not ending in .csv, in any case, is written as XLSX whatever its suffix.
    return path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive) ? Format::Csv : Format::Xlsx;
}

namespace {

std::optional<double> numberOf(const QVariant& v)
{
    bool ok = false;
    const double d = v.toDouble(&ok);
    // Infinite values, NaN and anything QVariant cannot turn into a double give nothing, so the
    // callers fall back to writing the value as text.
    return ok && std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
}

// ---------------------------------------------------------------- CSV

class CsvWriter : public Writer {
public:
    CsvWriter(QList<Column> columns)
        : columns_(std::move(columns))
    {
    }

    bool open(const QString& path)
    {
        file_.setFileName(path);
        if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            error_ = file_.errorString();
            return false;
        }
        // A UTF-8 byte-order mark goes first to mark the file's encoding; decodeText strips it
        // when the file is read back.
        file_.write("\xEF\xBB\xBF");
        QVector<QVariant> titles;
        for (const Column& c : columns_)
            titles << c.title;
        // The header row goes through the same field() path with title set. Titles are therefore
        // never formatted as numbers or dates, but are still quoted when they hold a separator, a
        // quote or a line break.
        return writeLine(titles, true);
    }

    bool writeRow(const QVector<QVariant>& values) override { return writeLine(values, false); }

    bool finish() override
    {
        // Closing flushes buffered data, so a write failure may only show up here. An error
        // already recorded by writeLine is kept, not overwritten.
        file_.close();
        if (file_.error() != QFileDevice::NoError && error_.isEmpty())
            error_ = file_.errorString();
        return error_.isEmpty();
    }

private:
    QString field(const QVariant& v, const Column& c, bool title) const
    {
        // A null value is an empty field between the separators.
        if (v.isNull())
            return {};
        QString text;
        // In a Number column a finite number is formatted by csvNumber; a value that is not a
        // number falls through to the text rules below.
        if (!title && c.kind == Kind::Number) {
            if (const auto d = numberOf(v))
                return csvNumber(*d, c);
        }
        if (!title && v.metaType().id() == QMetaType::QDate)
            return formatDate(v.toDate());
        if (!title && v.metaType().id() == QMetaType::QDateTime)
            return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
        text = v.toString();
        // A code of digits only would lose its leading zeros (or its last digits, when long) to a
        // spreadsheet that takes it for a number: written as a text formula it stays as it is.
        static const QRegularExpression digits(QStringLiteral("^\\d+$"));
        // Example: "00123" is written as ="00123", and so is any code of 16 or more digits, while
        // "12345" stays plain. readCsv unwraps this form again.
        if (!title && digits.match(text).hasMatch() && (text.startsWith('0') || text.size() > 15))
            return "=\"" + text + '"';
        // A field holding the ';' separator, a quote or a line break is wrapped in quotes with
        // inner quotes doubled, so a"b becomes "a""b".
        if (text.contains(';') || text.contains('"') || text.contains('\n') || text.contains('\r'))
            return '"' + QString(text).replace('"', QLatin1String("\"\"")) + '"';
        return text;
    }

    bool writeLine(const QVector<QVariant>& values, bool title)
    {
        QString line;
        for (int c = 0; c < columns_.size(); ++c) {
            if (c)
                line += ';';
            // Every line has exactly one field per column: missing values give empty fields, and
            // values beyond the columns are dropped.
            line += field(values.value(c), columns_[c], title);
        }
        // Lines end with CR LF and each is written in one call. The first failing write records
        // its error and returns false.
        line += QLatin1String("\r\n");
        if (file_.write(line.toUtf8()) < 0) {
            error_ = file_.errorString();
            return false;
        }
        return true;
    }

    QList<Column> columns_;
    QFile file_;
};

// ---------------------------------------------------------------- XLSX

class XlsxWriter : public Writer {
public:
    XlsxWriter(QList<Column> columns)
        : columns_(std::move(columns))
    {
    }

    // A writer dropped before finish() (a cancelled export) discards the rows without assembling a file.
    ~XlsxWriter() override
    {
        if (book_)
            lxw_workbook_free(book_);
    }

    bool open(const QString& path)
    {
        path_ = QFile::encodeName(path);
        lxw_workbook_options options{};
        // Constant-memory mode has libxlsxwriter write each row out as it goes, which needs rows
        // written in increasing order; writeRow keeps to that by only ever advancing row_. zip64
        // lets the assembled file grow past the plain zip size limits.
        options.constant_memory = LXW_TRUE;
        options.use_zip64 = LXW_TRUE;
        book_ = workbook_new_opt(path_.constData(), &options);
        if (!book_) {
            error_ = QStringLiteral("não foi possível criar o arquivo");
            return false;
        }
        // There is one sheet only, plus a bold format for the header row.
        sheet_ = workbook_add_worksheet(book_, "Planilha1");
        lxw_format* bold = workbook_add_format(book_);
        format_set_bold(bold);
        for (const Column& c : columns_) {
            lxw_format* f = nullptr;
            // Text columns get no format (null) and the others a number format from numberFormat.
            // formats_ keeps one entry per column, so it is indexed by column number.
            if (c.kind != Kind::Text) {
                f = workbook_add_format(book_);
                formatCodes_ << numberFormat(c);
                format_set_num_format(f, formatCodes_.last().constData());
            }
            formats_ << f;
        }
        dateTime_ = workbook_add_format(book_);
        format_set_num_format(dateTime_, "dd/mm/yyyy hh:mm:ss");
        // The first row is frozen, so the titles stay visible while scrolling.
        worksheet_freeze_panes(sheet_, 1, 0);
        for (int c = 0; c < columns_.size(); ++c) {
            const QByteArray title = columns_[c].title.toUtf8();
            // Column width in characters comes from the title: the title length plus 2, but at
            // least 10, so a 20-character title gives 22.
            worksheet_set_column(sheet_, lxw_col_t(c), lxw_col_t(c), qMax(10, int(columns_[c].title.size()) + 2), nullptr);
            if (!check(worksheet_write_string(sheet_, 0, lxw_col_t(c), title.constData(), bold)))
                return false;
        }
        return true;
    }

    bool writeRow(const QVector<QVariant>& values) override
    {
        // row_ 0 is the header, so the first data row is row 1. Rows up to LXW_ROW_MAX - 1 are
        // accepted, and the message counts only data rows.
        ++row_;
        if (row_ >= LXW_ROW_MAX) {
            error_ = QStringLiteral("uma planilha .xlsx comporta no máximo %1 linhas; exporte para .csv")
                         .arg(LXW_ROW_MAX - 1);
            return false;
        }
        for (int c = 0; c < columns_.size(); ++c) {
            const QVariant& v = values.value(c);
            // A null value leaves its cell empty.
            if (v.isNull())
                continue;
            const lxw_col_t col = lxw_col_t(c);
            lxw_error e = LXW_NO_ERROR;
            const int type = v.metaType().id();
            if (type == QMetaType::QDate || type == QMetaType::QDateTime) {
                // A date becomes the start of that day, and an invalid date or date-time leaves
                // the cell empty. A date-time gets the date-and-time format; a plain date gets the
                // column's own format, which is dd/mm/yyyy for a Date column.
                const QDateTime at = type == QMetaType::QDate ? v.toDate().startOfDay() : v.toDateTime();
                if (!at.isValid())
                    continue;
                lxw_datetime dt{at.date().year(), at.date().month(), at.date().day(),
                                at.time().hour(), at.time().minute(), double(at.time().second())};
                e = worksheet_write_datetime(sheet_, row_, col, &dt,
                                             type == QMetaType::QDateTime ? dateTime_ : formats_[c]);
            } else if (columns_[c].kind == Kind::Number && numberOf(v)) {
                // Only Number columns write numbers, with the column's format; a number arriving
                // in a Text or Date column is written as text.
                e = worksheet_write_number(sheet_, row_, col, *numberOf(v), formats_[c]);
            } else {
                // Anything else, including a non-numeric value in a Number column, is written as
                // unformatted UTF-8 text.
                const QByteArray text = v.toString().toUtf8();
                e = worksheet_write_string(sheet_, row_, col, text.constData(), nullptr);
            }
            if (!check(e))
                return false;
        }
        return true;
    }

    bool finish() override
    {
        // workbook_close assembles the file and frees the workbook whatever it returns, so the
        // pointer is cleared first and the destructor does not free it again.
        lxw_workbook* book = book_;
        book_ = nullptr;
        return check(workbook_close(book));
    }

private:
    static QByteArray numberFormat(const Column& c)
    {
        // Example codes: decimals -1 gives "General"; a grouped column with 2 decimals gives
        // "#,##0.00", ignoring its integer digits; an ungrouped one with 3 integer digits and no
        // decimals gives "000".
        if (c.kind == Kind::Date)
            return "dd/mm/yyyy";
        if (c.decimals < 0)
            return "General";
        QByteArray f = c.grouped ? QByteArray("#,##0") : QByteArray(qMax(1, c.integerDigits), '0');
        if (c.decimals > 0)
            f += '.' + QByteArray(c.decimals, '0');
        return f;
    }

    bool check(lxw_error e)
    {
        if (e == LXW_NO_ERROR)
            return true;
        // Only the first error is kept, so the message names what failed first.
        if (error_.isEmpty())
            error_ = QString::fromUtf8(lxw_strerror(e));
        return false;
    }

    QList<Column> columns_;
    QByteArray path_;
    lxw_workbook* book_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    QList<lxw_format*> formats_;
    QList<QByteArray> formatCodes_;
    lxw_format* dateTime_ = nullptr;
    lxw_row_t row_ = 0;
};

}  // namespace

std::unique_ptr<Writer> create(const QString& path, Format format, const QList<Column>& columns, QString* error)
{
    // When opening fails, the error is written to *error, which must then point to a string, and
    // no writer is returned.
    if (format == Format::Csv) {
        auto w = std::make_unique<CsvWriter>(columns);
        if (w->open(path))
            return w;
        *error = w->error();
        return nullptr;
    }
    auto w = std::make_unique<XlsxWriter>(columns);
    if (w->open(path))
        return w;
    *error = w->error();
    return nullptr;
}

// ---------------------------------------------------------------- text

QString decodeText(const QByteArray& bytes, TextEncoding encoding, bool* windows1252)
{
    QByteArray data = bytes;
    // A UTF-8 byte-order mark is dropped whatever encoding was asked for.
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    if (encoding != TextEncoding::Windows1252) {
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString text = utf8.decode(data);
        // UTF-8 is kept when it decodes without error, or when UTF-8 was asked for; bad bytes then
        // become replacement characters. Any other setting except Windows1252 falls through to
        // Windows-1252 on a decoding error.
        if (!utf8.hasError() || encoding == TextEncoding::Utf8) {
            if (windows1252)
                *windows1252 = false;
            return text;
        }
    }
    // Windows-1252: Latin-1 but for 0x80-0x9F, which hold quotes, dashes, the euro and a few letters.
    static const char16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString text;
    text.reserve(data.size());
    // Each byte becomes one character: bytes 0x80–0x9F go through the table above, and every other
    // byte becomes the code point of the same value, so this decoding never fails.
    for (const char ch : data) {
        const uchar b = uchar(ch);
        text += b >= 0x80 && b < 0xA0 ? QChar(high[b - 0x80]) : QChar(b);
    }
    if (windows1252)
        *windows1252 = true;
    return text;
}

// ---------------------------------------------------------------- reading

namespace {

// Cells placed by position; gaps stay empty.
void put(QList<QVector<QVariant>>& rows, int row, int column, const QVariant& value)
{
    // A cell with a negative position, a null value or an empty string is not placed, so it never
    // creates rows.
    if (row < 0 || column < 0 || value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isEmpty()))
        return;
    // Rows are appended and a row is grown as needed. Cells skipped over are null QVariants, and
    // rows skipped over are empty.
    while (rows.size() <= row)
        rows.append(QVector<QVariant>());
    QVector<QVariant>& r = rows[row];
    if (r.size() <= column)
        r.resize(column + 1);
    r[column] = value;
}

Sheet readCsv(const QString& path, TextEncoding encoding)
{
    Sheet sheet;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        sheet.error = f.errorString();
        return sheet;
    }
    // The whole file is decoded at once, and the sheet records whether Windows-1252 was used.
    const QString text = decodeText(f.readAll(), encoding, &sheet.windows1252);
    // The separator is the one of ";", "," and tab that the first line has most of, outside quotes.
    QChar separator = ';';
    {
        int counts[3] = {0, 0, 0};
        bool quoted = false;
        for (const QChar c : text) {
            if (c == '"')
                quoted = !quoted;
            else if (!quoted && (c == '\n' || c == '\r'))
                break;
            else if (!quoted)
                counts[0] += c == ';', counts[1] += c == ',', counts[2] += c == '\t';
        }
        // Ties go to ';' first, then ','. "a,b;c" counts one of each and keeps ';'. Tab wins only
        // with strictly more than both.
        if (counts[1] > counts[0] && counts[1] >= counts[2])
            separator = ',';
        else if (counts[2] > counts[0] && counts[2] > counts[1])
            separator = '\t';
    }
    int row = 0, column = 0;
    QString cell;
    bool quoted = false, wasQuoted = false;
    // Ends the cell being read and moves to the next column. Empty cells are passed to put, which
    // skips them, but still advance the column.
    auto endCell = [&] {
        // ="0123": a code written so that spreadsheets keep it as text.
        if (!wasQuoted && cell.startsWith(QLatin1String("=\"")) && cell.endsWith('"') && cell.size() >= 3)
            cell = cell.mid(2, cell.size() - 3);
        put(sheet.rows, row, column, cell);
        cell.clear();
        wasQuoted = false;
        ++column;
    };
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // Inside quotes a doubled quote is one literal quote and a single quote closes the
            // field; separators and line breaks stay as text.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                cell += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                cell += c;
            }
        } else if (c == '"' && cell.isEmpty()) {
            // A quote opens a quoted field only at the start of a cell; anywhere else it is an
            // ordinary character, as in ="0123".
            quoted = wasQuoted = true;
        } else if (c == separator) {
            endCell();
        } else if (c == '\r' || c == '\n') {
            // CR LF counts as one line end; a lone CR or a lone LF also ends the line.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            endCell();
            ++row;
            column = 0;
        } else {
            cell += c;
        }
    }
    // A last line without a line end is still closed. After a final line end nothing is pending,
    // so no empty row is added.
    if (!cell.isEmpty() || column > 0)
        endCell();
    return sheet;
}

// The files of a zip (an .xlsx or an .ods) by name.
class Zip {
public:
    explicit Zip(const QString& path)
    {
        int err = 0;
        // The archive is opened read-only. On failure zip_ stays null and isOpen() says so; the
        // error code is not used.
        zip_ = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    }
    ~Zip()
    {
        // zip_discard closes the archive without writing anything to it.
        if (zip_)
            zip_discard(zip_);
    }
    bool isOpen() const { return zip_ != nullptr; }

    std::optional<QByteArray> file(const QString& name) const
    {
        const QByteArray n = name.toUtf8();
        zip_stat_t st;
        zip_stat_init(&st);
        // The entry must exist under exactly this name and report its size, which sizes the
        // buffer.
        if (zip_stat(zip_, n.constData(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            return std::nullopt;
        zip_file_t* f = zip_fopen(zip_, n.constData(), 0);
        if (!f)
            return std::nullopt;
        QByteArray data(qsizetype(st.size), Qt::Uninitialized);
        const zip_int64_t read = zip_fread(f, data.data(), st.size);
        zip_fclose(f);
        // A short read gives nothing rather than a truncated file.
        if (read != zip_int64_t(st.size))
            return std::nullopt;
        return data;
    }

private:
    zip_t* zip_ = nullptr;
};

// "AB12" -> column 27 (from 0).
int columnOf(QStringView ref)
{
    // Letters are read as base-26 digits with A=1 up to the first non-letter. "A1" gives 0; a
    // reference starting with a digit gives -1, which put() ignores.
    int column = 0;
    for (const QChar c : ref) {
        if (!c.isLetter())
            break;
        column = column * 26 + (c.toUpper().unicode() - 'A' + 1);
    }
    return column - 1;
}

bool isDateFormat(int id, const QString& code)
{
    // Number-format ids 14–22 and 45–47 count as dates outright. Any other id below 164 never
    // does, whatever code styles.xml lists for it.
    if ((id >= 14 && id <= 22) || (id >= 45 && id <= 47))
        return true;
    if (id < 164)
        return false;
    // A custom format is a date when, outside quotes and brackets, it has day, month or year letters.
    bool quoted = false, bracket = false;
    // Quoted text and anything inside brackets are passed over, so a d, m or y there does not make
    // the format a date.
    for (const QChar c : code) {
        if (c == '"')
            quoted = !quoted;
        else if (c == '[')
            bracket = true;
        else if (c == ']')
            bracket = false;
        else if (!quoted && !bracket && QStringLiteral("dmyDMY").contains(c))
            return true;
    }
    return false;
}

// Text of an element and its children, until its end (rich text runs included).
QString elementText(QXmlStreamReader& xml, const QString& skip = {})
{
    QString text;
    // The reader stands on the element's start, so depth starts at 1 and reaches 0 when its end is
    // read. The reader is left on that end element.
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            // Elements named skip are passed over whole and their text is not added. depth is
            // unchanged because skipCurrentElement also consumes their end.
            if (!skip.isEmpty() && xml.name() == skip) {
                xml.skipCurrentElement();
                break;
            }
            ++depth;
            break;
        case QXmlStreamReader::EndElement: --depth; break;
        case QXmlStreamReader::Characters: text += xml.text(); break;
        default: break;
        }
    }
    return text;
}

Sheet readXlsx(const QString& path)
{
    Sheet sheet;
    Zip zip(path);
    if (!zip.isOpen()) {
        sheet.error = QStringLiteral("o arquivo não é uma planilha .xlsx");
        return sheet;
    }
    // The first sheet: its relation id in the workbook, its file in the workbook's relations.
    QString sheetFile = QStringLiteral("xl/worksheets/sheet1.xml");
    // If workbook.xml or its relations are missing, or no relation matches, the default sheet1
    // path is used.
    if (const auto book = zip.file(QStringLiteral("xl/workbook.xml"))) {
        QXmlStreamReader xml(*book);
        QString rid;
        // Only the first sheet element is looked at; its attribute with the local name id gives
        // the relation id.
        while (!xml.atEnd() && rid.isEmpty())
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("sheet"))
                for (const auto& a : xml.attributes())
                    if (a.name() == QLatin1String("id"))
                        rid = a.value().toString();
        if (const auto rels = zip.file(QStringLiteral("xl/_rels/workbook.xml.rels"))) {
            QXmlStreamReader r(*rels);
            while (!r.atEnd())
                if (r.readNext() == QXmlStreamReader::StartElement && r.name() == QLatin1String("Relationship")
                    && r.attributes().value("Id") == rid) {
                    const QString target = r.attributes().value("Target").toString();
                    // A target starting with '/' is taken from the zip's root and any other is
                    // relative to xl/. The last matching Relationship wins.
                    sheetFile = target.startsWith('/') ? target.mid(1) : "xl/" + target;
                }
        }
    }
    QStringList shared;
    // Shared strings are kept in file order, so a cell of type s holding 3 takes the fourth. An
    // index outside the list gives an empty string, which put() skips.
    if (const auto strings = zip.file(QStringLiteral("xl/sharedStrings.xml"))) {
        QXmlStreamReader xml(*strings);
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("si"))
                shared << elementText(xml, QStringLiteral("rPh"));
    }
    // There is one flag per xf inside cellXfs, in order, so a cell's s attribute indexes it
    // directly. numFmt entries are found only if they come before cellXfs in the file.
    QVector<bool> dateStyles;
    if (const auto styles = zip.file(QStringLiteral("xl/styles.xml"))) {
        QXmlStreamReader xml(*styles);
        QHash<int, QString> codes;
        bool inCellXfs = false;
        while (!xml.atEnd()) {
            const auto t = xml.readNext();
            if (t == QXmlStreamReader::StartElement && xml.name() == QLatin1String("numFmt"))
                codes.insert(xml.attributes().value("numFmtId").toInt(), xml.attributes().value("formatCode").toString());
            else if (t == QXmlStreamReader::StartElement && xml.name() == QLatin1String("cellXfs"))
                inCellXfs = true;
            else if (t == QXmlStreamReader::EndElement && xml.name() == QLatin1String("cellXfs"))
                inCellXfs = false;
            else if (t == QXmlStreamReader::StartElement && inCellXfs && xml.name() == QLatin1String("xf")) {
                const int id = xml.attributes().value("numFmtId").toInt();
                dateStyles << isDateFormat(id, codes.value(id));
            }
        }
    }
    const auto data = zip.file(sheetFile);
    if (!data) {
        sheet.error = QStringLiteral("a planilha não tem folhas");
        return sheet;
    }
    QXmlStreamReader xml(*data);
    int row = -1, column = -1;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("row")) {
            const auto r = xml.attributes().value("r");
            // Row numbers in the file start at 1; a row without r follows the previous one. Each
            // row restarts the column count.
            row = r.isEmpty() ? row + 1 : r.toInt() - 1;
            column = -1;
        } else if (xml.name() == QLatin1String("c")) {
            const auto attrs = xml.attributes();
            const auto ref = attrs.value("r");
            // The column comes from the cell reference, or is the next column when r is missing.
            column = ref.isEmpty() ? column + 1 : columnOf(ref);
            const QString type = attrs.value("t").toString();
            // A missing s gives style 0, and a style past the list counts as not a date.
            const int style = attrs.value("s").toInt();
            QString value;
            bool hasValue = false;
            // Reads up to the cell's end, taking the text of v or is. A cell with neither, such as
            // a styled empty cell, is skipped.
            while (!(xml.readNext() == QXmlStreamReader::EndElement && xml.name() == QLatin1String("c")) && !xml.atEnd()) {
                if (xml.isStartElement() && (xml.name() == QLatin1String("v") || xml.name() == QLatin1String("is"))) {
                    value = elementText(xml, QStringLiteral("rPh"));
                    hasValue = true;
                }
            }
            if (!hasValue)
                continue;
            // For type s the value is an index into the shared strings.
            if (type == QLatin1String("s")) {
                put(sheet.rows, row, column, shared.value(value.toInt()));
            } else if (type.isEmpty() || type == QLatin1String("n")) {
                // A number in a date-styled cell becomes a day counted from the base day in the
                // code, floored so the time of day is dropped: 2.75 gives two days after it. Text
                // that does not parse as a number is kept as text.
                bool ok = false;
                const double d = value.toDouble(&ok);
                if (!ok)
                    put(sheet.rows, row, column, value);
                else if (dateStyles.value(style))
                    put(sheet.rows, row, column, QDate(1899, 12, 30).addDays(qint64(std::floor(d))));
                else
                    put(sheet.rows, row, column, d);
            } else {
                // Any other cell type is kept as its raw text.
                put(sheet.rows, row, column, value);
            }
        }
    }
    // Only errors in the sheet's own XML are reported; rows read before the error are kept.
    if (xml.hasError())
        sheet.error = QStringLiteral("a planilha está danificada (%1)").arg(xml.errorString());
    return sheet;
}

Sheet readOds(const QString& path)
{
    Sheet sheet;
    Zip zip(path);
    // A file that is not a zip and a zip without content.xml give the same error.
    const auto content = zip.isOpen() ? zip.file(QStringLiteral("content.xml")) : std::nullopt;
    if (!content) {
        sheet.error = QStringLiteral("o arquivo não é uma planilha .ods");
        return sheet;
    }
    QXmlStreamReader xml(*content);
    // row and column count from 0. rowRepeat holds the repeat count of the current row until that
    // row's end.
    int row = 0, column = 0, rowRepeat = 1;
    while (!xml.atEnd()) {
        const auto t = xml.readNext();
        if (t == QXmlStreamReader::EndElement && xml.name() == QLatin1String("table"))
            break;  // the first sheet only
        // Example: a row holding a value, with number-rows-repeated 3, is copied twice more. row
        // advances by 3 either way, so later rows keep their positions even when repeated empty
        // rows add nothing.
        if (t == QXmlStreamReader::EndElement && xml.name() == QLatin1String("table-row")) {
            // A row repeated with cells in it is that many rows; empty ones to the sheet's edge are not.
            if (row < sheet.rows.size())
                for (int i = 1; i < rowRepeat; ++i)
                    sheet.rows.append(sheet.rows[row]);
            row += rowRepeat;
            continue;
        }
        if (t != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("table-row")) {
            column = 0;
            // A missing or zero repeat count counts as 1.
            rowRepeat = qMax(1, xml.attributes().value("table:number-rows-repeated").toInt());
            continue;
        }
        // Covered cells still take up their columns, so later cells in the row stay in place.
        if (xml.name() != QLatin1String("table-cell") && xml.name() != QLatin1String("covered-table-cell"))
            continue;
        const auto attrs = xml.attributes();
        const int repeat = qMax(1, attrs.value("table:number-columns-repeated").toInt());
        const QString type = attrs.value("office:value-type").toString();
        QVariant value;
        // Typed values come from attributes: numbers as doubles, dates from the first 10
        // characters read as ISO (any time is dropped), and booleans as their text.
        if (type == QLatin1String("float") || type == QLatin1String("currency") || type == QLatin1String("percentage"))
            value = attrs.value("office:value").toDouble();
        else if (type == QLatin1String("date"))
            value = QDate::fromString(attrs.value("office:date-value").left(10).toString(), Qt::ISODate);
        else if (type == QLatin1String("boolean"))
            value = attrs.value("office:boolean-value").toString();
        // The text: paragraphs a line each; <text:s text:c="n"/> stands for n blanks.
        QStringList paragraphs;
        // current collects the paragraph being read. Each p start clears it and each p end appends
        // it, so text outside a p is dropped when the next p starts.
        QString current;
        int depth = 1;
        // depth starts at 1 for the cell itself, so the loop stops on the cell's end element.
        while (depth > 0 && !xml.atEnd()) {
            const auto k = xml.readNext();
            if (k == QXmlStreamReader::StartElement) {
                ++depth;
                // A text:s element adds its count of blanks, at least one; tabs and line breaks
                // become their characters.
                if (xml.name() == QLatin1String("p"))
                    current.clear();
                else if (xml.name() == QLatin1String("s"))
                    current += QString(qMax(1, xml.attributes().value("text:c").toInt()), ' ');
                else if (xml.name() == QLatin1String("tab"))
                    current += '\t';
                else if (xml.name() == QLatin1String("line-break"))
                    current += '\n';
            } else if (k == QXmlStreamReader::EndElement) {
                --depth;
                if (xml.name() == QLatin1String("p"))
                    paragraphs << current;
            } else if (k == QXmlStreamReader::Characters) {
                current += xml.text();
            }
        }
        // The text is the value only when no typed value was given, so a float cell gives its
        // number, not its shown text.
        if (value.isNull() && !paragraphs.isEmpty())
            value = paragraphs.join('\n');
        // Empty cells repeated to the sheet's edge are never placed.
        if (!value.isNull())
            for (int i = 0; i < repeat; ++i)
                put(sheet.rows, row, column + i, value);
        // The column advances by the repeat count even for empty cells, so later cells land in
        // their own columns.
        column += repeat;
    }
    if (xml.hasError())
        sheet.error = QStringLiteral("a planilha está danificada (%1)").arg(xml.errorString());
    return sheet;
}

}  // namespace

Sheet read(const QString& path, TextEncoding encoding)
{
    // The suffix picks the parser, case-insensitively, and anything other than csv or ods is read
    // as XLSX. The encoding only matters for CSV.
    const QString suffix = QFileInfo(path).suffix().toLower();
    Sheet sheet = suffix == QLatin1String("csv") ? readCsv(path, encoding)
                  : suffix == QLatin1String("ods") ? readOds(path)
                                                   : readXlsx(path);
    // Null cells at the end of each row are dropped, so every row ends at its last cell with a
    // value.
    for (auto& r : sheet.rows)
        while (!r.isEmpty() && r.last().isNull())
            r.removeLast();
    return sheet;
}

}  // namespace Spreadsheet
