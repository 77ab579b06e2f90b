#include "app/Commands.h"
#include "app/Startup.h"
#include "app/TfrmFiliais.h"
#include "app/TfrmLogin.h"
#include "app/TfrmPrincipal.h"
#include "db/Dataset.h"
#include "db/PasswordHash.h"
#include "db/Session.h"
#include "support/ScreenDriver.h"
#include "support/ScriptedMessages.h"
#include "support/TestDatabase.h"
#include "ui/DataGrid.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// The buttons of one tab from left to right: their captions and commands.
QList<QPair<QString, QString>> buttonsOf(QWidget* page)
{
    QList<QToolButton*> buttons = page->findChildren<QToolButton*>();
    std::sort(buttons.begin(), buttons.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
    QList<QPair<QString, QString>> out;
    for (QToolButton* b : buttons)
        out.append({b->defaultAction()->text(), b->defaultAction()->objectName()});
    return out;
}

QToolButton* button(TfrmPrincipal& w, const QString& command)
{
    return w.findChild<QToolButton*>("btn" + command);
}

// What an accessibility client (a screen reader, a test robot) may do with a button.
QStringList accessibleActions(QWidget* b)
{
    QAccessibleInterface* i = QAccessible::queryAccessibleInterface(b);
    return i && i->actionInterface() ? i->actionInterface()->actionNames() : QStringList{};
}

void pressAccessibly(QWidget* b)
{
    QAccessible::queryAccessibleInterface(b)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

// A screen that remembers how many of it exist and what was done to it.
class ProbeScreen : public QDialog {
public:
    explicit ProbeScreen(QWidget* owner) : QDialog(owner) { ++alive; }
    ~ProbeScreen() override { --alive; }
    static inline int alive = 0;
};

// The program's commands, where only the named ones have a screen, all made by the factory.
QList<Command> withScreen(const QStringList& names, ScreenFactory factory)
{
    QList<Command> list = Commands::all();
    for (Command& c : list)
        c.open = names.contains(c.name) ? factory : nullptr;
    return list;
}

// A screen factory that counts what it was asked for and shows nothing.
struct Opened {
    static inline int count = 0;
    static QDialog* record(QWidget*)
    {
        ++count;
        return nullptr;
    }
};

class MainWindow : public DatabaseSuite {
protected:
    void SetUp() override { Session::clear(); }
    ScriptedMessages::Guard messages;
};

TEST_F(MainWindow, ShowsTheTabsAndButtonsInOrder)
{
    TfrmPrincipal w;
    w.show();
    EXPECT_EQ(w.windowTitle(), "VENTORA");
    EXPECT_EQ(w.RzPageControl1->currentIndex(), 0);
    EXPECT_TRUE(QRegularExpression(R"(^Atualizado em \d\d/\d\d/\d{4} - \d\d:\d\d:\d\d$)")
                    .match(w.lblAtualizacao->text())
                    .hasMatch())
        << qPrintable(w.lblAtualizacao->text());

    // Every command shows once, on its category's tab in the command list's order or as an entry of
    // the MAIS menu, under its own caption.
    const QStringList tabs{"CADASTROS", "OPERAÇÃO", "RELATÓRIOS", "ANALISES", "UTILITÁRIOS"};
    const QHash<QString, QString> tabOf{
        {"CADASTROS", "CADASTROS"}, {"OPERACOES", "OPERAÇÃO"}, {"RELATORIOS", "RELATÓRIOS"}, {"UTILITARIOS", "UTILITÁRIOS"}};
    QStringList tabTexts;
    for (int i = 0; i < w.RzPageControl1->count(); ++i)
        tabTexts << w.RzPageControl1->tabText(i);
    ASSERT_EQ(tabTexts, tabs);
    const QList<Command>& commands = Commands::all();
    const auto position = [&](const QString& name) {
        for (int i = 0; i < commands.size(); ++i)
            if (commands[i].name == name)
                return i;
        return -1;
    };
    QStringList shown;
    for (int i = 0; i < w.RzPageControl1->count(); ++i) {
        int last = -1;
        for (const auto& [caption, name] : buttonsOf(w.RzPageControl1->widget(i))) {
            const int at = position(name);
            ASSERT_GE(at, 0) << qPrintable(name);
            EXPECT_EQ(caption, commands[at].caption);
            EXPECT_EQ(tabOf.value(commands[at].category), tabs[i]) << qPrintable(name);
            EXPECT_GT(at, last) << qPrintable(name) << " out of order";
            last = at;
            shown << name;
        }
    }
    EXPECT_TRUE(buttonsOf(w.RzPageControl1->widget(3)).isEmpty()) << "ANALISES has no command";

    QMenu* more = w.action("OpMais")->menu();
    ASSERT_TRUE(more);
    QStringList entries;
    for (QAction* a : more->actions()) {
        entries << a->objectName();
        const int at = position(a->objectName());
        ASSERT_GE(at, 0);
        EXPECT_EQ(a->text(), commands[at].caption);
        shown << a->objectName();
    }
    EXPECT_EQ(entries, (QStringList{"OpSecao", "OpGrupoContas", "OpContasGer", "OpAuditoria", "OpImportarClientes", "OpImportarProdutos"}));
    QStringList all;
    for (const Command& c : commands)
        all << c.name;
    shown.sort();
    all.sort();
    EXPECT_EQ(shown, all) << "each command once";

    for (int i = 0; i < w.RzPageControl1->count(); ++i) {
        for (QToolButton* b : w.RzPageControl1->widget(i)->findChildren<QToolButton*>()) {
            EXPECT_FALSE(b->icon().isNull()) << qPrintable(b->objectName());
            EXPECT_EQ(b->size(), QSize(100, 96));
        }
    }
}

// Every picture comes from the one icon theme the program uses; a misspelt name would fall back
// to a lettered badge.
TEST_F(MainWindow, EveryPictureComesFromTheIconTheme)
{
    const QString before = QIcon::themeName();
    Startup::useIconTheme();
    const bool installed = QIcon::hasThemeIcon("go-home");
    QStringList unnamed;
    TfrmPrincipal w;
    w.show();
    for (const Command& c : Commands::all())
        if (w.action(c.name)->icon().name().isEmpty())
            unnamed << c.name;
    QIcon::setThemeName(before);
    if (!installed)
        GTEST_SKIP() << "the Adwaita icon theme is not installed";
    EXPECT_EQ(unnamed, QStringList());
}

// With the program's own command list: a button is usable exactly when its command has a screen,
// and each press (by mouse, then through the accessibility interface) creates that screen anew,
// modally, and frees it when it closes.
TEST_F(MainWindow, EveryButtonOpensItsScreenOrWaitsForIt)
{
    TfrmPrincipal w;
    w.show();
    EXPECT_FALSE(button(w, "OpAtualizar")->isEnabled());
    EXPECT_TRUE(button(w, "OpMais")->isEnabled());
    // Every usable button offers a press to an accessibility client; the menu button's press opens
    // its menu.
    QMenu* more = w.action("OpMais")->menu();
    int menuShown = 0;
    QObject::connect(more, &QMenu::aboutToShow, [&] {
        ++menuShown;
        QTimer::singleShot(0, more, &QMenu::close);
    });
    ASSERT_TRUE(accessibleActions(button(w, "OpMais")).contains(QAccessibleActionInterface::pressAction()));
    pressAccessibly(button(w, "OpMais"));
    settle();
    EXPECT_EQ(menuShown, 1);
    for (QToolButton* b : w.findChildren<QToolButton*>()) {
        if (b->isEnabled() && b->defaultAction())
            EXPECT_TRUE(accessibleActions(b).contains(QAccessibleActionInterface::pressAction())) << qPrintable(b->objectName());
    }

    for (const Command& c : Commands::all()) {
        SCOPED_TRACE(qPrintable(c.name));
        QAction* a = w.action(c.name);
        ASSERT_TRUE(a);
        if (c.name == "OpMais")
            continue;
        EXPECT_EQ(a->isEnabled(), c.runnable());
        if (!c.runnable())
            continue;
        for (int click = 0; click < 2; ++click) {
            QPointer<QWidget> opened;
            driveModal(
                [&] {
                    if (QToolButton* b = button(w, c.name); b && click == 0)
                        QTest::mouseClick(b, Qt::LeftButton);
                    else if (b)
                        pressAccessibly(b);
                    else
                        a->trigger();  // an entry of the MAIS menu
                },
                [&](ScreenDriver& d) {
                    opened = d.screen();
                    EXPECT_EQ(d.screen()->parentWidget(), &w);
                });
            settle();
            EXPECT_TRUE(opened.isNull()) << "the screen was not freed";
        }
    }
    EXPECT_TRUE(messages->shown().isEmpty()) << qPrintable(messages->texts().join(" | "));
}

// The dispatch itself, with stand-in screens on a button and on an entry of the MAIS menu.
TEST_F(MainWindow, ACommandMakesAFreshModalScreenEachTimeAndFreesIt)
{
    TfrmPrincipal w(withScreen({"OpClientes", "OpSecao"}, makeScreen<ProbeScreen>));
    w.show();
    ASSERT_TRUE(button(w, "OpClientes")->isEnabled());
    EXPECT_FALSE(button(w, "OpProdutos")->isEnabled());

    int seen = 0;
    for (int click = 0; click < 2; ++click) {
        driveModal([&] { QTest::mouseClick(button(w, "OpClientes"), Qt::LeftButton); },
                   [&](ScreenDriver& d) {
                       auto* probe = dynamic_cast<ProbeScreen*>(d.screen());
                       ASSERT_TRUE(probe);
                       EXPECT_EQ(ProbeScreen::alive, 1);
                       EXPECT_EQ(probe->parentWidget(), &w);
                       EXPECT_FALSE(probe->property("touched").isValid()) << "state carried over from the last one";
                       probe->setProperty("touched", true);
                       ++seen;
                   });
        EXPECT_EQ(ProbeScreen::alive, 0);
    }
    EXPECT_EQ(seen, 2);

    driveModal([&] { w.action("OpSecao")->trigger(); },
               [](ScreenDriver& d) { EXPECT_TRUE(dynamic_cast<ProbeScreen*>(d.screen())); });
    EXPECT_EQ(ProbeScreen::alive, 0);

    // A press through the accessibility interface returns at once; the screen opens after it.
    driveModal(
        [&] {
            pressAccessibly(button(w, "OpClientes"));
            EXPECT_EQ(ProbeScreen::alive, 0) << "the press waited for the screen";
        },
        [](ScreenDriver& d) { EXPECT_TRUE(dynamic_cast<ProbeScreen*>(d.screen())); });
    EXPECT_EQ(ProbeScreen::alive, 0);
}

// A screen that frees itself when it closes is not freed a second time.
TEST_F(MainWindow, AScreenThatFreesItselfIsFreedOnce)
{
    static int made = 0;
    const ScreenFactory selfFreeing = [](QWidget* owner) -> QDialog* {
        auto* d = new ProbeScreen(owner);
        d->setAttribute(Qt::WA_DeleteOnClose);
        ++made;
        return d;
    };
    bool ran = false;
    driveModal([&] { ran = Commands::run({"OpX", "X", "CADASTROS", selfFreeing}, nullptr); },
               [](ScreenDriver& d) { d.screen()->close(); });
    settle();
    EXPECT_TRUE(ran);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(ProbeScreen::alive, 0);
}

// A profile restricted to the customers: the users screen's button is off and says why, and
// starting that command any other way opens nothing. The administrator on the same profile, and
// the clerk once granted the screen, are not held back.
TEST_F(MainWindow, AProfileWithoutTheUsersScreenNeverOpensIt)
{
    database().exec("delete from perfildireito");
    database().exec("delete from cadperfil where codperfil = 2");
    database().exec("insert into cadperfil (codperfil, perfil, restrito) values (2, 'BALCAO', 'S')");
    database().exec("insert into perfildireito (codperfil, direito) values (2, 'OpClientes'), (2, 'OpSecao')");
    database().exec("update cadusuario set perfil = 2, status = 'S' where codusur = 7");
    Session::CodUsuarioLogado = "7";
    static QStringList opened;
    opened.clear();
    // Records what was asked for and shows nothing, so a wrong grant cannot hang the test.
    const ScreenFactory recorder = [](QWidget*) -> QDialog* {
        opened << QStringLiteral("screen");
        return nullptr;
    };
    const QList<Command> list = withScreen({"OpUsuarios", "OpClientes", "OpSecao", "OpGrupoContas"}, recorder);
    TfrmPrincipal w(list);
    w.show();
    const QString refusal = "Seu perfil não permite acessar esta tela.";
    EXPECT_FALSE(button(w, "OpUsuarios")->isEnabled());
    EXPECT_EQ(button(w, "OpUsuarios")->toolTip(), refusal);
    EXPECT_TRUE(button(w, "OpClientes")->isEnabled());
    EXPECT_NE(button(w, "OpClientes")->toolTip(), refusal);
    EXPECT_TRUE(button(w, "OpMais")->isEnabled()) << "its menu holds a command the profile may use";
    EXPECT_TRUE(w.action("OpSecao")->isEnabled());
    EXPECT_FALSE(w.action("OpGrupoContas")->isEnabled());

    w.runCommand("OpUsuarios");
    EXPECT_FALSE(Commands::run(*Commands::find(list, "OpUsuarios"), &w));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(messages->texts(), QStringList(2, refusal));
    EXPECT_EQ(messages->last()->icon, Messages::Icon::Warning);

    w.runCommand("OpClientes");
    EXPECT_EQ(opened.size(), 1);

    // Granted meanwhile (on another workstation): the next command brings the button back.
    database().exec("insert into perfildireito (codperfil, direito) values (2, 'OpUsuarios')");
    w.runCommand("OpClientes");
    EXPECT_TRUE(button(w, "OpUsuarios")->isEnabled());
    EXPECT_NE(button(w, "OpUsuarios")->toolTip(), refusal);
    database().exec("delete from perfildireito where direito = 'OpUsuarios'");

    // With none of its entries allowed, the MAIS button is off too.
    database().exec("delete from perfildireito where direito = 'OpSecao'");
    w.runCommand("OpClientes");
    EXPECT_FALSE(w.action("OpSecao")->isEnabled());
    EXPECT_FALSE(button(w, "OpMais")->isEnabled());

    Session::CodUsuarioLogado = "1";
    TfrmPrincipal admin(list);
    admin.show();
    EXPECT_TRUE(button(admin, "OpUsuarios")->isEnabled());
    admin.runCommand("OpUsuarios");
    EXPECT_EQ(opened.size(), 4);
    EXPECT_EQ(messages->shown().size(), 2);
}

// Each command obeys the user's row as it is when clicked: a profile changed while he works, a
// profile that does not exist (fails closed, the administrator aside), and a failed read of the
// rights, which is said and read again at the next click.
TEST_F(MainWindow, EachCommandReadsTheUsersProfileAsItIsNow)
{
    database().exec("delete from perfildireito");
    database().exec("delete from cadperfil where codperfil in (2, 3)");
    database().exec("insert into cadperfil (codperfil, perfil, restrito) values (2, 'BALCAO', 'S'), (3, 'GERENCIA', 'N')");
    database().exec("insert into perfildireito (codperfil, direito) values (2, 'OpSecao')");
    database().exec("update cadusuario set perfil = 3, status = 'S' where codusur = 7");
    int& opened = Opened::count;
    opened = 0;
    const QList<Command> list = withScreen({"OpClientes"}, Opened::record);
    Session::CodUsuarioLogado = "7";
    TfrmPrincipal w(list);
    w.show();
    const struct {
        const char* user;
        const char* change;  // of the user's row, made while he works
        bool opens;
    } cases[] = {
        {"7", "perfil = 3", true},
        {"7", "perfil = 2", false},  // restricted meanwhile
        {"7", "perfil = 99", false}, // a code without a profile
        {"7", "perfil = null", false},
        {"7", "perfil = 0", false},
        {"1", "perfil = 99", true},  // the administrator is never restricted
        {"7", "perfil = 3", true},
    };
    int refused = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.user) + ": " + c.change);
        database().exec(QString("update cadusuario set %1 where codusur = %2").arg(c.change, c.user));
        Session::CodUsuarioLogado = c.user;
        const int before = opened;
        w.runCommand("OpClientes");
        EXPECT_EQ(opened - before, c.opens ? 1 : 0);
        EXPECT_EQ(button(w, "OpClientes")->isEnabled(), c.opens) << "the button follows what was read";
        refused += c.opens ? 0 : 1;
    }
    database().exec("update cadusuario set perfil = 1 where codusur = 1");
    EXPECT_EQ(messages->texts(), QStringList(refused, "Seu perfil não permite acessar esta tela."));

    // The rights cannot be read: said, nothing opens, the buttons stay; the next click reads again.
    messages->clear();
    messages->expectErrors();
    database().exec("rename table perfildireito to perfildireito_fora");
    w.runCommand("OpClientes");
    database().exec("rename table perfildireito_fora to perfildireito");
    EXPECT_EQ(opened, 3);
    ASSERT_EQ(messages->shown().size(), 1);
    EXPECT_TRUE(messages->lastText().startsWith("Não foi possível ler as permissões do usuário.")) << qPrintable(messages->lastText());
    EXPECT_TRUE(button(w, "OpClientes")->isEnabled());
    w.runCommand("OpClientes");
    EXPECT_EQ(opened, 4);
    EXPECT_EQ(messages->shown().size(), 1);
}

