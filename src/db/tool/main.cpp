// ventora-db: creates, upgrades, checks and fills a VENTORA database, and reads or writes the
// program's settings file, and takes and restores backups. The database password comes from
// VENTORA_DB_PASSWORD only.
#include "db/AppAccount.h"
#include "db/AppConfig.h"
#include "db/Backup.h"
#include "db/Database.h"
#include "db/DemoData.h"
#include "db/PasswordHash.h"
#include "db/Receivables.h"
#include "db/Schema.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTextStream>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace {

int fail(const QString& message)
{
    // Returns 1 so that callers can write return fail(...) and pass it on as the process exit
    // code.
    std::fprintf(stderr, "ventora-db: %s\n", qPrintable(message));
    return 1;
}

void say(const QString& message) { std::printf("%s\n", qPrintable(message)); }

// Divides by 1048576 (2^20) and formats in the C locale, so the decimal separator is always a
// point: 5,767,168 bytes gives "5.5 MB".
QString megabytes(qint64 bytes) { return QLocale::c().toString(bytes / 1048576.0, 'f', 1) + " MB"; }

// The progress of a backup or restore that lasts more than a few seconds, on the error channel:
// one line rewritten in place on a terminal, a line every ten seconds elsewhere.
struct ProgressLine {
    explicit ProgressLine(const QString& w) : what(w) {}
    QString what;
    QElapsedTimer clock;
    // Set once at construction. On a terminal each update overwrites the same line; elsewhere each
    // update is a whole line.
    bool tty = isatty(fileno(stderr));
    bool shown = false;
    // Milliseconds of elapsed time before which nothing is printed. It starts at 3000, so an
    // operation that finishes within three seconds shows no progress at all.
    qint64 nextLine = 3000;

    Backup::ProgressFn function()
    {
        // The clock starts when the callback is handed out. The lambda captures this, so the
        // ProgressLine must outlive every call of the callback, which is why callers keep it in a
        // block around the backup or restore call.
        clock.start();
        return [this](const Backup::Progress& p) {
            if (clock.elapsed() < nextLine)
                return;
            // After a print on a terminal the threshold becomes the current time, so every later
            // call redraws the line. Elsewhere the next line waits ten seconds.
            nextLine = clock.elapsed() + (tty ? 0 : 10000);
            QString text = "ventora-db: " + what;
            if (p.total > 0)
                text += QStringLiteral(" %1%").arg(qMin<qint64>(99, 100 * p.done / p.total));
            text += ", " + megabytes(p.bytes);
            if (!p.table.isEmpty())
                text += ", table " + p.table;
            text += QStringLiteral(", %1 s").arg(clock.elapsed() / 1000);
            // The escape erases the rest of the line, so a shorter text leaves no tail of the
            // previous one.
            std::fprintf(stderr, tty ? "\r%s\033[K" : "%s\n", qPrintable(text));
            std::fflush(stderr);
            shown = true;
        };
    }
    ~ProgressLine()
    {
        // Clears the drawn line only when something was drawn on a terminal, so the message
        // printed after the block starts on an empty line.
        if (shown && tty)
            std::fprintf(stderr, "\r\033[K");
    }
};

// What a killed backup or restore left in the folder, in the temporary folder and on the server,
// removed and named; a failure to look is said and does not stop the backup or restore.
void removeLeftovers(const ConnectionParams& server, const QString& folder)
{
    QString error;
    // Each item that was removed is printed on standard output. The error only produces a warning,
    // and the function returns nothing, so the caller carries on either way.
    for (const QString& what : Backup::removeLeftovers(server, folder, &error))
        say("removed what an earlier backup or restore left: " + what);
    if (!error.isEmpty())
        std::fprintf(stderr, "ventora-db: could not look for what an earlier backup or restore left: %s\n", qPrintable(error));
}

