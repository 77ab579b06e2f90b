#include "app/Commands.h"
#include "app/Startup.h"
#include "app/TfrmFiliais.h"
#include "app/TfrmPrincipal.h"
#include "db/Session.h"
#include "support/ScreenDriver.h"
#include "support/ScriptedMessages.h"
#include "support/TestDatabase.h"
#include "ui/DataGrid.h"

#include <QAccessible>
#include <QAction>
#include <QDialog>
#include <QLabel>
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

    using Row = QList<QPair<QString, QString>>;
    const QList<QPair<QString, Row>> expected{
        {"CADASTROS",
         {{"EMPRESA", "OpEmpresa"}, {"VENDEDOR EXTERNO", "OpVendedorExterno"}, {"USUARIOS", "OpUsuarios"},
          {"VEÍCULOS", "OpVeiculos"}, {"ROTAS", "OpRotas"}, {"PARÂMETROS", "OpParametros"}, {"MAIS", "OpMais"},
          {"PRODUTOS", "OpProdutos"}, {"CLIENTES", "OpClientes"}, {"CADASTRO DE FORNECEDORES", "OpCadFornecedores"},
          {"BANCOS", "OpBancos"}}},
        {"OPERAÇÃO",
         {{"VIAGEM", "OpViagem"}, {"LANÇAR AVARIA", "OpLancarAvaria"}, {"BAIXAR CONTAS A RECEBE", "OpContasReceber"},
          {"COMPRA DE MERCADORIA", "OpCompraMercadoria"}, {"PROMOÇÕES", "OpPromocoes"},
          {"PRESTAÇÃO DE CONTAS", "OpPrestContas"}, {"MONTAGEM DE KITS", "OpMontKit"}}},
        {"RELATÓRIOS",
         {{"VENDAS POR ROTAS", "OpVendas"}, {"VENDAS POR REPRESENTANTE", "OpVendaRepresentante"},
          {"RELAÇÃO DE CLIENTES", "OpRelacao"}, {"CLIENTES INADIPLENTES", "OpCliInadiplentes"}}},
        {"ANALISES", {}},
        {"UTILITÁRIOS", {{"ATUALIZAR SISTEMA", "OpAtualizar"}}},
    };
    ASSERT_EQ(w.RzPageControl1->count(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(w.RzPageControl1->tabText(i), expected[i].first);
        EXPECT_EQ(buttonsOf(w.RzPageControl1->widget(i)), expected[i].second) << qPrintable(expected[i].first);
    }

    QMenu* more = w.action("OpMais")->menu();
    ASSERT_TRUE(more);
    QStringList entries;
    for (QAction* a : more->actions())
        entries << a->text() + "=" + a->objectName();
    EXPECT_EQ(entries, (QStringList{"SEÇÃO=OpSecao", "GRUPO DE CONTAS=OpGrupoContas", "CONTAS GERENCIAIS=OpContasGer"}));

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
    TfrmPrincipal w(withScreen({"OpEmpresa", "OpClientes"}, registersCompany));
    w.show();
    EXPECT_EQ(Session::CodFilialAtual, "");
    ASSERT_EQ(messages->shown().size(), 1);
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
