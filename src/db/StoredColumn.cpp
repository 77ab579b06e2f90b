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

}  // namespace

bool readStoredColumnTexts(QSqlQuery& query, int column, int rows, QVector<QString>* texts)
{
    MYSQL_STMT* stmt = statementOf(query);
    if (!stmt || column < 0 || unsigned(column) >= stmt->field_count || rows < 0 || stmt->result.rows != quint64(rows))
        return false;
    const MYSQL_FIELD* fields = stmt->fields;
    const enum_field_types type = fields[column].type;
    const bool text = isText(type);
    if (!text && !isWholeNumber(type))
        return false;
    const bool isUnsigned = fields[column].flags & UNSIGNED_FLAG;
    const int nullBytes = int((stmt->field_count + 9) / 8);
    QVector<QString> out(rows);
    int r = 0;
    for (const MYSQL_ROWS* row = stmt->result.data; row; row = row->next, ++r) {
        if (r >= rows)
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
        if (isNull(column)) {
            // As a null value reads: an empty text, or a number's zero.
            if (!text)
                out[r] = QStringLiteral("0");
            continue;
        }
        if (text) {
            quint64 length = 0;
            if (!readLength(p, end, &length) || quint64(end - p) < length)
                return false;
            out[r] = QString::fromUtf8(reinterpret_cast<const char*>(p), qsizetype(length));
        } else {
            const int size = fixedSize(type);
            if (end - p < size)
                return false;
            quint64 v = 0;
            for (int b = size - 1; b >= 0; --b)
                v = (v << 8) | p[b];
            if (isUnsigned) {
                out[r] = QString::number(v);
            } else {
                // Sign-extended from the value's width.
                const int shift = 64 - 8 * size;
                out[r] = QString::number(qint64(v << shift) >> shift);
            }
        }
    }
    if (r != rows)
        return false;
    *texts = std::move(out);
    return true;
}

#else

bool readStoredColumnTexts(QSqlQuery&, int, int, QVector<QString>*) { return false; }

#endif