// backup [--output FILE | --folder DIR [--daily]]
int backupCommand(const QCommandLineParser& p, const ConnectionParams& server, const QString& database)
{
    // These option checks run before any file or server is touched.
    if (p.isSet("folder") && p.isSet("output"))
        return fail("give --output or --folder, not both");
    if (p.isSet("daily") && !p.isSet("folder"))
        return fail("--daily goes with --folder");
    // The time is taken once and used for the dated file name, or for the daily folder logic in
    // toFolder.
    const QDateTime now = QDateTime::currentDateTime();
    // Leftovers are looked for in the place the backup goes: --folder, otherwise the folder
    // derived from --output, or from "." when neither option is given.
    removeLeftovers(server, p.isSet("folder") ? p.value("folder")
                            : QFileInfo(p.isSet("output") ? p.value("output") : QStringLiteral(".")).absolutePath());
    QString error;
    QElapsedTimer clock;
    clock.start();
    Backup::FolderResult result;
    {
        ProgressLine line("backup");
        bool ok;
        if (p.isSet("folder")) {
            ok = Backup::toFolder(server, database, p.value("folder"), p.isSet("daily"), now, line.function(), &result, &error);
        } else {
            // Without --output, the file name comes from Backup::fileName for this database and
            // the time taken above.
            result.file = p.isSet("output") ? p.value("output") : Backup::fileName(database, now);
            ok = Backup::backup(server, database, result.file, line.function(), &result.size, &error);
        }
        if (!ok)
            return fail("backup of " + database + " failed: " + error);
    }
    // toFolder reported that it wrote nothing (per the help text, the --daily case where today's
    // copy already exists). The tool then exits with success and prints nothing.
    if (result.skipped)
        return 0;
    say(QStringLiteral("backup of %1 written: %2 (%3, %4 s)")
            .arg(database, result.file, megabytes(result.size), QLocale::c().toString(clock.elapsed() / 1000.0, 'f', 1)));
    return 0;
}

// init --local: the local database is the start-up script's to make and start (the same step as
// the sources' ./run init), beside this program in the package's library folder or in the sources.
int initLocal()
{
    const QDir here(QCoreApplication::applicationDirPath());
    // The packaged layout is tried first, then the sources' layout. Only an executable candidate
    // is used.
    for (const QString& candidate : {here.filePath("../lib/ventora/run"), here.filePath("../run")}) {
        if (!QFileInfo(candidate).isExecutable())
            continue;
        // canonicalFilePath resolves links and ".." into an absolute path; encodeName turns it
        // into the file system's 8-bit form for execl.
        const QByteArray path = QFile::encodeName(QFileInfo(candidate).canonicalFilePath());
        ::execl(path.constData(), path.constData(), "init", static_cast<char*>(nullptr));
        return fail("cannot start " + QString::fromLocal8Bit(path) + ": " + QString::fromLocal8Bit(strerror(errno)));
    }
    // Reached when neither candidate is executable.
    return fail("the start-up script (lib/ventora/run) is not beside this program");
}

