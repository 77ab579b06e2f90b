#pragma once

#include <QHash>
#include <QSqlError>
#include <QString>
#include <QVariant>
#include <QVariantHash>
#include <QVector>

#include <atomic>
#include <functional>
#include <memory>

class QSqlDatabase;
class QSqlQuery;
class QThreadPool;

// A long list's keys: read in its order (which gives the exact count) and counted on connections
// of their own, off the interface thread, and the position of each key once they are there. Owns
// the background threads and connections of those readings. May call the connection's services
// (Database) and the statement taken apart (StatementParts); knows nothing of datasets.
namespace ListKeys {

// The keys of a list in its order, read on a connection of their own.
struct KeysResult {
    quint64 generation = 0;
    QVector<QVariant> keys;
    bool usable = true;  // every key present and different
    QSqlError error;
};

// A reading of keys in flight: told to stop, and the server's id of its connection to stop it.
struct KeysJob {
    std::atomic<bool> cancelled{false};
    std::atomic<qulonglong> connectionId{0};
    std::atomic<bool> done{false};
    // A reading that goes first: the keys wait for the count (a while at most), which the user
    // sees, so that the two do not share the server's processors.
    std::shared_ptr<KeysJob> first;

    void waitForFirst() const;
};

// Every key present and none twice: otherwise rows cannot be found again by key. A table's own
// key names one row each: only other keys are checked for repeats.
bool keysUsable(const QVector<QVariant>& keys, bool checkRepeats);

// Reads the keys of an executed statement; stops early when cancelled.
void readKeys(QSqlQuery& q, KeysResult& r, bool checkRepeats, const std::atomic<bool>* cancelled);

// The threads that read keys and counts.
QThreadPool& backgroundReaders();

// Runs a reading on a connection cloned from `source`, opened for it with the program's session
// and closed after it; the job learns the connection's id, so that a newer reading can stop it.
QSqlError onOwnConnection(const QString& source, KeysJob& job, const std::function<QSqlError(QSqlDatabase&)>& read);

// Stops the statement the connection `connectionId` is running, through `via`, once the server is
// past opening its tables. A statement interrupted while the server loads a table's triggers leaves
// them unreadable for every session until the table is flushed ("Trigger ... has an error in its
// body", MariaDB 10.11): so a statement is stopped only while it reads, by its own id (never the
// next one), and one still opening its tables after a few milliseconds is left to finish unseen.
void stopStatement(QSqlDatabase& via, qulonglong connectionId);

// The keys of a list, read on a connection cloned from `source`.
KeysResult keysInBackground(const QString& source, const QString& text, const QVariantHash& params, bool checkRepeats,
                            quint64 generation, std::shared_ptr<KeysJob> job);

// The number of rows of a list, which a count answers sooner than the keys arrive; -1 when it
// could not be read (the keys then bring it).
qint64 countInBackground(const QString& source, const QString& text, const QVariantHash& params, std::shared_ptr<KeysJob> job);

bool isIntegerKey(const QVariant& v);

// The position of each key of a list, to place the values of a column read by key. Keys are
// compared as the statement's rows give them: whole numbers as numbers, anything else as text.
class KeyPositions {
public:
    void clear()
    {
        built_ = false;
        numbers_.clear();
        texts_.clear();
    }

    // -1 when the key is not one of the list's.
    int find(const QVector<QVariant>& keys, const QVariant& key)
    {
        if (!built_)
            build(keys);
        if (numeric_)
            return isIntegerKey(key) ? numbers_.value(key.toLongLong(), -1) : -1;
        return texts_.value(key.toString(), -1);
    }

    static bool same(const QVariant& a, const QVariant& b)
    {
        if (isIntegerKey(a) && isIntegerKey(b))
            return a.toLongLong() == b.toLongLong();
        return a.toString() == b.toString();
    }

private:
    void build(const QVector<QVariant>& keys)
    {
        built_ = true;
        numeric_ = std::all_of(keys.cbegin(), keys.cend(), isIntegerKey);
        if (numeric_) {
            numbers_.reserve(keys.size());
            for (int p = 0; p < keys.size(); ++p)
                numbers_.insert(keys[p].toLongLong(), p);
        } else {
            texts_.reserve(keys.size());
            for (int p = 0; p < keys.size(); ++p)
                texts_.insert(keys[p].toString(), p);
        }
    }

    bool built_ = false;
    bool numeric_ = false;
    QHash<qint64, int> numbers_;
    QHash<QString, int> texts_;
};

}  // namespace ListKeys
