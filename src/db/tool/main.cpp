// ventora-db: creates, upgrades, checks and fills a VENTORA database, and reads or writes the
// program's settings file. The database password comes from VENTORA_DB_PASSWORD only.
#include "db/AppConfig.h"
#include "db/Database.h"
#include "db/DemoData.h"
#include "db/PasswordHash.h"
#include "db/Schema.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <cstdio>

namespace {

int fail(const QString& message)
{
    std::fprintf(stderr, "ventora-db: %s\n", qPrintable(message));
    return 1;
}

void say(const QString& message) { std::printf("%s\n", qPrintable(message)); }

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.setApplicationDescription(
        "Commands:\n"
        "  init      create the database if missing, apply the schema, seed what the program needs\n"
        "  upgrade   add missing tables, columns and keys; widen narrower columns\n"
        "  check     list what the database lacks against the schema (exit 1 when anything)\n"
        "  demo      fill the database with a small believable data set (--scale N multiplies it)\n"
        "  config KEY [VALUE]   read or write a key of the settings file\n"
        "The password is read from the environment variable VENTORA_DB_PASSWORD.\n"
        "init takes the administrator's password from VENTORA_ADMIN_PASSWORD, or generates one.");
    p.addHelpOption();
    p.addPositionalArgument("command", "init | upgrade | check | demo | config");
    p.addOption({"host", "database server", "host", "127.0.0.1"});
    p.addOption({"port", "server port", "port", QString::number(AppConfig::dbPort())});
    p.addOption({"socket", "Unix socket of the server", "path"});
    p.addOption({"user", "database user", "user", AppConfig::dbUser()});
    p.addOption({"database", "database name", "name", "dozodo"});
    p.addOption({"pictures-folder", "init: folder for product and logo pictures", "path"});
    p.addOption({"scale", "demo: multiply customers and products by N", "N", "1"});
    p.process(app);

    const QStringList args = p.positionalArguments();
    if (args.isEmpty())
        return fail("no command given; see --help");
    const QString command = args.first();

    if (command == "config") {
        if (args.size() == 2) {
            say(AppConfig::value(args[1]));
            return 0;
        }
        if (args.size() == 3) {
            AppConfig::setValue(args[1], args[2]);
            return 0;
        }
        return fail("usage: ventora-db config KEY [VALUE]");
    }

    ConnectionParams params;
    params.host = p.value("host");
    params.port = p.value("port").toInt();
    params.socket = p.value("socket");
    params.user = p.value("user");
    params.password = qEnvironmentVariable("VENTORA_DB_PASSWORD");
    params.database.clear();
    const QString dbName = p.value("database");
    if (dbName.isEmpty() || dbName.contains('`'))
        return fail("invalid database name");

    QString error;
    if (!Db::openNamed("tool", params, &error))
        return fail("cannot connect to " + params.host + ":" + QString::number(params.port) + ": " + error);
    QSqlDatabase db = QSqlDatabase::database("tool", false);
    QSqlQuery q(db);

    if (command == "init") {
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
        if (generated)
            seed.adminPassword = PasswordHash::randomPassword(7);
        seed.picturesFolder = p.value("pictures-folder");
        if (seed.picturesFolder.isEmpty())
            seed.picturesFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/ventora/fotos/";
        if (!seed.picturesFolder.endsWith('/') && !seed.picturesFolder.endsWith('\\'))
            seed.picturesFolder += QDir::separator();
        QDir().mkpath(seed.picturesFolder);
        QSqlQuery users(db);
        const bool hadAdmin = users.exec("select 1 from cadusuario where codusur = 1") && users.next();
        if (!Schema::seed(db, seed, &error))
            return fail("seed: " + error);
        say("database " + dbName + " ready");
        if (!hadAdmin && generated)
            say("administrator login: ADMIN  password: " + seed.adminPassword.toLower());
        return 0;
    }
    if (command == "upgrade") {
        QStringList log;
        if (!Schema::upgrade(db, &log, &error))
            return fail("upgrade: " + error);
        for (const QString& l : log)
            say(l);
        say(log.isEmpty() ? "database " + dbName + " is up to date" : "database " + dbName + " upgraded");
        return 0;
    }
    if (command == "check") {
        QList<Schema::Difference> diffs;
        if (!Schema::compare(db, &diffs, &error))
            return fail("check: " + error);
        for (const auto& d : diffs)
            say(d.describe());
        return diffs.isEmpty() ? 0 : 1;
    }
    if (command == "demo") {
        const int scale = p.value("scale").toInt();
        if (scale < 1)
            return fail("--scale takes a whole number from 1 up");
        switch (DemoData::fillOnce(db, scale, &error)) {
        case DemoData::Outcome::Written: say("demo data written"); return 0;
        case DemoData::Outcome::AlreadyThere:
            say("database " + dbName + " already holds demo data (departments 1 to 3); nothing written");
            return 0;
        case DemoData::Outcome::Failed: return fail("demo: " + error);
        }
        return 0;
    }
    return fail("unknown command " + command + "; see --help");
}
