/*
 * Builds the settlement screen for one trip: a header of the trip's fields, then one tab per entry
 * of tabTable, each created against the single SettlementContext this screen owns. Every tab is
 * constructed first. Then the parameters query opens, and only after that does each tab's abrir
 * run, in table order. tabs_ is filled in the same order as the tab widget, and tab() relies on
 * that match to turn a caption into a tab.
 */
#include "settlement/TfrmPrestaContasDireto.h"

#include "db/Dataset.h"
#include "db/Format.h"
#include "settlement/TabComissoes.h"
#include "settlement/TabDepositos.h"
#include "settlement/TabDespesas.h"
#include "settlement/TabDetalhes.h"
#include "settlement/TabEstoque.h"
#include "settlement/TabFichas.h"
#include "settlement/TabListagem.h"
#include "ui/RecordPage.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <functional>

namespace {

// The tabs in their order. A tab without a class yet is an empty page of its caption.
struct TabEntry {
    const char* name;
    const char* caption;
    std::function<SettlementTab*(SettlementContext&)> make;
};

const QList<TabEntry>& tabTable()
{
    // The table is built once, on the first call, and shared by every screen opened afterwards.
    static const QList<TabEntry> table = {
        {"tabListagem", "Listagem", [](SettlementContext& c) { return new TabListagem(c); }},
        {"tabDespesas", "Despesas", [](SettlementContext& c) { return new TabDespesas(c); }},
        {"tabDepositos", "Depositos", [](SettlementContext& c) { return new TabDepositos(c); }},
        {"tabFichas", "Fichas de Cobrança", [](SettlementContext& c) { return new TabFichas(c); }},
        {"tabDetalhes", "Detalhes", [](SettlementContext& c) { return new TabDetalhes(c); }},
        {"tabComissoes", "Comissões", [](SettlementContext& c) { return new TabComissoes(c); }},
        {"tabEstoque", "Estoque", [](SettlementContext& c) { return new TabEstoque(c); }},
    };
    return table;
}

}  // namespace

TfrmPrestaContasDireto::TfrmPrestaContasDireto(const SettlementTrip& trip, QWidget* parent)
    : TfrmModelo(parent)
    , ctx_(new SettlementContext(trip, this))
{
    setObjectName(QStringLiteral("frmPrestaContasDireto"));
    setWindowTitle(QStringLiteral("Prestação de Contas da Viagem"));

    buildHeader();
    auto* layout = new QVBoxLayout(Panel2);
    PageControl1 = new QTabWidget;
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1, 1);
    for (const TabEntry& entry : tabTable()) {
        // An entry without a factory gets a plain SettlementTab, shown as an empty page under its
        // caption.
        SettlementTab* tab = entry.make ? entry.make(*ctx_) : new SettlementTab(*ctx_);
        tab->setObjectName(QString::fromLatin1(entry.name));
        PageControl1->addTab(tab, QString::fromUtf8(entry.caption));
        // Index i in tabs_ is the page at index i of PageControl1, because both are appended
        // together. tab() depends on this.
        tabs_ << tab;
        // Grids that a tab reports through takesEnter get Enter passed to them instead of the form
        // handling it.
        for (QWidget* grid : tab->takesEnter())
            keepEnter(grid);
    }

    // The opening: the parameters, then each tab's lists in the order of the tabs.
    ctx_->qryparametros->setSql(QStringLiteral("select * from paramgerais"));
    // The parameters are open before any tab's abrir runs, so tabs can read them while opening.
    ctx_->qryparametros->open();
    for (SettlementTab* tab : tabs_)
        tab->abrir();
    PageControl1->setCurrentIndex(0);
    resize(1100, 680);
}

// Compares the whole caption exactly, case included, and returns the first match. For example,
// "Fichas" returns null; only "Fichas de Cobrança" finds that tab.
SettlementTab* TfrmPrestaContasDireto::tab(const QString& caption) const
{
    for (int i = 0; i < PageControl1->count(); ++i)
        if (PageControl1->tabText(i) == caption)
            return tabs_.value(i);
    return nullptr;
}

void TfrmPrestaContasDireto::buildHeader()
{
    const SettlementTrip& t = ctx_->trip();
    auto* grid = new QGridLayout;
    // Each call places one selectable label in row 0 of the header grid at the given column. The
    // caption doubles as the label's accessible name.
    const auto campo = [&](const char* name, const QString& caption, const QString& value, int column, int span = 1) {
        auto* label = new QLabel(value);
        label->setObjectName(QString::fromLatin1(name));
        label->setAccessibleName(caption);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        placeWithCaption(grid, caption, label, 0, column, span);
    };
    campo("lblCodViagem", QStringLiteral("CÓD.VIAGEM"), QString::number(t.codlote), 0);
    campo("lblViagem", QStringLiteral("VIAGEM"), t.lote, 1);
    campo("lblChefeViagem", QStringLiteral("CHEFE:"), t.funcionario, 2);
    campo("lblRota", QStringLiteral("ROTA:"), t.rota, 3);
    campo("lblVeiculo", QStringLiteral("VEÍCULO:"), t.veiculo, 4);
    campo("lblSaida", QStringLiteral("SAÍDA:"), formatDate(t.dtsaida), 5);
    campo("lblChegada", QStringLiteral("CHEGADA:"), formatDate(t.dtchegada), 6);
    // The header grid takes the bar's stretch, which pushes the close button to the right end.
    barLayout()->addLayout(grid, 1);

    btnSair = new QPushButton(QStringLiteral("Fecha&r [ESC]"), Panel1);
    btnSair->setObjectName(QStringLiteral("btnSair"));
    barLayout()->addWidget(btnSair);
    functionKeys().map(Qt::Key_Escape, btnSair);
    connect(btnSair, &QPushButton::clicked, this, &QWidget::close);
}
