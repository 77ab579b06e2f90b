// The outside programs a record form reaches by key: the calculator on F3 and the remote-support
// tool on F12, which is downloaded only from the configured address and run only when its
// checksum is the configured one.

#include "support/ScreenDriver.h"
#include "support/ScriptedMessages.h"
#include "support/TempConfig.h"
#include "ui/RecordForm.h"
#include "ui/FormUtils.h"
#include "ui/SystemTools.h"

#include <QAccessible>
#include <QCryptographicHash>
#include <QLabel>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Messages::Button;
using Messages::Icon;

// Each test gets a temporary configuration, scripted message boxes and a scripted platform whose
// started, downloads, internet and download fields the tests set and read in place of real
// programs and network, plus a shown TfrmModelo to press keys on.
class SystemToolsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The F12 test builds its tool folder as this fallback folder plus ATUALIZACAO.
        config.set("paths/fallback_folder", config.folder() + "/bkp/");
        form = new TfrmModelo;
        driver = std::make_unique<ScreenDriver>(form);
        driver->show();
    }
    void TearDown() override
    {
        // form is a QPointer, null if the form was already freed, so close is skipped then.
        if (form)
            form->close();
        settle();
    }

    TempConfig config;
    ScriptedMessages::Guard messages;
    ScriptedPlatform::Guard platform;
    QPointer<TfrmModelo> form;
    std::unique_ptr<ScreenDriver> driver;
};

// Puts executables of these names in a folder of their own and makes it the whole PATH.
class FakePath {
public:
    // Writes a minimal shell script for each name with owner read, write and execute permission,
    // then points PATH at that folder alone so only these programs can be found; the old PATH is
    // saved first and put back by the destructor.
    explicit FakePath(const QStringList& programs)
        : previous_(qgetenv("PATH"))
    {
        for (const QString& p : programs) {
            QFile f(dir_.path() + "/" + p);
            f.open(QIODevice::WriteOnly);
            f.write("#!/bin/sh\n");
            f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        qputenv("PATH", dir_.path().toLocal8Bit());
    }
    ~FakePath() { qputenv("PATH", previous_); }
    // The full path a lookup on the fake PATH finds, which is what the F3 test expects to be
    // started.
    QString path(const QString& program) const { return dir_.path() + "/" + program; }

private:
    QTemporaryDir dir_;
    QByteArray previous_;
};

// Lowercase hex; the F12 test configures it upper-cased and still expects the download to verify,
// so the comparison ignores case.
QString sha256(const QByteArray& data) { return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex(); }

}  // namespace

TEST_F(SystemToolsTest, F3StartsTheConfiguredCalculatorElseTheFirstDesktopCalculatorFound)
{
    // A configured path wins even with a calculator on PATH; without one, a fixed order of
    // preference decides among those present, whatever order they were put on PATH; with none
    // present nothing starts.
    const struct {
        const char* situation;
        QString configured;
        QStringList onPath;
        QString expected;  // a program on the fake PATH, or the configured one
    } cases[] = {
        {"configured", "/opt/calc/bin/calc", {"gnome-calculator"}, "/opt/calc/bin/calc"},
        {"gnome first", "", {"xcalc", "kcalc", "gnome-calculator"}, "gnome-calculator"},
        {"kcalc before galculator", "", {"xcalc", "galculator", "kcalc"}, "kcalc"},
        {"xcalc last", "", {"xcalc"}, "xcalc"},
        {"none", "", {}, ""},
    };
    for (const auto& c : cases) {
        // Built inside the loop so each case's PATH lasts for that case and is restored at its
        // end.
        FakePath path(c.onPath);
        config.set("tools/calculator", c.configured);
        platform->started.clear();
        driver->key(Qt::Key_F3);
        // No expected program means nothing started; an absolute path is the configured one,
        // started as given; a bare name is looked up in the fake folder.
        const QStringList expected = c.expected.isEmpty()        ? QStringList()
                                   : c.expected.startsWith('/') ? QStringList{c.expected}
                                                                 : QStringList{path.path(c.expected)};
        EXPECT_EQ(platform->started, expected) << c.situation;
        // Even when no calculator is found, no message is shown.
        EXPECT_TRUE(messages->shown().isEmpty()) << c.situation;
    }
}

