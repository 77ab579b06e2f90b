#include "app/TfrmPrincipal.h"

#include "app/TfrmLogin.h"
#include "db/Audit.h"
#include "db/Database.h"
#include "db/Dataset.h"
#include "db/Rights.h"
#include "db/Session.h"
#include "ui/Messages.h"

#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The tabs from left to right; "ANALISES" has no buttons.
const char* const kTabs[] = {"CADASTROS", "OPERAÇÃO", "RELATÓRIOS", "ANALISES", "UTILITÁRIOS"};

// The buttons of each tab from left to right, with their pictures (names of the icon theme). An
// entry with a menu is an item of that button's drop-down instead of a button of its own.
struct ButtonEntry {
    const char* tab;
    const char* command;
    const char* icon;
    const char* menu = nullptr;
};
const ButtonEntry kButtons[] = {
    {"CADASTROS", "OpEmpresa", "go-home"},
    {"CADASTROS", "OpVendedorExterno", "system-users"},
    {"CADASTROS", "OpUsuarios", "dialog-password"},
    {"CADASTROS", "OpVeiculos", "system-run"},
    {"CADASTROS", "OpRotas", "mark-location"},
    {"CADASTROS", "OpParametros", "preferences-system"},
    {"CADASTROS", "OpMais", "list-add"},
    {"CADASTROS", "OpSecao", "folder", "OpMais"},
    {"CADASTROS", "OpGrupoContas", "folder-documents", "OpMais"},
    {"CADASTROS", "OpContasGer", "emblem-documents", "OpMais"},
    {"CADASTROS", "OpAuditoria", "document-properties", "OpMais"},
    {"CADASTROS", "OpImportarClientes", "document-open", "OpMais"},
    {"CADASTROS", "OpImportarProdutos", "document-open", "OpMais"},
    {"CADASTROS", "OpProdutos", "emblem-package"},
    {"CADASTROS", "OpClientes", "x-office-address-book"},
    {"CADASTROS", "OpCadFornecedores", "contact-new"},
    {"CADASTROS", "OpBancos", "changes-prevent"},
    {"OPERAÇÃO", "OpViagem", "applications-internet"},
    {"OPERAÇÃO", "OpLancarAvaria", "dialog-warning"},
    {"OPERAÇÃO", "OpContasReceber", "task-due"},
    {"OPERAÇÃO", "OpCompraMercadoria", "system-software-install"},
    {"OPERAÇÃO", "OpPromocoes", "starred"},
    {"OPERAÇÃO", "OpPrestContas", "accessories-calculator"},
    {"OPERAÇÃO", "OpMontKit", "applications-engineering"},
    {"RELATÓRIOS", "OpVendas", "x-office-presentation"},
    {"RELATÓRIOS", "OpVendaRepresentante", "x-office-spreadsheet"},
    {"RELATÓRIOS", "OpRelacao", "x-office-document"},
    {"RELATÓRIOS", "OpCliInadiplentes", "task-past-due"},
    {"UTILITÁRIOS", "OpAtualizar", "system-software-update"},
};

constexpr int kButtonWidth = 100;
constexpr int kButtonHeight = 96;
const QString kNoCompany = QStringLiteral(
    "Nenhuma empresa cadastrada. Cadastre a empresa em EMPRESA para liberar as demais telas.");

// The theme's picture; when the theme lacks it, a badge with the caption's first letter, so that
// no button is ever blank.
QIcon commandIcon(const char* themeName, const QString& caption)
{
    QIcon icon = QIcon::fromTheme(themeName);
    if (!icon.isNull())
        return icon;
    QPixmap pm(48, 48);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x2f, 0x6d, 0xb5));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(4, 4, 40, 40), 8, 8);
    QFont f = p.font();
    f.setPixelSize(24);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(pm.rect(), Qt::AlignCenter, caption.left(1));
    return QIcon(pm);
}

// The caption broken between words into lines that fit the button.
QString wrapCaption(const QString& caption, const QFontMetrics& fm, int width)
{
    QStringList lines;
    QString line;
    for (const QString& word : caption.split(' ', Qt::SkipEmptyParts)) {
        const QString candidate = line.isEmpty() ? word : line + ' ' + word;
        if (!line.isEmpty() && fm.horizontalAdvance(candidate) > width) {
            lines << line;
            line = word;
        } else {
            line = candidate;
        }
    }
    lines << line;
    return lines.join('\n');
}

