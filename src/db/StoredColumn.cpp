#include "db/StoredColumn.h"

#include <QByteArray>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlResult>
#include <QVariant>

#if __has_include(<mariadb/mysql.h>)
#include <mariadb/mysql.h>
#define VENTORA_STORED_ROWS 1
#endif

#ifdef VENTORA_STORED_ROWS

namespace {

// The pointer a driver handle holds, when it is of the type named (by its own name or the
// structure's).
template <typename T>
T* handleOf(const QVariant& handle, const char* typeName, const char* structName)
{
    if (!handle.isValid() || (qstrcmp(handle.typeName(), typeName) != 0 && qstrcmp(handle.typeName(), structName) != 0))
        return nullptr;
    return *static_cast<T* const*>(handle.constData());
}

// The statement whose result the query holds: the driver gives the result's description (its
// fields), which the statement shares; the connection lists its statements.
MYSQL_STMT* statementOf(QSqlQuery& query)
{
    if (!query.driver() || !query.result())
        return nullptr;
    const MYSQL_RES* meta = handleOf<MYSQL_RES>(query.result()->handle(), "MYSQL_RES*", "st_mysql_res*");
    MYSQL* connection = handleOf<MYSQL>(query.driver()->handle(), "MYSQL*", "st_mysql*");
    if (!meta || !connection || !meta->fields)
        return nullptr;
    for (LIST* l = connection->stmts; l; l = l->next) {
        auto* stmt = static_cast<MYSQL_STMT*>(l->data);
        if (stmt && stmt->fields == meta->fields && stmt->field_count == meta->field_count)
            return stmt;
    }
    return nullptr;
}

// Bytes a value of this type takes in a row, or -1 when the value carries its own length.
int fixedSize(enum_field_types type)
{
    switch (type) {
    case MYSQL_TYPE_NULL: return 0;
    case MYSQL_TYPE_TINY: return 1;
    case MYSQL_TYPE_SHORT: case MYSQL_TYPE_YEAR: return 2;
    case MYSQL_TYPE_LONG: case MYSQL_TYPE_INT24: case MYSQL_TYPE_FLOAT: return 4;
    case MYSQL_TYPE_LONGLONG: case MYSQL_TYPE_DOUBLE: return 8;
    default: return -1;
    }
}

bool isText(enum_field_types type)
{
    switch (type) {
    case MYSQL_TYPE_VARCHAR: case MYSQL_TYPE_VAR_STRING: case MYSQL_TYPE_STRING: case MYSQL_TYPE_ENUM:
    case MYSQL_TYPE_SET: case MYSQL_TYPE_TINY_BLOB: case MYSQL_TYPE_MEDIUM_BLOB: case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB: case MYSQL_TYPE_JSON:
        return true;
    default:
        return false;
    }
}

// Whole numbers but the smallest, which a null gives as a character of its own.
bool isWholeNumber(enum_field_types type)
{
    switch (type) {
    case MYSQL_TYPE_SHORT: case MYSQL_TYPE_YEAR: case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_INT24: case MYSQL_TYPE_LONGLONG:
        return true;
    default:
        return false;
    }
}

// A length as the rows write it (1, 3, 4 or 9 bytes); false past the end of the row.
bool readLength(const unsigned char*& p, const unsigned char* end, quint64* length)
{
    if (p >= end)
        return false;
    const unsigned char first = *p++;
    int bytes = 0;
    if (first < 251) {
        *length = first;
        return true;
    }
    if (first == 252)
        bytes = 2;
    else if (first == 253)
        bytes = 3;
    else if (first == 254)
        bytes = 8;
    else
        return false;
    if (end - p < bytes)
        return false;
    quint64 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    p += bytes;
    *length = v;
    return true;
}

// Calls take(row, p, end) for the value of the column in each stored row: p points at the value
// (nullptr for a null), end at the end of the row. False when the rows are not as expected.
template <typename Take>
bool eachValue(const MYSQL_STMT* stmt, int column, Take take)
{
    const MYSQL_FIELD* fields = stmt->fields;
    const int nullBytes = int((stmt->field_count + 9) / 8);
    quint64 r = 0;
    for (const MYSQL_ROWS* row = stmt->result.data; row; row = row->next, ++r) {
        if (r >= stmt->result.rows)
            return false;
        const auto* begin = reinterpret_cast<const unsigned char*>(row->data);
        const unsigned char* end = begin + row->length;
        // A status byte, the null flags (from the third bit on), then the values that are not null.
        if (row->length < unsigned(1 + nullBytes))
            return false;
        const unsigned char* nulls = begin + 1;
        const auto isNull = [nulls](int i) { return (nulls[(i + 2) / 8] >> ((i + 2) % 8)) & 1; };
        const unsigned char* p = begin + 1 + nullBytes;
        for (int i = 0; i < column; ++i) {
            if (isNull(i))
                continue;
            const int size = fixedSize(fields[i].type);
            quint64 length = 0;
            if (size >= 0)
                length = quint64(size);
            else if (!readLength(p, end, &length))
                return false;
            if (quint64(end - p) < length)
                return false;
            p += length;
        }
        if (!take(int(r), isNull(column) ? nullptr : p, end))
            return false;
    }
    return r == stmt->result.rows;
}

// The bytes of a text at p.
bool textAt(const unsigned char* p, const unsigned char* end, const char** data, qsizetype* size)
{
    quint64 length = 0;
    if (!readLength(p, end, &length) || quint64(end - p) < length)
        return false;
    *data = reinterpret_cast<const char*>(p);
    *size = qsizetype(length);
    return true;
}

// A whole number at p of the column's width, sign-extended unless unsigned.
bool numberAt(const unsigned char* p, const unsigned char* end, int size, bool isUnsigned, quint64* value)
{
    if (end - p < size)
        return false;
    quint64 v = 0;
    for (int b = size - 1; b >= 0; --b)
        v = (v << 8) | p[b];
    if (!isUnsigned) {
        const int shift = 64 - 8 * size;
        v = quint64(qint64(v << shift) >> shift);
    }
    *value = v;
    return true;
}

// The value at p of a column of text or of whole numbers: the text, or the number's bits.
struct Decoded {
    QString text;
    quint64 number = 0;
};

bool decodeAt(const unsigned char* p, const unsigned char* end, bool text, int size, bool isUnsigned, Decoded* out)
{
    if (!text)
        return numberAt(p, end, size, isUnsigned, &out->number);
    const char* data = nullptr;
    qsizetype length = 0;
    if (!textAt(p, end, &data, &length))
        return false;
    out->text = QString::fromUtf8(data, length);
    return true;
}

}  // namespace