TEST_F(SystemToolsTest, F12OffersTheSupportToolAndRunsOnlyAVerifiedFile)
{
    const QByteArray tool = "the support tool";
    const QString url = "https://suporte.example/AA_v3.exe";
    const QString folder = config.folder() + "/bkp/ATUALIZACAO/";
    const QString file = folder + "AA_v3.exe";
    const QString notConfigured = "O programa de suporte remoto não está configurado: informe o endereço de download "
                                  "e o SHA-256 do arquivo nas configurações do sistema.";
    const QString mismatch = "O arquivo AA_v3.exe não confere com o SHA-256 configurado e foi apagado.";
    const QString offer = "Deseja baixar o programa Ammy Admin?";
    const QString downloaded = "Versão baixada com sucesso.\n\nNa pasta:\n" + folder;

    // Each row gives the setup (configuration, a file already in place, the answer to the offer,
    // connectivity, download result and the bytes served) and what must follow: the message texts,
    // and whether a download, a run and a remaining file happen.
    const struct {
        const char* situation;
        bool configured;
        QByteArray alreadyThere;  // a file in place before F12; empty: none
        std::optional<Button> answer;
        bool internet, downloadWorks;
        QByteArray served;
        QStringList texts;
        bool downloads, runs, kept;  // kept: a tool file is in the folder afterwards
    } cases[] = {
        {"declined", true, {}, Button::No, true, true, tool, {offer}, false, false, false},
        {"not configured", false, {}, Button::Yes, true, true, tool, {offer, notConfigured}, false, false, false},
        {"no internet", true, {}, Button::Yes, false, true, tool, {offer, "Não há conectividade com a internet"}, false, false, false},
        {"downloaded and verified", true, {}, Button::Yes, true, true, tool, {offer, downloaded}, true, true, true},
        {"checksum does not match", true, {}, Button::Yes, true, true, "something else", {offer, mismatch}, true, false, false},
        {"download fails", true, {}, Button::Yes, true, false, tool, {offer}, true, false, false},
        {"already there and verified", true, tool, std::nullopt, true, true, tool, {}, false, true, true},
        {"already there, not the configured file", true, "something else", std::nullopt, true, true, tool, {mismatch}, false, false, false},
        {"already there, nothing configured", false, tool, std::nullopt, true, true, tool, {notConfigured}, false, false, true},
    };
    for (const auto& c : cases) {
        // Removing the whole folder makes each case start without a tool file or folder; the later
        // check that the folder exists then shows F12 creates it in each case, declined ones
        // included.
        QDir(config.folder() + "/bkp").removeRecursively();
        if (!c.alreadyThere.isEmpty()) {
            QDir().mkpath(folder);
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.alreadyThere);
        }
        config.set("tools/support_url", c.configured ? url : "");
        // The checksum is of tool, so the served "something else" and a planted "something else"
        // both fail verification.
        config.set("tools/support_sha256", c.configured ? sha256(tool).toUpper() : "");
        messages->clear();
        // An answer is scripted only where the offer is expected; with a file already in place no
        // question is asked.
        if (c.answer)
            messages->answer(*c.answer);
        platform->started.clear();
        platform->downloads.clear();
        platform->internet = c.internet;
        platform->downloadSucceeds = c.downloadWorks;
        platform->downloadContent = c.served;

        driver->key(Qt::Key_F12);

        EXPECT_EQ(messages->texts(), c.texts) << c.situation;
        for (const auto& shown : messages->shown())
            EXPECT_EQ(shown.box.caption, "Atenção") << c.situation;
        EXPECT_EQ(platform->downloads.size(), c.downloads ? 1 : 0) << c.situation;
        if (c.downloads) {
            // Downloads are recorded as "url -> target", with the target inside the tool folder.
            EXPECT_TRUE(platform->downloads.value(0).startsWith(url + " -> " + folder)) << c.situation;
        }
        EXPECT_EQ(platform->started, c.runs ? QStringList{file} : QStringList()) << c.situation;
        // A failed or mismatching download leaves nothing; a planted file that mismatches is
        // deleted; with nothing configured a planted file is kept but not run.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files), c.kept ? QStringList{"AA_v3.exe"} : QStringList())
            << c.situation << ": no partial or unverified download is left behind";
        EXPECT_TRUE(QDir(folder).exists()) << c.situation;
    }
}

TEST_F(SystemToolsTest, F12MessagesUseTheirIcons)
{
    config.set("tools/support_url", "https://suporte.example/AA_v3.exe");
    config.set("tools/support_sha256", sha256("tool"));
    platform->downloadContent = "tool";
    messages->answer(Button::Yes);
    // The first press shows the offer and then the outcome of the download.
    driver->key(Qt::Key_F12);
    messages->answer(Button::Yes);
    // Deleting the file makes the second press offer the download again rather than run the file
    // in place.
    QFile::remove(supportToolPath());
    // Without internet the second press shows the offer and then the connectivity message.
    platform->internet = false;
    driver->key(Qt::Key_F12);

    QList<Icon> icons;
    for (const auto& shown : messages->shown())
        icons << shown.box.icon;
    // Questions for the two offers, Information for the two outcomes; the texts are joined into
    // the failure message to show which message had which icon.
    EXPECT_EQ(icons, QList<Icon>({Icon::Question, Icon::Information, Icon::Question, Icon::Information}))
        << messages->texts().join(" | ").toStdString();
}

// A total's label: its caption is read as its name and the figure as its value, also after the
// figure changes.
TEST(ValueLabel, AssistiveTechnologyReadsCaptionAndFigure)
{
    QWidget window;
    // Builds a label named by the first argument, holding a caption and a figure, inside the
    // window.
    QLabel* total = valueLabel("lblTotal", QStringLiteral("VALOR TOTAL:"), QStringLiteral("0,00"), &window);
    // The figure changes after creation, so the value read must follow the label's current text.
    total->setText(QStringLiteral("1.234,56"));
    // This accessibility interface is what assistive technology reads.
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(total);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->text(QAccessible::Name), "VALOR TOTAL:");
    EXPECT_EQ(read->text(QAccessible::Value), "1.234,56");
    EXPECT_EQ(total->objectName(), "lblTotal");
}
