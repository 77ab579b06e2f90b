#pragma once

#include "ui/Spreadsheet.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantHash>
#include <QVector>
#include <optional>

// Customers and products brought in from a spreadsheet: the file's columns matched to the
// registry's fields, every row checked as the registry screens would check it, and the good rows
// written together, all of them or none.
namespace RegistryImport {

enum class Target { Customers, Products };

struct Field {
    const char* name;     // the column it fills, or a name of our own for a looked-up value
    const char* caption;  // as the user sees it when matching columns
    bool required;
    const char* aliases;  // other titles a file may give the column, "|"-separated, plain lower case
    int width = 0;        // the most characters its column holds; 0: not a text column of its own
};
const QList<Field>& fields(Target target);

// For each field, the file column whose title names it, or -1.
QVector<int> matchColumns(Target target, const QVector<QVariant>& titles);

struct Row {
    int line = 0;               // the row's line in the file (the titles are line 1)
    QStringList texts;          // each field's text as read from the file, in fields() order
    QStringList problems;       // why the row cannot be imported; empty: it will be
    QVariantHash values;        // the registry's columns, looked up and read, for the write
};

// Reads every row after the titles through the matching and checks it: required fields, CPF,
// repeated CPF or internal code (in the file or in the database), municipality by code or by name
// and state, seller, section, numbers. Nothing when a lookup failed (the error box said why).
std::optional<QList<Row>> check(Target target, const Spreadsheet::Sheet& sheet, const QVector<int>& matching);

// Writes the rows without problems in one transaction; internal codes left empty are generated
// as the customer registry does. The number written, or nothing when nothing was (the user told why).
std::optional<int> write(Target target, const QList<Row>& rows);

}  // namespace RegistryImport
