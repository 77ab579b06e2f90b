#pragma once

#include "db/Database.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// Backups of a database as a compressed SQL dump (mariadb-dump piped through zstd), and their
// restore. The server's password reaches the client programs through a private option file, never
// their command line.
namespace Backup {

// How far a long backup or restore has come: done of total (rows for a backup, where the total
// is the server's estimate; bytes of the file for a restore), the bytes written or read so far and
// the table at hand (backups only). Called about once a second.
struct Progress {
    qint64 done = 0;
    qint64 total = 0;
    qint64 bytes = 0;
    QString table;
};
using ProgressFn = std::function<void(const Progress&)>;

// "dozodo-20261213-051700.sql.zst": the database and the local date and time of the backup.
QString fileName(const QString& database, const QDateTime& when);
// Reads back what fileName wrote; false for any other name.
bool parseFileName(const QString& name, QString* database, QDateTime* when);

// Writes a consistent copy of the database to file (first under a hidden temporary name in the
// same folder, renamed when complete), readable by its owner only. Refuses an existing file.
bool backup(const ConnectionParams& server, const QString& database, const QString& file,
            const ProgressFn& progress, qint64* bytesWritten, QString* error);

// The database a backup file was taken from, read from its first lines.
QString sourceDatabase(const QString& file, QString* error);

struct RestoreResult {
    bool replaced = false;    // the database held data that the backup replaced
    int replacedTables = 0;
    qint64 replacedRows = 0;
};

// Loads the backup into a scratch database, then moves its tables into `database` in one step.
// A database that holds rows is refused unless replace is set; a failed load leaves it untouched.
bool restore(const ConnectionParams& server, const QString& file, const QString& database, bool replace,
             const ProgressFn& progress, RestoreResult* result, QString* error);

// Whether the database has at least one row in any of its tables (false when it does not exist).
bool holdsData(const ConnectionParams& server, const QString& database, bool* holds, QString* error);

// Of a folder's file names, the backups of `database` that rotation deletes: it keeps the newest
// seven, and the newest of each of the four calendar weeks (Monday to Sunday) before today's week.
// Names that are not backups of that database are never listed.
QStringList expired(const QStringList& names, const QString& database, const QDate& today);
// Whether one of the names is a backup of `database` taken on that day.
bool takenOn(const QStringList& names, const QString& database, const QDate& day);

struct FolderResult {
    bool skipped = false;  // daily, and the folder already held one of today
    QString file;
    qint64 size = 0;
    QStringList deleted;   // older backups the rotation removed
};
// A backup named after the database and `now` in a folder only the owner can open (created when
// missing), then the folder's older backups of that database rotated. With daily, nothing is done
// when the folder already holds one of that day.
bool toFolder(const ConnectionParams& server, const QString& database, const QString& folder, bool daily,
              const QDateTime& now, const ProgressFn& progress, FolderResult* result, QString* error);

}  // namespace Backup