bool readStoredColumnTexts(QSqlQuery& query, int column, int rows, QVector<QString>* texts)
{
    const MYSQL_STMT* stmt = statementOf(query);
    if (!stmt || column < 0 || unsigned(column) >= stmt->field_count || rows < 0 || stmt->result.rows != quint64(rows))
        return false;
    const MYSQL_FIELD& field = stmt->fields[column];
    const bool text = isText(field.type);
    if (!text && !isWholeNumber(field.type))
        return false;
    const bool isUnsigned = field.flags & UNSIGNED_FLAG;
    const int size = fixedSize(field.type);
    QVector<QString> out(rows);
    const bool ok = eachValue(stmt, column, [&](int r, const unsigned char* p, const unsigned char* end) {
        if (!p) {
            // As a null value reads: an empty text, or a number's zero.
            if (!text)
                out[r] = QStringLiteral("0");
            return true;
        }
        Decoded v;
        if (!decodeAt(p, end, text, size, isUnsigned, &v))
            return false;
        out[r] = text ? std::move(v.text) : isUnsigned ? QString::number(v.number) : QString::number(qint64(v.number));
        return true;
    });
    if (!ok)
        return false;
    *texts = std::move(out);
    return true;
}

bool readStoredColumnValues(QSqlQuery& query, int column, QVector<QVariant>* values)
{
    const MYSQL_STMT* stmt = statementOf(query);
    if (!stmt || column < 0 || unsigned(column) >= stmt->field_count || query.size() < 0
        || stmt->result.rows != quint64(query.size()))
        return false;
    const MYSQL_FIELD& field = stmt->fields[column];
    const bool isUnsigned = field.flags & UNSIGNED_FLAG;
    // The types the driver gives these columns; binary texts (bytes) are left to it.
    QMetaType type;
    switch (field.type) {
    case MYSQL_TYPE_LONG: case MYSQL_TYPE_INT24:
        type = isUnsigned ? QMetaType::fromType<uint>() : QMetaType::fromType<int>();
        break;
    case MYSQL_TYPE_LONGLONG:
        type = isUnsigned ? QMetaType::fromType<qulonglong>() : QMetaType::fromType<qlonglong>();
        break;
    default:
        if (!isText(field.type) || (field.flags & BINARY_FLAG))
            return false;
        type = QMetaType::fromType<QString>();
        break;
    }
    const bool text = type == QMetaType::fromType<QString>();
    const int size = fixedSize(field.type);
    QVector<QVariant> out(qsizetype(stmt->result.rows));
    const bool ok = eachValue(stmt, column, [&](int r, const unsigned char* p, const unsigned char* end) {
        if (!p) {
            out[r] = QVariant(type);
            return true;
        }
        Decoded v;
        if (!decodeAt(p, end, text, size, isUnsigned, &v))
            return false;
        switch (type.id()) {
        case QMetaType::QString: out[r] = std::move(v.text); break;
        case QMetaType::Int: out[r] = int(qint64(v.number)); break;
        case QMetaType::UInt: out[r] = uint(v.number); break;
        case QMetaType::LongLong: out[r] = qlonglong(v.number); break;
        default: out[r] = qulonglong(v.number); break;
        }
        return true;
    });
    if (!ok)
        return false;
    *values = std::move(out);
    return true;
}

#else

bool readStoredColumnTexts(QSqlQuery&, int, int, QVector<QString>*) { return false; }
bool readStoredColumnValues(QSqlQuery&, int, QVector<QVariant>*) { return false; }

#endif
