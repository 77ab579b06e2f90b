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

// Who took a backup, told by its name. Only daily copies are rotated: one taken by hand or before a
// restore replaced a database stays until the user deletes it.
enum class Kind { Manual, Daily, BeforeRestore };

// "dozodo-20261213-051700.sql.zst": the database and the local date and time of the backup, with
// "-daily" or "-before-restore" before the suffix for those kinds.
QString fileName(const QString& database, const QDateTime& when, Kind kind = Kind::Manual);
// Reads back what fileName wrote; false for any other name.
bool parseFileName(const QString& name, QString* database, QDateTime* when, Kind* kind = nullptr);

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
    QString safetyCopy;       // the backup of the replaced database taken first
};

// Loads the backup into a scratch database, then moves its tables into `database` in one step.
// A database that holds rows is refused unless replace is set; a failed load leaves it untouched.
// Before its tables are replaced, a database holding rows is backed up into safetyFolder (a
// "before-restore" copy, never rotated); when that copy fails nothing is replaced.
bool restore(const ConnectionParams& server, const QString& file, const QString& database, bool replace,
             const QString& safetyFolder, const ProgressFn& progress, RestoreResult* result, QString* error);

// What a killed backup or restore left behind, removed: hidden unfinished files in folder, private
// option files in the temporary folder and the server's scratch databases, each only when no
// running backup or restore holds it (they hold a lock on each while they run). Returns what was
// removed, one description each.
QStringList removeLeftovers(const ConnectionParams& server, const QString& folder, QString* error);

// The warning for the administrator when the folder of the backups has too little room for the
// next one (less than twice the newest backup, or less than 200 MB); empty when there is room or
// the folder holds no backup yet.
QString lowSpaceWarning(const QString& folder, qint64 bytesAvailable);

// Whether the database has at least one row in any of its tables (false when it does not exist).
bool holdsData(const ConnectionParams& server, const QString& database, bool* holds, QString* error);

// Of a folder's file names, the daily backups of `database` that rotation deletes: it keeps the
// newest seven, and the newest of each of the four calendar weeks (Monday to Sunday) before
// today's week. Names that are not daily backups of that database are never listed.
QStringList expired(const QStringList& names, const QString& database, const QDate& today);
// Whether one of the names is a daily backup of `database` taken on that day.
bool takenOn(const QStringList& names, const QString& database, const QDate& day);

struct FolderResult {
    bool skipped = false;  // daily, and the folder already held one of today
    QString file;
    qint64 size = 0;
    QStringList deleted;   // older backups the rotation removed
};
// A backup named after the database and `now` in a folder only the owner can open (created when
// missing). With daily, it is a daily copy, nothing is done when the folder already holds one of
// that day, and the folder's older daily copies of that database are rotated; without, it is a
// copy taken by hand, kept until the user deletes it.
bool toFolder(const ConnectionParams& server, const QString& database, const QString& folder, bool daily,
              const QDateTime& now, const ProgressFn& progress, FolderResult* result, QString* error);

}  // namespace Backup
