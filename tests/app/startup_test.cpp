/*
 * Exercises start-up against the test server: how sys.txt and banco.txt are looked up and read,
 * how the connection walks through the configured password and its fallbacks, what ends start-up
 * before or at the login window, the warning ADMIN gets about a full backups disk, and what runs
 * after every connect. StartupFolders supplies the program, fallback and machine folders plus the
 * settings. pointAt fills them, and ServerAccount makes a throwaway account through its own
 * "startup-root" connection. scalar reads one value through Db::connection() once a test has
 * connected.
 */
#include "AppTestSupport.h"

#include "app/Startup.h"
#include "app/TfrmLogin.h"
#include "db/AppConfig.h"
#include "db/Backup.h"
#include "db/Database.h"
#include "db/Schema.h"
#include "db/Session.h"
#include "db/StartupConnection.h"
#include "support/ScreenDriver.h"
#include "support/ScriptedMessages.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using Messages::Icon;

namespace {

// sys.txt and banco.txt placed beside the program, in the fallback folder and in the machine's
// folder (null: absent), and what start-up reads from them.
struct LookupCase {
    // Label shown through SCOPED_TRACE when a case fails.
    const char* what;
    const char* sysBeside;
    const char* sysFallback;
    const char* bancoBeside;
    const char* bancoFallback;
    // Optional because without any sys.txt there is no host at all, while a missing banco.txt
    // still gives the database "dozodo".
    std::optional<QString> host;
    QString database;
    const char* sysSystem = nullptr;
    const char* bancoSystem = nullptr;
};

// Traced, "blanks kept": sys.txt "srv  \nother-host\n" yields host "srv  " and banco.txt " db
// \r\nother-db" yields " db ". Only the first line counts, its blanks stay and only the line break
// is dropped; "\nsrv" yields an empty host, not "srv".
const LookupCase kLookupCases[] = {
    {"beside the program wins", "srv-beside", "srv-fallback", "db-beside", "db-fallback", "srv-beside", "db-beside"},
    {"each file found on its own", nullptr, "srv-fallback", "db-beside", nullptr, "srv-fallback", "db-beside"},
    {"banco.txt in the fallback folder", "srv", nullptr, nullptr, "db-fallback", "srv", "db-fallback"},
    {"no banco.txt: dozodo", "srv", nullptr, nullptr, nullptr, "srv", "dozodo"},
    {"no sys.txt anywhere", nullptr, nullptr, "db", nullptr, std::nullopt, "db"},
    {"blanks kept, second line ignored", "srv  \nother-host\n", nullptr, " db \r\nother-db", nullptr, "srv  ", " db "},
    {"an empty first line is used as it is", "\nsrv", nullptr, "", nullptr, "", ""},
    {"the machine's folder comes last", "srv-beside", nullptr, nullptr, "db-fallback", "srv-beside", "db-fallback",
     "srv-etc", "db-etc"},
    {"only in the machine's folder", nullptr, nullptr, nullptr, nullptr, "srv-etc", "db-etc", "srv-etc", "db-etc"},
};

TEST(StartupSettings, FilesAreLookedUpBesideTheProgramThenInTheFallbackThenTheMachinesFolder)
{
    for (const LookupCase& c : kLookupCases) {
        SCOPED_TRACE(c.what);
        StartupFolders s;
        const auto put = [](const QString& folder, const char* name, const char* content) {
            // A null content means the file is absent, so nothing is written.
            if (content)
                StartupFolders::write(folder + name, content);
        };
        put(s.programFolder(), "sys.txt", c.sysBeside);
        put(s.fallbackFolder(), "sys.txt", c.sysFallback);
        put(s.programFolder(), "banco.txt", c.bancoBeside);
        put(s.fallbackFolder(), "banco.txt", c.bancoFallback);
        put(s.systemFolder(), "sys.txt", c.sysSystem);
        put(s.systemFolder(), "banco.txt", c.bancoSystem);

        // The three folders are passed in search order; the first folder holding a file decides
        // each value on its own, as the second case shows.
        const auto t = StartupConnection::readTarget(s.programFolder(), s.fallbackFolder(), s.systemFolder());
        EXPECT_EQ(t.host, c.host);
        EXPECT_EQ(t.database, c.database);
    }
}

// A database account of its own on the test server, dropped again afterwards.
class ServerAccount {
public:
    // The process id in the account name keeps two runs at once from sharing an account.
    ServerAccount(const QString& database, const QString& password)
        : user_(QStringLiteral("vt_login_%1").arg(QCoreApplication::applicationPid()))
    {
        QString error;
        // A failed root connection only marks the test failed; the statements below then report
        // their own failures.
        if (!Db::openNamed("startup-root", testServerParams(), &error))
            ADD_FAILURE() << qPrintable(error);
        // Dropped first so an account left by an interrupted run does not make the create fail.
        root("drop user if exists '" + user_ + "'@'%'");
        root("create user '" + user_ + "'@'%' identified by '" + password + "'");
        root("grant all on `" + database + "`.* to '" + user_ + "'@'%'");
    }
    // The destructor drops the account even when an assertion ends the test early.
    ~ServerAccount() { root("drop user if exists '" + user_ + "'@'%'"); }
    const QString& user() const { return user_; }

private:
    void root(const QString& sql)
    {
        QSqlQuery q(QSqlDatabase::database("startup-root", false));
        EXPECT_TRUE(q.exec(sql)) << qPrintable(q.lastError().text());
    }
    QString user_;
};

// The program's folder with sys.txt and banco.txt naming the test database, and settings that
// name the account, its port and the passwords to try.
void pointAt(StartupFolders& s, const TestDatabase& t, const QString& user, const QString& password, const QString& fallbacks)
{
    const ConnectionParams server = testServerParams();
    StartupFolders::write(s.programFolder() + "sys.txt", server.host.toUtf8() + "\n");
    StartupFolders::write(s.programFolder() + "banco.txt", t.name().toUtf8() + "\n");
    s.set("database/user", user);
    s.set("database/port", QString::number(server.port));
    s.set("database/password", password);
    s.set("database/fallback_passwords", fallbacks);
}

QString scalar(const QString& sql)
{
    QSqlQuery q(Db::connection());
    // On failure the server's error text comes back in angle brackets, so a failed query shows in
    // the comparison instead of reading as an empty value.
    return q.exec(sql) && q.next() ? q.value(0).toString() : QString("<" + q.lastError().text() + ">");
}

TEST(StartupConnection, ReachesTheThirdPasswordWithoutAWord)
{
    TestDatabase t;
    ServerAccount account(t.name(), "terceir");
    StartupFolders s;
    // The account takes only "terceir": "primeir" is refused, then "segunda", and the third try
    // succeeds; the blank after the comma does not reach the password, as the check on
    // currentParams shows.
    pointAt(s, t, account.user(), "primeir", "segunda, terceir");
    ScriptedMessages::Guard messages;

    EXPECT_EQ(StartupConnection::connect(s.programFolder()), StartupConnection::Outcome::Connected);
    EXPECT_EQ(Db::currentParams().password, "terceir");
    EXPECT_TRUE(scalar("select current_user()").startsWith(account.user()));
    EXPECT_EQ(scalar("select database()"), t.name());
    EXPECT_TRUE(messages->shown().isEmpty()) << qPrintable(messages->texts().join(" | "));
}

// A workstation whose settings file is silent on passwords (a copy installed by hand) reads them
// from the shipped defaults; a value the user's file gives, even an empty one, wins.
TEST(StartupConnection, ASettingsFileSilentOnPasswordsUsesTheShippedDefaults)
{
    TestDatabase t;
    ServerAccount account(t.name(), "4602819qz");
    StartupFolders s;
    const ConnectionParams server = testServerParams();
    StartupFolders::write(s.programFolder() + "sys.txt", server.host.toUtf8() + "\n");
    StartupFolders::write(s.programFolder() + "banco.txt", t.name().toUtf8() + "\n");
    s.set("database/user", account.user());
    s.set("database/port", QString::number(server.port));
    ScriptedMessages::Guard messages;

    // With no fallback key in the user's settings the shipped list applies; its second entry is
    // the account's password.
    EXPECT_EQ(AppConfig::dbFallbackPasswords(), (QStringList{"4602819", "4602819qz"}));
    EXPECT_EQ(StartupConnection::connect(s.programFolder()), StartupConnection::Outcome::Connected);
    EXPECT_EQ(Db::currentParams().password, "4602819qz");
    EXPECT_TRUE(scalar("select current_user()").startsWith(account.user()));

    // An empty value written in the user's file overrides the shipped list and gives no fallbacks.
    s.set("database/fallback_passwords", "");
    EXPECT_EQ(AppConfig::dbFallbackPasswords(), QStringList());
}

TEST(StartupConnection, WithNoServerFileNothingIsOpenedAndTheBuiltInTargetStands)
{
    TestDatabase t;
    StartupFolders s;
    StartupFolders::write(s.programFolder() + "banco.txt", "outro\n");
    s.set("database/password", "senha1");

    // banco.txt exists but sys.txt does not: nothing is opened and the built-in target, localhost
    // and dozodo, stays, so "outro" is not taken, while the password from the settings is.
    EXPECT_EQ(StartupConnection::connect(s.programFolder()), StartupConnection::Outcome::NoServerFile);
    EXPECT_FALSE(Db::isOpen());
    const ConnectionParams p = Db::currentParams();
    EXPECT_EQ(p.host, "localhost");
    EXPECT_EQ(p.database, "dozodo");
    EXPECT_EQ(p.password, "senha1");
}

TEST(StartupConnection, AllPasswordsRefusedEndsStartUpBeforeTheLogin)
{
    TestDatabase t;
    ServerAccount account(t.name(), "certa");
    StartupFolders s;
    pointAt(s, t, account.user(), "errada1", "errada2, errada3");
    ScriptedMessages::Guard messages;
    // Were the login window shown, it would be noted and closed rather than wait for a person.
    ShowCloser login([](QWidget* w) { return qobject_cast<TfrmLogin*>(w) != nullptr; });

    // Every password is refused: login returns false after a warning and then a notice that the
    // system closes, and the login window never opens.
    EXPECT_FALSE(Startup::login(nullptr, s.programFolder()));
    EXPECT_EQ(login.count(), 0);
    ASSERT_EQ(messages->shown().size(), 2);
    // Caption, text and icon compared as one list, so a mismatch shows all three.
    const auto describe = [](const Messages::Box& b) { return QStringList{b.caption, b.text, QString::number(int(b.icon))}; };
    EXPECT_EQ(describe(messages->shown()[0].box),
              (QStringList{"Atenção", "Não foi possível conectar ao banco de dados", QString::number(int(Icon::Warning))}));
    EXPECT_EQ(describe(messages->shown()[1].box),
              (QStringList{"Atenção", "O Sistema irá encerrar", QString::number(int(Icon::Information))}));
}

// Start-up with ADMIN's login typed in; whether it goes on to the main window.
bool startAsAdmin(const StartupFolders& s)
{
    bool ok = false;
    // While the login window is up, its name and password fields are filled and Return is pressed.
    driveModal([&] { ok = Startup::login(nullptr, s.programFolder()); },
               [](ScreenDriver& d) {
                   d.type("ValorNome", "ADMIN");
                   d.type("ValorSenha", "segredo");
                   d.key(Qt::Key_Return);
               });
    return ok;
}

TEST(StartupConnection, LoginLeftWithEscEndsStartUpAndAGoodOneContinues)
{
    TestDatabase t(true, true);
    StartupFolders s;
    const ConnectionParams server = testServerParams();
    // The server's own account with an empty fallback list, so only the configured password is
    // tried.
    pointAt(s, t, server.user, server.password, "");

    {
        ScriptedMessages::Guard messages;
        bool ok = true;
        driveModal([&] { ok = Startup::login(nullptr, s.programFolder()); },
                   [](ScreenDriver& d) { QTest::keyClick(d.find<QLineEdit>("ValorNome"), Qt::Key_Escape); });
        EXPECT_FALSE(ok);
        EXPECT_EQ(messages->texts(), QStringList{"O Sistema irá encerrar"});
    }
    {
        // Cleared so the logged-in user checked below comes from this login alone.
        Session::clear();
        ScriptedMessages::Guard messages;
        EXPECT_TRUE(startAsAdmin(s));
        EXPECT_TRUE(messages->shown().isEmpty()) << qPrintable(messages->texts().join(" | "));
        EXPECT_EQ(Session::LoginUsuarioLogado, "ADMIN");
    }
}

// When the disk of the local backups has no room for the next copy, ADMIN hears it on logging in,
// with the room left and the folder.
TEST(StartupConnection, TheAdministratorHearsOfAFullBackupsDisk)
{
    TestDatabase t(true, true);
    StartupFolders s;
    const ConnectionParams server = testServerParams();
    pointAt(s, t, server.user, server.password, "");
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/ventora/backups";
    ASSERT_TRUE(QDir().mkpath(folder));
    // A (sparse) last copy as big as the room left: the next one would not fit.
    QFile last(folder + "/" + Backup::fileName("dozodo", QDateTime::currentDateTime(), Backup::Kind::Daily));
    ASSERT_TRUE(last.open(QIODevice::WriteOnly));
    // A sparse file reserves almost no blocks, so resizing it to the free room barely changes that
    // room, yet its size now equals it.
    ASSERT_TRUE(last.resize(QStorageInfo(folder).bytesAvailable()));
    last.close();

    Session::clear();
    ScriptedMessages::Guard messages;
    const bool ok = startAsAdmin(s);
    // Removed before the checks, so a failing ASSERT leaves no large file behind; the whole parent
    // folder goes, not only backups.
    QDir(QFileInfo(folder).absolutePath()).removeRecursively();
    EXPECT_TRUE(ok);
    ASSERT_EQ(messages->shown().size(), 1) << qPrintable(messages->texts().join(" | "));
    EXPECT_EQ(messages->shown()[0].box.icon, Icon::Warning);
    EXPECT_TRUE(messages->shown()[0].box.text.startsWith("Pouco espaço livre para as cópias de segurança"));
    // The folder appears in the text with the platform's separators.
    EXPECT_TRUE(messages->shown()[0].box.text.contains(QDir::toNativeSeparators(QDir(folder).absolutePath())))
        << qPrintable(messages->shown()[0].box.text);
}

int codfilialColumns()
{
    // Counts cadprod's codfilial column in the current database: 1 when present, 0 when not.
    return scalar("select count(*) from information_schema.columns where table_schema = database()"
                  " and table_name = 'cadprod' and column_name = 'codfilial'")
        .toInt();
}

// After every connect, reconnects included, the connection names the logged-in user to the audit;
// the program changes no schema: a database without a column gains it through the upgrade.
TEST(StartupConnection, EveryConnectNamesTheUserToTheAuditAndChangesNoSchema)
{
    TestDatabase t;
    // Registering the step is what makes reconnects set the session variables read below.
    StartupConnection::registerAfterConnectStep();
    ScriptedMessages::Guard messages;
    Session::CodUsuarioLogado = "1";
    Session::LoginUsuarioLogado = "ADMIN";

    // Reconnecting after the column is dropped must leave it dropped: connecting never touches the
    // schema.
    ASSERT_TRUE(Db::exec("alter table cadprod drop column codfilial"));
    ASSERT_TRUE(Db::reconnect());
    // concat_ws joins the two session variables with "|", so both are checked in one string.
    EXPECT_EQ(scalar("select concat_ws('|', @ventora_codusur, @ventora_login)"), "1|ADMIN");
    EXPECT_EQ(codfilialColumns(), 0);

    QSqlDatabase db = Db::connection();
    QString error;
    ASSERT_TRUE(Schema::upgrade(db, nullptr, &error)) << qPrintable(error);
    EXPECT_EQ(codfilialColumns(), 1);
    // Cleared so later tests do not inherit the logged-in user.
    Session::clear();
    EXPECT_TRUE(messages->shown().isEmpty()) << qPrintable(messages->texts().join(" | "));
}

}  // namespace
