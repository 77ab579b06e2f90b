#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The database's tables live in src/db/schema/*.sql (one file a subsystem, applied in name order).
// Upgrade and check compare a live database with a scratch copy of that schema built on the same
// server, so the files stay the one definition and no SQL parser is needed here.
namespace Schema {

QStringList statements();

// Creates every missing table in the connection's current database.
bool apply(QSqlDatabase& db, QString* error);

struct Difference {
    enum Kind { MissingTable, MissingColumn, NarrowerColumn, MissingIndex, ChangedIndex } kind;
    QString table;
    QString name;    // column or index
    QString detail;  // e.g. the live and wanted types
    QString describe() const;
};

// What the live database lacks against the schema. Builds and drops a scratch database.
bool compare(QSqlDatabase& db, QList<Difference>* out, QString* error);

// Adds missing tables, columns and keys, widens narrower columns and rebuilds keys whose columns
// changed, keeping every row.
// Each change made is appended to *log.
bool upgrade(QSqlDatabase& db, QStringList* log, QString* error);

// A schema statement as a server that takes at most `parts` columns in a key must read it: each
// longer key that is not unique keeps its first `parts` columns (MySQL takes 16, MariaDB 32).
QString withKeyPartsCapped(const QString& statement, int parts);

struct SeedOptions {
    QString adminPassword;   // the administrator's password in clear; stored hashed
    QString picturesFolder;  // cadparametos.fotos: an existing folder, ending with a separator
};
// Fills what the program needs to start, leaving tables that already have rows alone.
bool seed(QSqlDatabase& db, const SeedOptions& options, QString* error);

}  // namespace Schema
