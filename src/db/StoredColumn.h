#pragma once

#include <QString>
#include <QVariant>
#include <QVector>

class QSqlQuery;

// The texts of one column of every row of a query's stored result, as value(column).toString()
// gives them, read in one pass over the rows the client library keeps, without making each row
// current: making a row current converts every column of it, and a filter over 100,000 rows of a
// 212-column table spent nearly all its time there.
//
// Only for the server's own driver and columns of text or whole numbers; false (and nothing read)
// for anything else, and the caller reads row by row.
bool readStoredColumnTexts(QSqlQuery& query, int column, int rows, QVector<QString>* texts);

// The values of one column of every row of a query's stored result, as value(column) gives them:
// for columns of text (not bytes) and whole numbers of 3 bytes and more; false for anything else.
bool readStoredColumnValues(QSqlQuery& query, int column, QVector<QVariant>* values);