// Fills the window under the tabs.
class Background : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, QColor(0xe8, 0xee, 0xf6));
        g.setColorAt(1, QColor(0xb8, 0xc8, 0xdf));
        p.fillRect(rect(), g);
        QFont f = font();
        f.setPixelSize(qMax(24, height() / 6));
        f.setBold(true);
        f.setLetterSpacing(QFont::PercentageSpacing, 110);
        p.setFont(f);
        p.setPen(QColor(255, 255, 255, 150));
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("VENTORA"));
    }
};

}  // namespace

TfrmPrincipal::TfrmPrincipal(QList<Command> commands, QWidget* parent)
    : QMainWindow(parent)
    , commands_(std::move(commands))
{
    setObjectName("frmPrincipal");
    setWindowTitle("VENTORA");
    qryEmpresa = new Dataset(this);
    qryEmpresa->setObjectName("qryEmpresa");

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    RzPageControl1 = new QTabWidget(central);
    RzPageControl1->setObjectName("RzPageControl1");
    RzPageControl1->setDocumentMode(true);
    layout->addWidget(RzPageControl1);

    auto* strip = new QWidget(central);
    auto* stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(8, 2, 8, 2);
    lblAtualizacao = new QLabel(strip);
    lblAtualizacao->setObjectName("lblAtualizacao");
    QPalette navy = lblAtualizacao->palette();
    navy.setColor(QPalette::WindowText, QColor(0, 0, 0x80));
    lblAtualizacao->setPalette(navy);
    stripLayout->addWidget(lblAtualizacao);
    stripLayout->addStretch();
    layout->addWidget(strip);
    layout->addWidget(new Background(central), 1);
    setCentralWidget(central);

    const QDateTime built = QFileInfo(QCoreApplication::applicationFilePath()).lastModified();
    lblAtualizacao->setText(QStringLiteral("Atualizado em %1 - %2")
                                .arg(built.toString(QStringLiteral("dd/MM/yyyy")), built.toString(QStringLiteral("HH:mm:ss"))));

    buildActions();
    updateActions();
}

void TfrmPrincipal::buildActions()
{
    for (const Command& c : commands_) {
        auto* a = new QAction(c.caption, this);
        a->setObjectName(c.name);
        const QString name = c.name;
        // The screen opens after the press returns: a press made through the accessibility
        // interface gets its answer at once, not when the screen closes.
        connect(a, &QAction::triggered, this, [this, name] { runCommand(name); }, Qt::QueuedConnection);
        actions_.insert(c.name, a);
    }
}

void TfrmPrincipal::buildTabs()
{
    RzPageControl1->tabBar()->setStyleSheet(QStringLiteral(
        "QTabBar::tab { height: 19px; padding: 0 16px; margin-right: 2px; border: 1px solid #9aa8bb;"
        " border-bottom: none; border-top-left-radius: 3px; border-top-right-radius: 3px; background: #dde4ee; }"
        "QTabBar::tab:selected { background: #ffffff; font-weight: bold; }"));
    for (const char* tab : kTabs) {
        auto* page = new QWidget(RzPageControl1);
        auto* row = new QHBoxLayout(page);
        row->setContentsMargins(2, 2, 2, 2);
        row->setSpacing(0);
        for (const ButtonEntry& e : kButtons) {
            QAction* a = actions_.value(e.command);
            if (QString(e.tab) != tab || !a)
                continue;
            a->setIcon(commandIcon(e.icon, a->text()));
            if (e.menu) {
                QAction* owner = actions_.value(e.menu);
                if (!owner->menu()) {
                    auto* menu = new QMenu(this);
                    menu->setObjectName(QString(e.menu) + "Menu");
                    owner->setMenu(menu);
                }
                owner->menu()->addAction(a);
                continue;
            }
            auto* b = new QToolButton(page);
            b->setObjectName("btn" + a->objectName());
            b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            b->setAutoRaise(true);
            b->setFixedSize(kButtonWidth, kButtonHeight);
            b->setIconSize(QSize(48, 48));
            QFont small = b->font();
            small.setPixelSize(11);
            b->setFont(small);
            a->setIconText(wrapCaption(a->text(), b->fontMetrics(), kButtonWidth - 8));
            b->setDefaultAction(a);
            b->setAccessibleName(a->text());
            row->addWidget(b);
        }
        row->addStretch();
        RzPageControl1->addTab(page, QString::fromUtf8(tab));
    }
    // Every button is pressed alike by mouse, keyboard or an accessibility client: a command button
    // runs its command, a menu button opens its menu. (A tool button in instant-popup mode offers
    // such a client no press action.)
    for (QToolButton* b : RzPageControl1->findChildren<QToolButton*>()) {
        QAction* a = b->defaultAction();
        if (a && a->menu())
            connect(a, &QAction::triggered, b, &QToolButton::showMenu);
    }
}

