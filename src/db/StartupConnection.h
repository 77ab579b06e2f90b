#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// How the program finds its server and opens the shared connection at start-up.
//
// sys.txt names the server and banco.txt the database, each on its first line. Each is looked up
// beside the program, then in the fallback folder of the settings (AppConfig::fallbackFolder), then
// in the machine's folder of an installed program (/etc/ventora/, where an office puts them for
// every user of a workstation).
// The line is used exactly as written: blanks stay, the rest of the file is ignored.
namespace StartupConnection {

inline constexpr const char* kServerFile = "sys.txt";
inline constexpr const char* kDatabaseFile = "banco.txt";
inline constexpr const char* kDefaultDatabase = "dozodo";
inline constexpr const char* kSystemFolder = "/etc/ventora/";

// The first line of the file without its line break, or nothing when the file does not exist.
std::optional<QString> firstLine(const QString& path);

// The file in the first of the folders that holds it; empty when in none.
QString locate(const QString& fileName, const QStringList& folders);

struct Target {
    std::optional<QString> host;  // nothing: no sys.txt anywhere
    QString database;             // "dozodo" when there is no banco.txt
};
Target readTarget(const QString& programFolder, const QString& fallbackFolder,
                  const QString& systemFolder = kSystemFolder);

enum class Outcome {
    Connected,
    NoServerFile,  // nothing was touched; the first query opens the connection as configured
    Failed,        // every password was refused or the server could not be reached
};

// Reads the two files and opens the shared connection as the settings' user on their port,
// trying the settings' password and then each fallback password, silently. With no sys.txt the
// connection is only configured with the built-in target (localhost, "dozodo", the settings'
// password) and left closed.
Outcome connect(const QString& programFolder);

// After every successful connect, reconnects included, the logged-in user is named to the audit
// (db/Audit.h). The program changes no schema at run time: a database made before products
// belonged to a branch gains cadprod.codfilial through `ventora-db upgrade`, like every column.
void registerAfterConnectStep();

}  // namespace StartupConnection