// A user made inactive while he works: his next command ends the session with a message and
// brings back the login, where another user carries on.
TEST_F(MainWindow, AnInactiveUsersNextCommandEndsHisSession)
{
    database().exec("update cadusuario set perfil = 1, status = 'S' where codusur = 7");
    database().exec("update cadusuario set senha = '" + PasswordHash::make("chefe1") + "', status = 'S' where codusur = 1");
    int& opened = Opened::count;
    opened = 0;
    const QList<Command> list = withScreen({"OpClientes"}, Opened::record);
    Session::CodUsuarioLogado = "7";
    Session::LoginUsuarioLogado = "OPERADOR";
    TfrmPrincipal w(list);
    w.show();
    w.runCommand("OpClientes");
    EXPECT_EQ(opened, 1);

    database().exec("update cadusuario set status = 'N' where codusur = 7");
    driveModal([&] { w.runCommand("OpClientes"); },
               [&](ScreenDriver& d) {
                   auto* login = qobject_cast<TfrmLogin*>(d.screen());
                   ASSERT_TRUE(login);
                   EXPECT_FALSE(w.isVisible());
                   EXPECT_TRUE(Session::CodUsuarioLogado.isEmpty());
                   QApplication::setActiveWindow(login);
                   ASSERT_TRUE(QTest::qWaitForWindowActive(login));
                   QTest::keyClicks(login->ValorNome, "admin");
                   QTest::keyClick(login->ValorNome, Qt::Key_Return);
                   QTest::keyClicks(login->ValorSenha, "chefe1");
                   QTest::keyClick(login->ValorSenha, Qt::Key_Return);
               });
    EXPECT_EQ(opened, 1) << "nothing ran for the inactive user";
    EXPECT_EQ(messages->texts(),
              QStringList{"Usuário inativo. Procure o administrador do sistema. A sessão foi encerrada."});
    EXPECT_EQ(Session::CodUsuarioLogado, "1");
    EXPECT_TRUE(w.isVisible());
    w.runCommand("OpClientes");
    EXPECT_EQ(opened, 2);
    database().exec("update cadusuario set status = 'S' where codusur = 7");
}