std::optional<Rights::UserRights> TfrmPrincipal::updateActions()
{
    // The user's rights as they are now. When they cannot be read (the failure was shown) the
    // buttons stay as they are: each command checks again when clicked, and refuses if need be.
    const std::optional<Rights::UserRights> rights = Rights::current();
    if (!rights)
        return rights;
    for (const Command& c : commands_) {
        QAction* a = actions_.value(c.name);
        // A command runs its screen, or opens its button's menu; until a company exists only
        // the company registry is open. A menu button holds other commands, each with its right.
        const bool usable = c.runnable() || a->menu();
        const bool allowed = a->menu() || (rights && rights->allows(c.name));
        a->setEnabled(usable && allowed && (hasCompany_ || c.name == QLatin1String("OpEmpresa")));
        a->setToolTip(allowed ? QString() : Rights::refusal(c.name));
    }
    // A menu button is of use only while one of its entries may be used.
    for (const Command& c : commands_) {
        QAction* a = actions_.value(c.name);
        if (!a->menu())
            continue;
        bool any = false;
        for (const QAction* entry : a->menu()->actions())
            any = any || entry->isEnabled();
        a->setEnabled(a->isEnabled() && any);
    }
    return rights;
}

void TfrmPrincipal::runCommand(const QString& name)
{
    const Command* c = Commands::find(commands_, name);
    if (!c)
        return;
    // The user's standing now: made inactive meanwhile, his session ends here; when it cannot be
    // read (shown) nothing runs, and the next click reads again.
    const std::optional<Rights::UserRights> before = updateActions();
    if (!before)
        return;
    if (!before->active) {
        endSession();
        return;
    }
    const bool ran = Commands::run(*c, this);
    // Rights may have changed meanwhile (on the profiles screen, or on another workstation).
    const std::optional<Rights::UserRights> after = updateActions();
    if (after && !after->active) {
        endSession();
        return;
    }
    if (ran && !hasCompany_)
        establishBranch();
}

void TfrmPrincipal::endSession()
{
    Messages::warning(Rights::inactiveMessage() + QStringLiteral(" A sessão foi encerrada."));
    const QString branch = Session::CodFilialAtual;
    Session::clear();
    Session::CodFilialAtual = branch;  // the workstation's branch stays
    QSqlDatabase db = Db::connection();
    Audit::identify(db);  // until the next login, nobody is named to the audit
    hide();
    TfrmLogin login(this);
    if (login.exec() != QDialog::Accepted) {
        Messages::information(QStringLiteral("O Sistema irá encerrar"), QStringLiteral("Atenção"));
        close();
        return;
    }
    show();
}

void TfrmPrincipal::showEvent(QShowEvent* event)
{
    // The buttons are made when the window is first shown, after the login: start-up reaches the
    // login window without waiting for their pictures and fonts.
    if (RzPageControl1->count() == 0) {
        buildTabs();
        updateActions();
        RzPageControl1->setCurrentIndex(0);
    }
    QMainWindow::showEvent(event);
    establishBranch();
}

void TfrmPrincipal::establishBranch()
{
    qryEmpresa->setSql(QStringList{"select * from cadempresa", "order by codempresa"});
    if (!qryEmpresa->open())
        return;
    const bool hadCompany = hasCompany_;
    hasCompany_ = !qryEmpresa->isEmpty();
    if (hasCompany_ && Session::CodFilialAtual.isEmpty()) {
        qryEmpresa->first();
        Session::CodFilialAtual = qryEmpresa->value("codempresa").toString();
    }
    qryEmpresa->close();
    updateActions();
    if (!hasCompany_ && hadCompany)
        Messages::warning(kNoCompany);
}
