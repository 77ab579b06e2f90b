#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

// What the demo data files share: one statement run with its error kept, and multi-row inserts.
namespace DemoData {

// One short line on how far a long fill got, to whoever setProgress named.
void reportProgress(const QString& step);

inline bool run(QSqlDatabase& db, const QString& sql, QString* error)
{
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    if (error)
        *error = q.lastError().databaseText() + "\n" + sql.left(300);
    return false;
}

// Inserts rows in batches of a thousand: one statement per batch keeps 100,000 rows well under a minute.
class BatchInsert {
public:
    BatchInsert(QSqlDatabase& db, QString head) : db_(db), head_(std::move(head)) {}
    // A large insert says every hundred thousand rows how far it got, of `total`.
    BatchInsert(QSqlDatabase& db, QString head, QString what, qint64 total)
        : db_(db), head_(std::move(head)), what_(std::move(what)), total_(total)
    {
    }
    bool add(const QString& row, QString* error)
    {
        rows_ << row;
        if (!what_.isEmpty() && ++count_ % 100000 == 0)
            reportProgress(QStringLiteral("%1 %2 of %3").arg(what_).arg(count_).arg(total_));
        return rows_.size() < 1000 || flush(error);
    }
    bool flush(QString* error)
    {
        if (rows_.isEmpty())
            return true;
        const bool ok = run(db_, head_ + rows_.join(",\n"), error);
        rows_.clear();
        return ok;
    }

private:
    QSqlDatabase& db_;
    QString head_;
    QStringList rows_;
    QString what_;
    qint64 total_ = 0;
    qint64 count_ = 0;
};


}  // namespace DemoData
