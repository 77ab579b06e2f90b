/*
 * Reads the server and database names from text files and opens the shared connection with them.
 * readTarget picks each file from the first folder that holds it, through locate and firstLine.
 * connect then configures Db and tries each candidate password in turn until Db::open succeeds.
 */
#include "db/StartupConnection.h"

#include "db/AppConfig.h"
#include "db/Audit.h"
#include "db/Database.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>

namespace StartupConnection {

std::optional<QString> firstLine(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray line = f.readLine();
    // Strips \n and then \r, so a file with CRLF endings gives the same line; an empty file gives
    // an empty text, not nothing.
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

QString locate(const QString& fileName, const QStringList& folders)
{
    for (const QString& folder : folders) {
        const QString path = QDir(folder).filePath(fileName);
        if (QFile::exists(path))
            return path;
    }
    return {};
}

Target readTarget(const QString& programFolder, const QString& fallbackFolder, const QString& systemFolder)
{
    const QStringList folders{programFolder, fallbackFolder, systemFolder};
    Target t;
    t.database = kDefaultDatabase;
    const QString serverFile = locate(kServerFile, folders);
    if (!serverFile.isEmpty())
        t.host = firstLine(serverFile);
    const QString databaseFile = locate(kDatabaseFile, folders);
    // A banco.txt that exists but cannot be opened leaves the database empty, not the default.
    if (!databaseFile.isEmpty())
        t.database = firstLine(databaseFile).value_or(QString());
    return t;
}

Outcome connect(const QString& programFolder)
{
    const Target target = readTarget(programFolder, AppConfig::fallbackFolder());
    ConnectionParams p;
    p.user = AppConfig::dbUser();
    p.port = AppConfig::dbPort();
    p.password = AppConfig::dbPassword();
    if (!target.host) {
        // Nothing is read further: the built-in target stands (localhost, "dozodo").
        p.database = kDefaultDatabase;
        Db::configure(p);
        return Outcome::NoServerFile;
    }
    p.host = *target.host;
    p.database = target.database;

    // An empty setting means no default password: a password-less root is never tried.
    QStringList passwords;
    if (!p.password.isEmpty())
        passwords << p.password;
    passwords << AppConfig::dbFallbackPasswords();
    for (const QString& password : passwords) {
        p.password = password;
        // Db::open uses the last configuration, so each try configures first; after Failed, the
        // last password tried stays configured.
        Db::configure(p);
        if (Db::open())
            return Outcome::Connected;
    }
    return Outcome::Failed;
}

void registerAfterConnectStep() { Audit::registerAfterConnectStep(); }

}  // namespace StartupConnection