// The application account: created (init always; upgrade when asked) or brought up to the
// database's tables. A password generated here is printed once, with the settings lines that give
// a workstation the account.
int applicationAccount(QSqlDatabase& db, const QCommandLineParser& p, const QString& database, bool create)
{
    const QString user = p.value("app-user");
    const QString host = p.value("app-host");
    QString error;
    // An empty optional means the lookup itself failed, with the reason in error. Otherwise the
    // value says whether user@host exists.
    const std::optional<bool> there = AppAccount::exists(db, user, host, &error);
    if (!there)
        return fail("application account: " + error);
    // Upgrade without --create-app-account leaves a missing account missing and still exits with
    // success.
    if (!*there && !create) {
        say("no application account " + user + "@" + host + ": the program still connects as its settings say;"
            " create it with: ventora-db upgrade --create-app-account");
        return 0;
    }
    QString password = qEnvironmentVariable("VENTORA_APP_PASSWORD");
    // A password is generated only for a new account when VENTORA_APP_PASSWORD is unset or empty.
    // For an existing account the environment value, possibly empty, is passed to grant as it is.
    const bool generated = !*there && password.isEmpty();
    if (generated)
        password = PasswordHash::randomPassword(24);
    if (!AppAccount::grant(db, database, user, host, password, &error))
        return fail("application account " + user + "@" + host + ": " + error);
    say("application account " + user + "@" + host + " may read and write the rows of " + database + " and nothing else");
    // The generated password appears only in this output, laid out as a [database] section to
    // paste into a workstation's settings file.
    if (generated)
        say("give each workstation the account in its settings file (ventora.ini):\n[database]\nuser=" + user
            + "\npassword=" + password);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(VENTORA_VERSION);
    QCommandLineParser p;
    p.setApplicationDescription(
        "Commands:\n"
        "  init      create the database if missing, apply the schema, seed what the program needs\n"
        "  init --local   make (when missing) and start this user's own database server on this\n"
        "            machine, for an office of one workstation, and point the program at it\n"
        "  upgrade   add missing tables, columns and keys; widen narrower columns; rebuild changed keys\n"
        "  check     list what the database lacks against the schema (exit 1 when anything)\n"
        "  check --money   check the money rules of pads, receivables and cards, one line per\n"
        "            violation (exit 1 when any); reads only\n"
        "  demo      fill the database with a small believable data set (--scale N multiplies it)\n"
        "  config KEY [VALUE | -]   read or write a key of the settings file (-: the value is read\n"
        "            from standard input)\n"
        "  backup    write a compressed copy of the database (--output FILE, or --folder DIR: a dated\n"
        "            file there; --daily: a daily copy, only when none was taken today, the older daily\n"
        "            copies rotated; the others are kept until deleted by hand)\n"
        "  restore FILE   load a backup into a new or empty database (--database, default the one it\n"
        "            was taken from; --replace replaces a database that holds data after taking a copy\n"
        "            of it into --folder), then check it\n"
        "The password is read from the environment variable VENTORA_DB_PASSWORD.\n"
        "init takes the administrator's password from VENTORA_ADMIN_PASSWORD, or generates one.\n"
        "init creates the application account the program connects with (--app-user, default ventora),\n"
        "upgrade brings its rights up to the tables (--create-app-account creates it); its password comes\n"
        "from VENTORA_APP_PASSWORD, or is generated and printed once.");
    p.addHelpOption();
    p.addVersionOption();
    p.addPositionalArgument("command", "init | upgrade | check | demo | config | backup | restore");
    p.addOption({"host", "database server", "host", "127.0.0.1"});
    p.addOption({"port", "server port", "port", QString::number(AppConfig::dbPort())});
    p.addOption({"socket", "Unix socket of the server", "path"});
    // The administrator's account: the settings file holds the program's own, which may change no schema.
    p.addOption({"user", "database administrator account", "user", "root"});
    p.addOption({"database", "database name", "name", "dozodo"});
    p.addOption({"pictures-folder", "init: folder for product and logo pictures", "path"});
    p.addOption({"scale", "demo: multiply customers and products by N", "N", "1"});
    p.addOption({"output", "backup: the file to write", "file"});
    p.addOption({"folder", "backup: write a dated file in this folder (with --daily, rotate the older daily ones); "
                           "restore: where the copy of a replaced database goes (default: the backup's folder)", "path"});
    p.addOption({"daily", "backup: only when the folder holds none of today"});
    p.addOption({"replace", "restore: replace a database that holds data"});
    p.addOption({"local", "init: this user's own database server on this machine"});
    p.addOption({"app-user", "init, upgrade: the application account", "name", AppAccount::kDefaultUser});
    p.addOption({"app-host", "init, upgrade: the hosts the application account connects from", "host",
                 AppAccount::kDefaultHost});
    p.addOption({"create-app-account", "upgrade: create the application account when missing"});
    p.addOption({"money", "check: the money rules instead of the schema"});
    // process() prints help or the version and exits when asked to, and also exits on an unknown
    // option or a missing option value.
    p.process(app);

    const QStringList args = p.positionalArguments();
    if (args.isEmpty())
        return fail("no command given; see --help");
    const QString command = args.first();

    // config is handled before any connection is made, so it works with no server running.
    if (command == "config") {
        if (args.size() == 2) {
            say(AppConfig::value(args[1]));
            return 0;
        }
        if (args.size() == 3) {
            QString value = args[2];
            // "-": the value is the first line of standard input (secrets never go on a command line).
            if (value == "-") {
                QTextStream in(stdin);
                value = in.readLine();
            }
            AppConfig::setValue(args[1], value);
            return 0;
        }
        return fail("usage: ventora-db config KEY [VALUE | -]");
    }

    // The start-up script takes over before any connection is attempted. Any further positional
    // argument is refused.
    if (command == "init" && p.isSet("local")) {
        if (args.size() != 1)
            return fail("usage: ventora-db init --local");
        return initLocal();
    }

    ConnectionParams params;
    params.host = p.value("host");
    params.port = p.value("port").toInt();
    params.socket = p.value("socket");
    params.user = p.value("user");
    params.password = qEnvironmentVariable("VENTORA_DB_PASSWORD");
    // The connection opens with no default database. The database is chosen later with "use",
    // after init may have created it.
    params.database.clear();
    const QString dbName = p.value("database");
    // The name is placed between backquotes in the SQL below, so an empty name or one containing a
    // backquote is refused here.
    if (dbName.isEmpty() || dbName.contains('`'))
        return fail("invalid database name");

    QString error;
    if (!Db::openNamed("tool", params, &error))
        return fail("cannot connect to " + params.host + ":" + QString::number(params.port) + ": " + error);
    // Passing false returns the connection opened under the name "tool" without trying to open it
    // again.
    QSqlDatabase db = QSqlDatabase::database("tool", false);
    QSqlQuery q(db);

    // Backup and restore receive the connection parameters rather than db, but they still run only
    // after the connection above succeeded.
    if (command == "backup")
        return backupCommand(p, params, dbName);
    if (command == "restore") {
        if (args.size() != 2)
            return fail("usage: ventora-db restore FILE [--database NAME] [--replace]");
        const QString file = args[1];
        QString target = dbName;
        if (!p.isSet("database")) {
            // Without --database, the target is the database the backup was taken from, as read
            // from the file. An empty result means that reading failed, with the reason in error.
            target = Backup::sourceDatabase(file, &error);
            if (target.isEmpty())
                return fail(error);
        }
        // The target is checked again because it may come from the backup file rather than from
        // the command line.
        if (target.contains('`'))
            return fail("invalid database name");
        // The copy of a replaced database goes to --folder, or else to the backup file's folder.
        // Leftovers are looked for there before the restore starts.
        const QString safetyFolder = p.isSet("folder") ? p.value("folder") : QFileInfo(file).absolutePath();
        removeLeftovers(params, safetyFolder);
        Backup::RestoreResult result;
        {
            ProgressLine line{"restore"};
            if (!Backup::restore(params, file, target, p.isSet("replace"), safetyFolder, line.function(), &result, &error))
                return fail("restore into " + target + " failed: " + error);
        }
        if (result.replaced)
            say(QStringLiteral("replaced database %1 (%2 tables, %3 rows); what it held is in %4")
                    .arg(target).arg(result.replacedTables).arg(result.replacedRows).arg(result.safetyCopy));
        say("restored " + file + " into database " + target);
        // The restored database is selected and compared with the schema. Any difference is listed
        // and gives exit code 1 with advice to upgrade.
        if (!q.exec("use `" + target + "`"))
            return fail("database " + target + ": " + q.lastError().databaseText());
        QList<Schema::Difference> diffs;
        if (!Schema::compare(db, &diffs, &error))
            return fail("check: " + error);
        for (const auto& d : diffs)
            say(d.describe());
        if (!diffs.isEmpty())
            return fail("the restored database lacks what is listed above: run ventora-db upgrade --database " + target);
        say("database " + target + " passes the schema check");
        return 0;
    }

    if (command == "init") {
        // Only init creates the database, with utf8mb4. For every other command the "use" below
        // fails when the database does not exist.
        if (!q.exec("create database if not exists `" + dbName + "` character set utf8mb4 collate utf8mb4_unicode_ci"))
            return fail("cannot create database " + dbName + ": " + q.lastError().text());
    }
    if (!q.exec("use `" + dbName + "`"))
        return fail("database " + dbName + " not found (run init first): " + q.lastError().databaseText());

    if (command == "init") {
        if (!Schema::upgrade(db, nullptr, &error))
            return fail("schema: " + error);
        Schema::SeedOptions seed;
        seed.adminPassword = qEnvironmentVariable("VENTORA_ADMIN_PASSWORD");
        const bool generated = seed.adminPassword.isEmpty();
        // A seven-character password is generated when VENTORA_ADMIN_PASSWORD is unset or empty.
        if (generated)
            seed.adminPassword = PasswordHash::randomPassword(7);
        seed.picturesFolder = p.value("pictures-folder");
        if (seed.picturesFolder.isEmpty())
            seed.picturesFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/ventora/fotos/";
        // Both kinds of separator count as an ending already present. Otherwise the platform's
        // separator is appended.
        if (!seed.picturesFolder.endsWith('/') && !seed.picturesFolder.endsWith('\\'))
            seed.picturesFolder += QDir::separator();
        // mkpath also creates missing parent folders. Its result is not checked, so the seed still
        // runs if the folder could not be made.
        QDir().mkpath(seed.picturesFolder);
        QSqlQuery users(db);
        // Queried before seeding, so the login is printed only when no row with codusur 1 existed
        // beforehand and the password was generated here.
        const bool hadAdmin = users.exec("select 1 from cadusuario where codusur = 1") && users.next();
        if (!Schema::seed(db, seed, &error))
            return fail("seed: " + error);
        say("database " + dbName + " ready");
        if (!hadAdmin && generated)
            say("administrator login: ADMIN  password: " + seed.adminPassword.toLower());
        // create is true here, so init makes the application account when it is missing.
        return applicationAccount(db, p, dbName, true);
    }
    if (command == "upgrade") {
        QStringList log;
        if (!Schema::upgrade(db, &log, &error))
            return fail("upgrade: " + error);
        for (const QString& l : log)
            say(l);
        // An empty log means the upgrade changed nothing.
        say(log.isEmpty() ? "database " + dbName + " is up to date" : "database " + dbName + " upgraded");
        return applicationAccount(db, p, dbName, p.isSet("create-app-account"));
    }
    // This must be tested before the plain check below, because both use the same command word.
    if (command == "check" && p.isSet("money")) {
        QList<Receivables::Violation> violations;
        if (!Receivables::checkMoney(db, &violations, &error))
            return fail("check --money: " + error);
        for (const auto& v : violations)
            say(v.rule + ": " + v.detail);
        if (!violations.isEmpty())
            return fail(QStringLiteral("%1 violation(s) of the money rules").arg(violations.size()));
        say("database " + dbName + " passes the money check");
        return 0;
    }
    if (command == "check") {
        QList<Schema::Difference> diffs;
        if (!Schema::compare(db, &diffs, &error))
            return fail("check: " + error);
        for (const auto& d : diffs)
            say(d.describe());
        // Differences give exit code 1 without a final error line.
        return diffs.isEmpty() ? 0 : 1;
    }
    if (command == "demo") {
        // toInt gives 0 for text that is not a number, so "--scale abc" is refused like 0.
        const int scale = p.value("scale").toInt();
        if (scale < 1)
            return fail("--scale takes a whole number from 1 up");
        QElapsedTimer clock;
        clock.start();
        // Each step is written to the error channel with the seconds elapsed. The callback is
        // cleared right after fillOnce, so nothing keeps a reference to the local clock.
        DemoData::setProgress([&clock](const QString& step) {
            std::fprintf(stderr, "demo: %s (%.0f s)\n", qPrintable(step), clock.elapsed() / 1000.0);
        });
        const DemoData::Outcome outcome = DemoData::fillOnce(db, scale, &error);
        DemoData::setProgress({});
        switch (outcome) {
        case DemoData::Outcome::Written:
            say(QStringLiteral("demo data written in %1 s").arg(clock.elapsed() / 1000.0, 0, 'f', 0));
            return 0;
        case DemoData::Outcome::Refused: return fail("demo: nothing written: " + error);
        case DemoData::Outcome::AlreadyThere:
            // Finding demo data already present is not an error: the exit code is 0.
            say("database " + dbName + " already holds demo data (departments 1 to 3); nothing written");
            return 0;
        case DemoData::Outcome::Failed: return fail("demo: " + error);
        }
        // Reached only for a value outside the four outcomes handled above.
        return 0;
    }
    // Unknown commands get here only after the connection and the "use" of the database have
    // succeeded.
    return fail("unknown command " + command + "; see --help");
}
