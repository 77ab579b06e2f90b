/*
 * Keeps a MySQL or MariaDB database in step with the schema files bundled under :/db/schema. apply
 * runs every table statement and then the audit trigger statements. compare and upgrade first
 * build the schema in a scratch database on the same server, read both catalogues from
 * information_schema into maps keyed by lower-case name, and diff them. upgrade then runs the
 * table statements again, adds or widens columns, and adds or replaces keys, reading the live
 * catalogue afresh before each stage; it ends by filling incomplete rows and running the triggers.
 * seed fills empty tables with starting rows and the municipality list.
 */
#include "db/Schema.h"

#include "db/Audit.h"
#include "db/Database.h"
#include "db/PasswordHash.h"
#include "db/SqlHelpers.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <QVariant>
#include <optional>

namespace Schema {
namespace {

QString errorText(const QSqlQuery& q)
{
    const QSqlError e = q.lastError();
    // Prefers the server's own message; the driver's text is used only when the server gave none.
    return e.databaseText().isEmpty() ? e.text() : e.databaseText();
}

// On failure a non-null error gets the message plus the first 300 characters of the statement. A
// null error lets a caller ignore the outcome, as withReference does when it switches back and
// drops the scratch database.
bool run(QSqlDatabase& db, const QString& sql, QString* error)
{
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    if (error)
        *error = errorText(q) + "\n" + sql.left(300);
    return false;
}

QString currentDatabase(QSqlDatabase& db)
{
    QSqlQuery q(db);
    q.exec("select database()");
    // Empty when no default database is selected (database() returns NULL) or when the query
    // fails.
    return q.next() ? q.value(0).toString() : QString();
}

// One row of information_schema.columns. defaultIsNull is kept apart from defaultValue because a
// column with no default and one whose default reads as the text NULL must both be told from a
// real default. charLength is 0 for types without a character length.
struct Column {
    QString name, columnType, dataType, nullable, defaultValue, extra;
    bool defaultIsNull = true;
    qint64 charLength = 0;
    int precision = 0, scale = 0;
    int position = 0;
};

// columns follow seq_in_index, so a key on (a, b) lists a before b.
struct IndexDef {
    QString name;
    bool unique = false;
    QStringList columns;
};

struct TableDef {
    QString name;
    QList<Column> columns;  // in ordinal order
    QMap<QString, IndexDef> indexes;  // by lower-case name
    // Case-insensitive linear search; the pointer stays valid only while columns is not changed.
    const Column* column(const QString& n) const
    {
        for (const Column& c : columns)
            if (c.name.compare(n, Qt::CaseInsensitive) == 0)
                return &c;
        return nullptr;
    }
};

using Catalog = QMap<QString, TableDef>;  // by lower-case table name

// Adds to *out without clearing it, so a caller that reads again must clear first, as upgrade
// does. When the index query fails, *out already holds the columns.
bool readCatalog(QSqlDatabase& db, const QString& schema, Catalog* out, QString* error)
{
    QSqlQuery q(db);
    q.prepare("select table_name, column_name, column_type, data_type, is_nullable, column_default, extra,"
              " character_maximum_length, numeric_precision, numeric_scale, ordinal_position"
              " from information_schema.columns where table_schema = ? order by table_name, ordinal_position");
    q.addBindValue(schema);
    if (!q.exec()) {
        if (error)
            *error = errorText(q);
        return false;
    }
    while (q.next()) {
        const QString table = q.value(0).toString();
        // operator[] creates the table's entry on its first column row; later rows append in
        // ordinal order.
        TableDef& t = (*out)[table.toLower()];
        t.name = table;
        Column c;
        c.name = q.value(1).toString();
        c.columnType = q.value(2).toString();
        c.dataType = q.value(3).toString().toLower();
        c.nullable = q.value(4).toString();
        c.defaultIsNull = q.value(5).isNull();
        c.defaultValue = q.value(5).toString();
        c.extra = q.value(6).toString();
        c.charLength = q.value(7).toLongLong();
        c.precision = q.value(8).toInt();
        c.scale = q.value(9).toInt();
        c.position = q.value(10).toInt();
        t.columns << c;
    }
    // information_schema.statistics has one row per key column, so a two-column key arrives as two
    // rows and is built up under one lower-case key name.
    q.prepare("select table_name, index_name, non_unique, column_name from information_schema.statistics"
              " where table_schema = ? order by table_name, index_name, seq_in_index");
    q.addBindValue(schema);
    if (!q.exec()) {
        if (error)
            *error = errorText(q);
        return false;
    }
    while (q.next()) {
        TableDef& t = (*out)[q.value(0).toString().toLower()];
        IndexDef& i = t.indexes[q.value(1).toString().toLower()];
        i.name = q.value(1).toString();
        i.unique = q.value(2).toInt() == 0;
        i.columns << q.value(3).toString();
    }
    return true;
}

// A failed query counts as MySQL.
bool isMariaDb(QSqlDatabase& db)
{
    QSqlQuery q(db);
    q.exec("select version()");
    return q.next() && q.value(0).toString().contains("MariaDB", Qt::CaseInsensitive);
}

// The column's definition as ALTER TABLE wants it, rebuilt from the catalogue.
QString columnDefinition(const Column& c, bool mariaDb)
{
    // On MySQL a default reported as X becomes DEFAULT 'X', with embedded quotes doubled.
    // CURRENT_TIMESTAMP stays bare because it is an expression. MariaDB's text is passed through
    // as it comes, already quoted.
    QString def = "`" + c.name + "` " + c.columnType;
    def += c.nullable == "NO" ? " NOT NULL" : " NULL";
    // MariaDB reports defaults as SQL (quoted literals, NULL); MySQL reports the bare value.
    if (!c.defaultIsNull && c.defaultValue != "NULL") {
        const bool literalNeedsQuotes = !mariaDb && !c.defaultValue.startsWith("CURRENT_TIMESTAMP", Qt::CaseInsensitive);
        def += " DEFAULT " + (literalNeedsQuotes ? "'" + QString(c.defaultValue).replace("'", "''") + "'" : c.defaultValue);
    }
    if (c.extra.contains("auto_increment", Qt::CaseInsensitive))
        def += " AUTO_INCREMENT";
    return def;
}

// Matches tinytext through longtext, varchar and char.
bool isTextType(const QString& t) { return t.endsWith("text") || t == "varchar" || t == "char"; }

// True when the live column cannot hold every value the wanted one can.
bool narrower(const Column& live, const Column& want)
{
    // Same type: varchar(30) live against varchar(60) wanted is narrower. For decimal, live (10,2)
    // against (12,2) keeps 8 integer digits where 10 are wanted, so it is narrower too. Different
    // types outside the text family are never reported, so int against bigint gives false.
    if (live.dataType == want.dataType) {
        if (want.charLength > 0 && live.charLength < want.charLength)
            return true;
        if (want.dataType == "decimal")
            return live.precision - live.scale < want.precision - want.scale || live.scale < want.scale;
        return false;
    }
    // varchar to text and the like: only widen within the text family.
    return isTextType(live.dataType) && isTextType(want.dataType) && live.charLength < want.charLength;
}

// Adds the key; one whose columns changed is dropped and added again in the same statement.
QString indexSql(const QString& table, const IndexDef& i, bool replacing = false)
{
    // A primary key is only ever added, never dropped, whatever replacing says. A replaced key
    // t.idx unique on (a, b) gives: alter table `t` drop index `idx`, add unique index `idx` (`a`,
    // `b`).
    QStringList cols;
    for (const QString& c : i.columns)
        cols << "`" + c + "`";
    if (i.name.compare("PRIMARY", Qt::CaseInsensitive) == 0)
        return QStringLiteral("alter table `%1` add primary key (%2)").arg(table, cols.join(", "));
    const QString drop = replacing ? QStringLiteral("drop index `%1`, ").arg(i.name) : QString();
    return QStringLiteral("alter table `%1` %2add %3index `%4` (%5)")
        .arg(table, drop, i.unique ? "unique " : "", i.name, cols.join(", "));
}

// Builds the schema in a scratch database on the same server, reads both catalogues, drops it.
bool withReference(QSqlDatabase& db, Catalog* live, Catalog* want, QString* error)
{
    const QString target = currentDatabase(db);
    // Fails before anything is created, since the scratch database could not be left again without
    // a name to return to.
    if (target.isEmpty()) {
        if (error)
            *error = "no database selected";
        return false;
    }
    // A random 32-bit number as eight zero-padded hex digits, so two runs at once are unlikely to
    // pick the same name.
    const QString ref = QStringLiteral("ventora_ref_%1").arg(QRandomGenerator::global()->generate(), 8, 16, QChar('0'));
    if (!run(db, "create database `" + ref + "`", error))
        return false;
    // Whatever apply does, the connection goes back to the target and the scratch database is
    // dropped, ignoring errors. The catalogues are read only when the build succeeded: want from
    // the scratch copy, live from the target.
    bool ok = run(db, "use `" + ref + "`", error) && apply(db, error);
    run(db, "use `" + target + "`", nullptr);
    ok = ok && readCatalog(db, ref, want, error) && readCatalog(db, target, live, error);
    run(db, "drop database `" + ref + "`", nullptr);
    return ok;
}

bool sameKey(const IndexDef& a, const IndexDef& b)
{
    // Column order counts: (a, b) and (b, a) are different keys. Names are compared
    // case-insensitively.
    if (a.unique != b.unique || a.columns.size() != b.columns.size())
        return false;
    for (int c = 0; c < a.columns.size(); ++c)
        if (a.columns[c].compare(b.columns[c], Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

// Walks only the wanted tables, so extra live tables, columns and keys are never reported. A
// missing PRIMARY is reported, but a changed one is not.
QList<Difference> diff(const Catalog& live, const Catalog& want)
{
    QList<Difference> out;
    for (const TableDef& t : want) {
        const auto lt = live.find(t.name.toLower());
        if (lt == live.end()) {
            out << Difference{Difference::MissingTable, t.name, {}, {}};
            continue;
        }
        for (const Column& c : t.columns) {
            const Column* lc = lt->column(c.name);
            if (!lc)
                out << Difference{Difference::MissingColumn, t.name, c.name, c.columnType};
            else if (narrower(*lc, c))
                out << Difference{Difference::NarrowerColumn, t.name, c.name, lc->columnType + " < " + c.columnType};
        }
        for (const IndexDef& i : t.indexes) {
            const auto li = lt->indexes.find(i.name.toLower());
            if (li == lt->indexes.end())
                out << Difference{Difference::MissingIndex, t.name, i.name, i.columns.join(",")};
            else if (!sameKey(*li, i) && i.name.compare("PRIMARY", Qt::CaseInsensitive) != 0)
                out << Difference{Difference::ChangedIndex, t.name, i.name,
                                  li->columns.join(",") + " -> " + i.columns.join(",")};
        }
    }
    return out;
}

bool tableEmpty(QSqlDatabase& db, const QString& table)
{
    QSqlQuery q(db);
    // True only when the query succeeds and finds no row, so a table that cannot be read counts as
    // not empty and seed leaves it alone.
    return q.exec("select 1 from " + table + " limit 1") && !q.next();
}

// How many values the columns hold more than once (NULLs never count), before a unique key is added.
std::optional<int> repeatedValues(QSqlDatabase& db, const QString& table, const QStringList& columns, QString* error)
{
    // Rows with a NULL in any key column are left out, matching unique indexes, which accept
    // repeated NULLs. With rows (1,A), (1,A), (2,B), (2,B), (3,C) the result is 2.
    QStringList cols, notNull;
    for (const QString& c : columns) {
        cols << "`" + c + "`";
        notNull << "`" + c + "` is not null";
    }
    QSqlQuery q(db);
    const QString sql = "select count(*) from (select 1 from `" + table + "` where " + notNull.join(" and ")
                        + " group by " + cols.join(", ") + " having count(*) > 1) repeats";
    if (!q.exec(sql) || !q.next()) {
        if (error)
            *error = errorText(q) + "\n" + sql;
        return std::nullopt;
    }
    return q.value(0).toInt();
}

}  // namespace

// For example: narrower column t.c (varchar(30) < varchar(60)).
QString Difference::describe() const
{
    switch (kind) {
    case MissingTable: return "missing table " + table;
    case MissingColumn: return "missing column " + table + "." + name + " (" + detail + ")";
    case NarrowerColumn: return "narrower column " + table + "." + name + " (" + detail + ")";
    case MissingIndex: return "missing index " + table + "." + name + " (" + detail + ")";
    case ChangedIndex: return "changed index " + table + "." + name + " (" + detail + ")";
    }
    return {};
}

QStringList statements()
{
    QStringList out;
    QDir dir(":/db/schema");
    // Files run in name order, and an unreadable file is skipped. Whole-line comments and blank
    // lines are dropped. A statement ends at a line whose trimmed text ends with a semicolon,
    // which is cut off; trailing text with no semicolon is still returned as a last statement.
    for (const QString& name : dir.entryList({"*.sql"}, QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        QString current;
        QTextStream in(&f);
        while (!in.atEnd()) {
            const QString line = in.readLine();
            const QString trimmed = line.trimmed();
            if (trimmed.startsWith("--") || trimmed.isEmpty())
                continue;
            current += line + "\n";
            if (trimmed.endsWith(';')) {
                out << current.trimmed().chopped(1);
                current.clear();
            }
        }
        if (!current.trimmed().isEmpty())
            out << current.trimmed();
    }
    return out;
}

// Only plain KEY lines match, since UNIQUE KEY and PRIMARY KEY lines do not begin with KEY. With
// parts 2, the line "  KEY idx (a, b(20), c)," becomes "  KEY idx (a, b(20)),".
QString withKeyPartsCapped(const QString& statement, int parts)
{
    // A key's line: "KEY name (a, b(20), c)," with an optional comma.
    static const QRegularExpression keyLine(QStringLiteral(R"(^(\s*KEY\s+\S+\s*\()(.*)(\)\s*,?\s*)$)"),
                                            QRegularExpression::CaseInsensitiveOption);
    QStringList lines = statement.split('\n');
    for (QString& line : lines) {
        const QRegularExpressionMatch m = keyLine.match(line);
        if (!m.hasMatch())
            continue;
        // Columns are split at the commas outside a prefix length's parentheses.
        QStringList columns;
        QString column;
        int depth = 0;
        for (const QChar ch : m.captured(2)) {
            // Depth keeps the comma inside a prefix such as b(20) or a nested parenthesis from
            // splitting a column.
            depth += ch == '(' ? 1 : ch == ')' ? -1 : 0;
            if (ch == ',' && depth == 0) {
                columns << column.trimmed();
                column.clear();
            } else {
                column += ch;
            }
        }
        columns << column.trimmed();
        if (columns.size() > parts)
            line = m.captured(1) + columns.mid(0, parts).join(", ") + m.captured(3);
    }
    return lines.join('\n');
}

namespace {

bool applyTables(QSqlDatabase& db, QString* error)
{
    // MySQL takes at most 16 columns in a key; a longer key keeps its first 16 there.
    const bool maria = isMariaDb(db);
    // Stops at the first statement that fails; the earlier ones stay applied.
    for (const QString& s : statements())
        if (!run(db, maria ? s : withKeyPartsCapped(s, 16), error))
            return false;
    return true;
}

// The audit triggers read the columns they record: made once every table has them.
bool applyTriggers(QSqlDatabase& db, QString* error)
{
    for (const QString& s : Audit::triggerStatements())
        if (!run(db, s, error))
            return false;
    return true;
}

}  // namespace

// Tables come before triggers because the triggers read the tables' columns.
bool apply(QSqlDatabase& db, QString* error)
{
    return applyTables(db, error) && applyTriggers(db, error);
}

// *out is written only when both catalogues were read.
bool compare(QSqlDatabase& db, QList<Difference>* out, QString* error)
{
    Catalog live, want;
    if (!withReference(db, &live, &want, error))
        return false;
    *out = diff(live, want);
    return true;
}

namespace {

// Rows older versions of the program left incomplete, filled from what the database already holds.
// Each statement touches only rows still lacking the value, so running upgrade again changes nothing.
bool mendData(QSqlDatabase& db, QStringList* log, QString* error)
{
    struct Mend {
        const char* what;
        const char* sql;
    };
    static const Mend mends[] = {
        // Pads made before they carried their trip's route and dates: the sales by route and by
        // seller group them by route and choose them by departure or return.
        {"pads given their trip's route",
            "update cadbloco b join cadlote l on l.codlote = b.codlote set b.codrota = l.codrota"
            " where (b.codrota is null or b.codrota = 0) and l.codrota > 0"},
        {"pads given their trip's departure",
            "update cadbloco b join cadlote l on l.codlote = b.codlote set b.dtsaida = l.dtsaida"
            " where b.dtsaida is null and l.dtsaida is not null"},
        {"pads given their trip's return",
            "update cadbloco b join cadlote l on l.codlote = b.codlote set b.dtvolta = ifnull(l.dtchegada, b.dtprevisao)"
            " where b.dtvolta is null and ifnull(l.dtchegada, b.dtprevisao) is not null"},
        // Payments received against a customer's kit name the chief of the kit's trip: the
        // receivables list joins the chief, and a row without one would never be listed.
        {"kit payments given their trip's chief",
            "update contasreceber r join cadlote l on l.codlote = r.CodLote set r.codchefe = l.CodFunc"
            " where r.codclientekit is not null and r.codchefe is null and l.CodFunc is not null"},
    };
    // Each mend runs even when an earlier one changed nothing, and the first failure stops the
    // rest.
    for (const Mend& m : mends) {
        QSqlQuery q(db);
        if (!q.exec(QString::fromLatin1(m.sql))) {
            if (error)
                *error = errorText(q) + "\n" + QString::fromLatin1(m.sql).left(300);
            return false;
        }
        // Only mends that changed rows are logged, as "what: count".
        if (q.numRowsAffected() > 0 && log)
            *log << QStringLiteral("%1: %2").arg(QString::fromLatin1(m.what)).arg(q.numRowsAffected());
    }
    return true;
}

}  // namespace

// Catalogue differences are worked off in stages. Each stage reads the live catalogue again, so it
// sees what the stage before it created.
bool upgrade(QSqlDatabase& db, QStringList* log, QString* error)
{
    Catalog live, want;
    if (!withReference(db, &live, &want, error))
        return false;
    const bool maria = isMariaDb(db);
    const QString target = currentDatabase(db);
    // Logs only statements that ran, so the log lists what was changed.
    auto change = [&](const QString& sql) {
        if (!run(db, sql, error))
            return false;
        if (log)
            *log << sql;
        return true;
    };
    // Missing tables come from the schema files themselves (create table if not exists).
    for (const TableDef& t : want)
        if (!live.contains(t.name.toLower()) && log)
            *log << "create table " + t.name;
    if (!applyTables(db, error))
        return false;

    // Columns first, then keys, each against a fresh reading of the live catalogue.
    live.clear();
    // Tables just created are read here, so their columns and keys are not reported as missing
    // below.
    if (!readCatalog(db, target, &live, error))
        return false;
    for (const Difference& d : diff(live, want)) {
        const TableDef& t = want[d.table.toLower()];
        const TableDef& lt = live[d.table.toLower()];
        if (d.kind == Difference::MissingColumn) {
            // A column at position 5 is placed after the wanted column at position 4, but only
            // when that one already exists live; otherwise it is appended. This relies on the
            // wanted columns being numbered 1..n in order.
            const Column& c = *t.column(d.name);
            QString sql = "alter table `" + lt.name + "` add column " + columnDefinition(c, maria);
            // Keep the schema's column order, so full-row reads list columns as the schema does.
            if (c.position > 1 && lt.column(t.columns[c.position - 2].name))
                sql += " after `" + t.columns[c.position - 2].name + "`";
            // An auto-increment column must be a key from the moment it exists.
            if (c.extra.contains("auto_increment", Qt::CaseInsensitive))
                sql += lt.indexes.contains("primary") ? ", add unique key (`" + c.name + "`)"
                                                      : ", add primary key (`" + c.name + "`)";
            if (!change(sql))
                return false;
        } else if (d.kind == Difference::NarrowerColumn) {
            // Narrower columns are redefined whole from the wanted definition, including NULL,
            // default and auto-increment.
            if (!change("alter table `" + lt.name + "` modify column " + columnDefinition(*t.column(d.name), maria)))
                return false;
        }
    }
    live.clear();
    // Read again so the keys created with auto-increment columns above are visible to the coverage
    // check.
    if (!readCatalog(db, target, &live, error))
        return false;
    for (const Difference& d : diff(live, want)) {
        const bool replacing = d.kind == Difference::ChangedIndex;
        if (d.kind != Difference::MissingIndex && !replacing)
            continue;
        const TableDef& lt = live[d.table.toLower()];
        const IndexDef& i = want[d.table.toLower()].indexes[d.name.toLower()];
        // A key added with an auto-increment column above covers the same columns under another name.
        bool covered = false;
        for (const IndexDef& have : lt.indexes)
            covered = covered || (!replacing && have.columns == i.columns && (have.unique || !i.unique));
        if (covered)
            continue;
        // A unique key is checked first, because adding it over repeated values would fail.
        if (i.unique) {
            const std::optional<int> repeated = repeatedValues(db, lt.name, i.columns, error);
            if (!repeated)
                return false;
            if (*repeated > 0) {
                // An older database may hold repeats: the upgrade goes on without that key.
                if (log)
                    *log << QStringLiteral("unique key %1 on %2 (%3) not %4: %5 value(s) repeated; make them"
                                           " unique and run upgrade again")
                                .arg(i.name, lt.name, i.columns.join(", "), replacing ? "changed" : "added")
                                .arg(*repeated);
                continue;
            }
        }
        // A changed key is dropped and re-added in one statement, so the table is never left
        // without it.
        if (!change(indexSql(lt.name, i, replacing)))
            return false;
    }
    // Mends run after the columns they fill exist; the triggers run last, once every table has
    // them.
    return mendData(db, log, error) && applyTriggers(db, error);
}

bool seed(QSqlDatabase& db, const SeedOptions& o, QString* error)
{
    QStringList sql;
    // Each table is seeded only while empty, so seed can run again without adding duplicates. The
    // admin password is stored only as the hash from PasswordHash::make.
    if (tableEmpty(db, "cadempresa"))
        sql << "insert into cadempresa (codempresa, razaosocial, fantasia, Apelido, AliqEspecifica)"
               " values (1, 'MINHA EMPRESA', 'MINHA EMPRESA', 'MATRIZ', 'N')";
    if (tableEmpty(db, "cadparametos"))
        sql << "insert into cadparametos (codfilial, fotos, modelimpressao, qtdediasentregaservico) values (1, "
                   + sqlText(o.picturesFolder) + ", 1, 0)";
    if (tableEmpty(db, "paramgerais"))
        sql << "insert into paramgerais (editDtVenda, modDtQuitacao, imprimeDevolucao) values ('N', 'N', 'N')";
    if (tableEmpty(db, "cadmoeda"))
        sql << "insert into cadmoeda (codmoeda, moeda, tipo) values (1, 'DINHEIRO', 'D'), (2, 'CHEQUE', 'CH')";
    if (tableEmpty(db, "cadperfil"))
        sql << "insert into cadperfil (codperfil, perfil) values (1, 'ADMINISTRADOR')";
    if (tableEmpty(db, "cadusuario"))
        sql << "insert into cadusuario (codusur, login, senha, perfil, depto, status, codfilial)"
               " values (1, 'ADMIN', "
                   + sqlText(PasswordHash::make(o.adminPassword)) + ", 1, 'ADMINISTRACAO', 'S', 1)";
    if (tableEmpty(db, "tipologradouro"))
        sql << "insert into tipologradouro (Logradouro) values ('ALAMEDA'), ('AVENIDA'), ('ESTRADA'), ('LARGO'),"
               " ('PRACA'), ('RODOVIA'), ('RUA'), ('TRAVESSA'), ('VIA'), ('VILA')";
    // Inserts run in order and stop at the first failure; earlier inserts stay.
    for (const QString& s : sql)
        if (!run(db, s, error))
            return false;

    // The municipality list is loaded only into an empty table, from a resource of tab-separated
    // lines with four fields.
    if (tableEmpty(db, "u_nfe_municipios")) {
        QFile f(":/db/seed/municipios.tsv");
        if (!f.open(QIODevice::ReadOnly)) {
            if (error)
                *error = "municipality list missing from the program";
            return false;
        }
        QTextStream in(&f);
        QStringList rows;
        auto flush = [&]() {
            if (rows.isEmpty())
                return true;
            const bool ok = run(db, "insert into u_nfe_municipios (id, iduf, nome, codpais, uf, pais, cepmu) values "
                                        + rows.join(","), error);
            rows.clear();
            return ok;
        };
        while (!in.atEnd()) {
            const QString line = in.readLine();
            if (line.startsWith('#') || line.isEmpty())
                continue;
            const QStringList p = line.split('\t');
            // Lines without exactly four fields are skipped. A field that is not a number becomes
            // 0 through toInt.
            if (p.size() != 4)
                continue;
            rows << QStringLiteral("(%1, %2, %3, 1058, %4, 'BRASIL', '')")
                        .arg(p[0].toInt())
                        .arg(p[1].toInt())
                        .arg(sqlText(p[2]), sqlText(p[3]));
            // Rows go in batches of 1000 per insert: 2500 lines make inserts of 1000, 1000 and, at
            // the final flush, 500.
            if (rows.size() >= 1000 && !flush())
                return false;
        }
        // Sends the last partial batch; an empty batch sends nothing and counts as success.
        if (!flush())
            return false;
    }
    return true;
}

}  // namespace Schema
