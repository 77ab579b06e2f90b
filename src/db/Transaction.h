#pragma once

#include "db/Database.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <functional>

// The one way the program writes several statements as a unit: all of them or none.
namespace Db {

// How many times a unit runs when the server rolled it back for a deadlock or, on a Galera
// cluster, for a certification conflict with another node (error 1213).
inline constexpr int kTransactionAttempts = 8;

inline constexpr const char* kCommitUnknownMessage =
    "A conexão com o banco de dados caiu enquanto a gravação era confirmada: não é possível saber se ela foi "
    "concluída. Confira os dados como estão agora antes de repetir a operação.";

inline constexpr const char* kCommitUncertainMessage =
    "O servidor confirmou a gravação, mas não a registrou como concluída: não é possível saber se ela foi "
    "gravada. Confira os dados como estão agora antes de repetir a operação.";

enum class TxResult {
    Committed,
    Failed,   // rolled back: nothing was written; the user was told why
    Unknown,  // the connection dropped during the commit (or a cluster node answered it without
              // counting the write, and the unit's mark could not be read): it may or may not have
              // been written; the user was told, and the caller shows the current state
};

// A unit of work's handle on its transaction. The first failure ends the unit: later run() calls
// return false without running anything.
class Work {
public:
    explicit Work(QSqlDatabase db)
        : db_(std::move(db))
    {
    }

    bool run(const QString& sql);
    // Runs the statement on q (a query on db()), so the caller reads its rows.
    bool run(QSqlQuery& q, const QString& sql);
    // A step that is not a plain statement (a dataset's write) failed with this error.
    bool fail(const QSqlError& e);

    QSqlDatabase& db() { return db_; }
    bool failed() const { return error_.isValid(); }
    const QSqlError& error() const { return error_; }
    // Rows the unit's statements run through run() inserted, changed or deleted.
    qint64 rowsChanged() const { return rowsChanged_; }

private:
    QSqlDatabase db_;
    QSqlError error_;
    qint64 rowsChanged_ = 0;
};

// How much of other units' work a unit's reads may see. Repeatable read (the server's default)
// also locks the gaps between the rows a locking read finds, which keeps rows from appearing
// there; read committed locks only the rows found, for units already kept apart by a row they all
// lock first (a pad's money writes lock the pad), where those gap locks only make units on
// neighbouring rows deadlock. A Galera node always runs repeatable read.
enum class Isolation { RepeatableRead, ReadCommitted };

// Runs the unit in one transaction on the connection (the shared one by default).
// The unit returns false to give up: everything is rolled back; when a statement failed, its error
// is reported here (connection loss as the connection message), otherwise the unit told the user.
// A unit rolled back by a deadlock or a certification conflict runs again, from its start, up to
// kTransactionAttempts times in all; a unit must therefore read what it needs inside itself.
// A unit run inside another one's transaction joins it: the outer unit commits or rolls back.
// A unit that cannot run twice (it moves state outside the database, such as a dataset's post)
// passes attempts = 1: a conflict is then reported like any other refusal.
TxResult transact(const std::function<bool(Work&)>& unit, QSqlDatabase db = connection(),
                  int attempts = kTransactionAttempts, Isolation isolation = Isolation::RepeatableRead);

// The same, for callers that only need to know whether it was written.
inline bool runInTransaction(const std::function<bool(Work&)>& unit, QSqlDatabase db = connection())
{
    return transact(unit, std::move(db)) == TxResult::Committed;
}

// How many units ran again after a deadlock or certification conflict, in this process so far.
quint64 transactionRetries();
// How many units a cluster node answered COMMIT for without counting them among the session's
// writes, in this process so far; and how many of those the unit's mark showed were not written
// (they ran again).
quint64 unwrittenCommits();
quint64 droppedCommits();

// Runs the statements, in order, as one unit.
TxResult transactStatements(const QStringList& statements, QSqlDatabase db = connection());
inline bool runInTransaction(const QStringList& statements, QSqlDatabase db = connection())
{
    return transactStatements(statements, std::move(db)) == TxResult::Committed;
}

}  // namespace Db