// No screen traps the user: on a database without its tables a screen whose data failed either does
// not open at all, or Esc, its "Sair" button and the window manager's close request each close it.
TEST(Screens, EveryScreenClosesWhenItsDataFailedToOpen)
{
    TestDatabase empty(false);
    Session::clear();
    Session::CodFilialAtual = "1";
    Session::CodUsuarioLogado = "1";
    Session::LoginUsuarioLogado = "ADMIN";
    ScriptedMessages::Guard messages;
    messages->allowErrors();
    const std::pair<const char*, std::function<void(ScreenDriver&)>> ways[] = {
        {"Esc", [](ScreenDriver& d) { d.key(Qt::Key_Escape); }},
        {"Sair",
         [](ScreenDriver& d) {
             QAbstractButton* sair = nullptr;
             for (QAbstractButton* b : d.screen()->findChildren<QAbstractButton*>())
                 if (b->text().contains("[ESC]"))
                     sair = b;
             ASSERT_TRUE(sair) << "no button closes the screen";
             QTest::mouseClick(sair, Qt::LeftButton);
         }},
        {"close box",
         [](ScreenDriver& d) {
             QCloseEvent fromWindowManager;
             QApplication::sendEvent(d.screen()->windowHandle(), &fromWindowManager);
         }},
    };
    for (const Command& c : Commands::all()) {
        if (!c.runnable())
            continue;
        for (const auto& [way, leave] : ways) {
            bool closed = false;
            const bool shown = driveModal([&] { Commands::run(c, nullptr); },
                                          [&](ScreenDriver& d) {
                                              leave(d);
                                              settle();
                                              closed = !d.isOpen();
                                          },
                                          false);
            EXPECT_TRUE(!shown || closed) << qPrintable(c.name) << " stays open after " << way;
        }
    }
    EXPECT_GT(messages->errorCount(), 0) << "the screens met no failure";
}

