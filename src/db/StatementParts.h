#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantHash>

class QSqlQuery;

// A list's statement taken apart: whether it is a plain ordered read of tables (which can be read
// by window), and its select list, tables, condition and order; the expression of a column, and
// keys written as literals. Owns the reading of SQL text outside quotes, brackets and comments.
// May call the quoting helper (SqlHelpers) only: nothing here runs a statement.
namespace StatementParts {

// A prepared statement takes exactly one statement, without the closing semicolon.
QString statementText(const QStringList& lines);

// A plain read of tables taken apart: the select list, the tables, the condition, the order.
struct Statement {
    bool windowable = false;
    QString select, from, where, order;
    QString table;  // the one table read, when only one is
    // A whole table read without an order: its rows come in the order of its primary key (the
    // server walks the table along it), which the list then names.
    bool inKeyOrder = false;
};

// Taken apart when it is a plain read; windowable false otherwise (grouped, limited, unioned...).
Statement takeApart(const QString& s);

// The items of a select list.
QStringList selectItems(const QString& list);

// The expression of the select list that gives the column of this name, or empty when the list
// does not say it plainly.
QString expressionOf(const Statement& st, const QString& name);

// The order names columns of the tables, not names given in the select list nor positions in it:
// the keys are read in that order without the select list.
bool orderReadsTables(const Statement& st);


// Binds the named parameters the text uses.
void bindParams(QSqlQuery& q, const QString& text, const QVariantHash& params);

}  // namespace StatementParts
