// The shell helpers that ./run, ./test and the package's start-up script share, run as they run.
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Runs a bash script after sourcing scripts/common.sh; its standard output.
QString withCommon(const QString& script, int* exitCode = nullptr)
{
    QProcess p;
    p.start("bash", {"-c", "source \"$1\" && " + script, "bash", QStringLiteral(VENTORA_SOURCE_DIR "/scripts/common.sh")});
    EXPECT_TRUE(p.waitForFinished(60000));
    if (exitCode)
        *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

// A generated secret always has its full length, of the characters asked for, however few of the
// random bytes fall in the set.
TEST(Scripts, GeneratedSecretsHaveTheirFullLength)
{
    const struct {
        QString call;
        int length;
        QString pattern;
    } cases[] = {
        {"random_secret", 24, "^[A-Za-z0-9]+$"},
        {"random_secret 40", 40, "^[A-Za-z0-9]+$"},
        {"random_secret 7 a-z0-9", 7, "^[a-z0-9]+$"},
        {"random_secret 300 0-9", 300, "^[0-9]+$"},
    };
    for (const auto& c : cases) {
        const QStringList secrets = withCommon("for i in $(seq 1 40); do " + c.call + "; done").split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(secrets.size(), 40) << qPrintable(c.call);
        for (const QString& s : secrets) {
            EXPECT_EQ(s.size(), c.length) << qPrintable(c.call) << ": " << qPrintable(s);
            EXPECT_TRUE(QRegularExpression(c.pattern).match(s).hasMatch()) << qPrintable(c.call) << ": " << qPrintable(s);
        }
        EXPECT_GT(QSet<QString>(secrets.begin(), secrets.end()).size(), 35) << qPrintable(c.call);
    }
}

// An instance made before each had a temporary folder of its own gets one, once, when started.
TEST(Scripts, AnOlderInstanceGetsItsOwnTemporaryFolder)
{
    QTemporaryDir dir;
    const QString cnf = dir.filePath("my.cnf");
    {
        QFile f(cnf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(("[mysqld]\ndatadir=" + dir.filePath("data") + "\nport=3306\n[client]\nport=3306\n").toUtf8());
    }
    int rc = -1;
    withCommon("db_own_tmpdir \"" + dir.path() + "\" && db_own_tmpdir \"" + dir.path() + "\"", &rc);
    EXPECT_EQ(rc, 0);
    QFile f(cnf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_EQ(text.count("tmpdir="), 1) << qPrintable(text);
    EXPECT_TRUE(text.contains("[mysqld]\ndatadir=" + dir.filePath("data") + "\ntmpdir=" + dir.filePath("tmp") + "\n")) << qPrintable(text);
    EXPECT_TRUE(QFileInfo(dir.filePath("tmp")).isDir());
}

// A secret reaches the settings file through standard input ("-"), never the command line.
TEST(Scripts, SettingsTakeASecretFromStandardInput)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("ventora.ini");
    const QString secret = "a b#c\"d\\e";
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VENTORA_CONFIG", ini);
    p.setProcessEnvironment(env);
    p.start(VENTORA_DB_TOOL, {"config", "database/password", "-"});
    p.write((secret + "\n").toUtf8());
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
    EXPECT_EQ(QSettings(ini, QSettings::IniFormat).value("database/password").toString(), secret);
    EXPECT_EQ(QFileInfo(ini).permissions() & 0x0077, 0);
}