// The registry screens' keys, one row a screen: whether F1 and F4 are "Novo" and "Cancelar" there
// (else the buttons are clicked). Everywhere F5 saves nothing while browsing, Esc does not leave a
// screen that is editing and closes it once the edit is cancelled.
TEST(Screens, KeysWhileBrowsingAndWhileEditing)
{
    TestDatabase t(true, true);
    Session::clear();
    Session::CodFilialAtual = "1";
    Session::CodUsuarioLogado = "1";
    Session::LoginUsuarioLogado = "ADMIN";
    ScriptedMessages::Guard messages;
    ScriptedPlatform::Guard platform;
    const struct {
        const char* command;
        bool functionKeys;
    } screens[] = {
        {"OpClientes", true},    {"OpVendedorExterno", true}, {"OpVeiculos", true},     {"OpCadFornecedores", true},
        {"OpBancos", false},     {"OpProdutos", false},       {"OpSecao", false},       {"OpGrupoContas", false},
        {"OpContasGer", false},  {"OpUsuarios", false},
    };
    for (const auto& row : screens) {
        SCOPED_TRACE(row.command);
        messages->clear();
        QPointer<QDialog> screen = Commands::find(row.command)->open(nullptr);
        ScreenDriver d(screen);
        d.show();
        const auto editing = [&] { return d.find<QAbstractButton>("btnSalvar")->isEnabled(); };

        d.key(Qt::Key_F5);
        EXPECT_FALSE(editing());
        EXPECT_TRUE(messages->shown().isEmpty()) << qPrintable(messages->texts().join(" | "));
        d.key(Qt::Key_F1);
        EXPECT_EQ(editing(), row.functionKeys) << "F1";
        if (!row.functionKeys)
            d.click("btnNovo");
        ASSERT_TRUE(editing());

        d.key(Qt::Key_Escape);
        settle();
        ASSERT_TRUE(screen && screen->isVisible()) << "Esc left a screen that was editing";
        EXPECT_TRUE(editing());

        if (row.functionKeys)
            d.key(Qt::Key_F4);
        else
            d.click("btnCancelar");
        EXPECT_FALSE(editing());
        d.key(Qt::Key_Escape);
        settle();
        EXPECT_FALSE(screen && screen->isVisible()) << "Esc while browsing";
        delete screen.data();
        settle();
    }
    EXPECT_TRUE(messages->shown().isEmpty()) << qPrintable(messages->texts().join(" | "));
}

// With the server out of reach, a screen whose opening queries fail does not open (it would look
// empty, as if there were no data), and the user reads one message about the connection.
TEST_F(MainWindow, AScreenWhoseQueriesFailDoesNotOpen)
{
    struct ReadingScreen : ProbeScreen {
        explicit ReadingScreen(QWidget* owner)
            : ProbeScreen(owner)
        {
            for (const char* table : {"cadcliente", "cadfunc"}) {
                auto* ds = new Dataset(this);
                ds->setSql(QString("select * from ") + table);
                ds->open();
            }
        }
    };
    Messages::installDatabaseErrorBox();
    messages->allowErrors();
    ConnectionParams unreachable = database().params();
    unreachable.port = 1;  // nothing listens there
    Db::configure(unreachable);
    // Should the screen open anyway, it is closed again instead of waiting for a person.
    QTimer guard;  // stops with the test
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (QWidget* w = QApplication::activeModalWidget())
            w->close();
    });
    guard.start(5000);
    const bool ran = Commands::run({"OpClientes", "CLIENTES", "CADASTROS", makeScreen<ReadingScreen>}, nullptr);
    guard.stop();
    Db::configure(database().params());
    ASSERT_TRUE(Db::open());
    Db::setErrorReporter({});
    EXPECT_FALSE(ran);
    EXPECT_EQ(ProbeScreen::alive, 0);
    ASSERT_EQ(messages->shown().size(), 1) << qPrintable(messages->texts().join(" | "));
    EXPECT_EQ(messages->lastText(), QString::fromUtf8(Db::kNoConnectionMessage));
    EXPECT_FALSE(messages->last()->detail.isEmpty());
    EXPECT_EQ(messages->last()->icon, Messages::Icon::Error);
    EXPECT_EQ(messages->last()->caption, "Atenção");

    // With the server back, the next command works.
    driveModal([] { Commands::run({"OpClientes", "CLIENTES", "CADASTROS", makeScreen<ReadingScreen>}, nullptr); },
               [](ScreenDriver& d) { EXPECT_TRUE(dynamic_cast<ProbeScreen*>(d.screen())); });
    EXPECT_EQ(messages->shown().size(), 1);
}

class Branch : public ::testing::Test {
protected:
    void SetUp() override { Session::clear(); }
    TestDatabase t{true, true};
    ScriptedMessages::Guard messages;
};

TEST_F(Branch, TheLowestCompanyCodeBecomesTheBranch)
{
    t.exec("delete from cadempresa");
    for (int cod : {7, 3, 5})
        t.exec(QStringLiteral("insert into cadempresa (codempresa, fantasia) values (%1, 'F%1')").arg(cod));
    {
        TfrmPrincipal w;
        w.show();
        EXPECT_EQ(Session::CodFilialAtual, "3");
    }
    // A branch already chosen stays for the rest of the run.
    Session::CodFilialAtual = "5";
    TfrmPrincipal w;
    w.show();
    EXPECT_EQ(Session::CodFilialAtual, "5");
    EXPECT_TRUE(messages->shown().isEmpty());
}

// With no company registered, one message, and only the company registry can be used; once it has
// saved a company the branch is set and every command is back.
TEST_F(Branch, WithoutACompanyOnlyTheCompanyRegistryIsOpen)
{
    t.exec("delete from cadempresa");
    static TestDatabase* db = &t;
    const ScreenFactory registersCompany = [](QWidget* owner) -> QDialog* {
        db->exec("insert into cadempresa (codempresa, fantasia) values (4, 'NOVA')");
        return new ProbeScreen(owner);
    };
    TfrmPrincipal w(withScreen({"OpEmpresa", "OpClientes", "OpSecao"}, registersCompany));
    w.show();
    EXPECT_EQ(Session::CodFilialAtual, "");
    ASSERT_EQ(messages->shown().size(), 1);
    EXPECT_EQ(messages->lastText(), "Nenhuma empresa cadastrada. Cadastre a empresa em EMPRESA para liberar as demais telas.");
    EXPECT_EQ(messages->last()->icon, Messages::Icon::Warning);
    EXPECT_TRUE(button(w, "OpEmpresa")->isEnabled());
    EXPECT_FALSE(button(w, "OpClientes")->isEnabled());
    EXPECT_FALSE(button(w, "OpMais")->isEnabled());

    driveModal([&] { QTest::mouseClick(button(w, "OpEmpresa"), Qt::LeftButton); }, [](ScreenDriver&) {});
    EXPECT_EQ(Session::CodFilialAtual, "4");
    EXPECT_TRUE(button(w, "OpClientes")->isEnabled());
    EXPECT_TRUE(button(w, "OpMais")->isEnabled());
    EXPECT_EQ(messages->shown().size(), 1);
}

TEST_F(Branch, TheBranchListPicksWithADoubleClickAndEscChangesNothing)
{
    t.exec("insert into cadempresa (codempresa, cnpj, fantasia) values (2, '11.222.333/0001-81', 'FILIAL DOIS')");
    Session::CodFilialAtual = "1";
    const auto open = [] { (new TfrmFiliais)->exec(); };

    driveModal(open, [](ScreenDriver& d) {
        EXPECT_EQ(d.screen()->windowTitle(), "Relação de Filiais");
        ASSERT_EQ(d.rowCount("grdFiliais"), 2);
        EXPECT_EQ(d.cell("grdFiliais", 1, 0), "2");
        EXPECT_EQ(d.cell("grdFiliais", 1, 1), "11.222.333/0001-81");
        EXPECT_EQ(d.cell("grdFiliais", 1, 2), "FILIAL DOIS");
        d.key(Qt::Key_Escape);
        EXPECT_FALSE(d.isOpen());
    });
    EXPECT_EQ(Session::CodFilialAtual, "1");

    driveModal(open, [](ScreenDriver& d) {
        auto* grid = d.find<DataGrid>("grdFiliais");
        const QRect cell = grid->visualRect(grid->model()->index(1, 2));
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        EXPECT_FALSE(d.isOpen());
    });
    EXPECT_EQ(Session::CodFilialAtual, "2");
    EXPECT_TRUE(messages->shown().isEmpty()) << qPrintable(messages->texts().join(" | "));
}

}  // namespace
