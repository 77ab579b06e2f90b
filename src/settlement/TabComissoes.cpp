/*
 * Shows the trip's commissions: a summary grid with one row per seller and chief and, for the
 * chosen row, a detail grid of pads and eight totals. abrir reads the summary for the trip. Each
 * scroll of the summary reads the detail and the totals for the chosen person, so the lower part
 * follows the summary's current row. A change to the trip's pads runs abrir again, and the print
 * button prints the commission list from the shared context.
 */
#include "settlement/TabComissoes.h"

#include "db/Dataset.h"
#include "db/Format.h"
#include "db/Text.h"
#include "settlement/CommissionQueries.h"
#include "settlement/print/SettlementPrints.h"
#include "ui/DataGrid.h"
#include "ui/RecordPage.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Columns of the summary grid; each entry gives the caption, the field, the display mask and the
// width.
const QList<GridColumn> kColunasSintetico = {
    {"VENDENDOR/CHEFE", "nome", {}, 220},
    {"COMISSÃO", "perc", "##,##0.00", 90},
    {"VL. COMISSÃO", "vlcomissao", "##,##0.00", 110},
};

const QList<GridColumn> kColunasDetalhado = {
    {"BLOCO", "codbloco", {}, 60},
    {"FICHA", "numficha", {}, 50},
    {"DESCRICAO", "descricao", {}, 160},
    {"CLIENTE", "cliente", {}, 200},
    {"QT. VENDIDA", "qtvendida", "00", 80},
    {"VL. VENDIDO", "vlvendido", "##,##0.00", 90},
    {"QT. DEVOLVIDA", "qtdevolvida", "00", 90},
    {"VL. DEVOLVIDO", "vldevolucao", "##,##0.00", 95},
    {"QT. TROCAS", "qtpecastrocadas", "00", 75},
    {"VENDEDOR", "nome", {}, 110},
    {"VL. COMISSÃO", "vlcomissao", "##,##0.00", 95},
};

// Caption, field and mask of each total of the chosen seller.
struct Total {
    const char* name;
    const char* caption;
    const char* field;
    const char* mask;
};
// Each total's label goes to grid row 0, in the column that matches its index, so this order is
// the order on screen. The print button then goes to row 1 in the ninth column, just after the
// eight totals.
const Total kTotais[] = {
    {"lblTotal", "Total:", "vltotal", "#,##0.00"},
    {"lblQtdeTotal", "Qtde Total:", "qtkits", "00"},
    {"lblQtdeVendido", "Qtde Vendido:", "qtvendida", "00"},
    {"lblValorVendido", "Valor Vendido:", "vlvendido", "#,##0.00"},
    {"lblQtdeDevolvido", "Qtde Devolvido:", "qtdevolvido", "00"},
    {"lblValorDevolvido", "Valor Devolvido:", "vldevolucao", "#,##0.00"},
    {"lblMediaComissao", "Média de Comissão:", "perccomiss", "#,##0.00"},
    {"lblValorComissao", "Valor da Comissão:", "vlcomissao", "#,##0.00"},
};

const QString kTitulo = QStringLiteral("INFORMAÇÃO DETALHADA DO VENDENDOR: ");

}  // namespace

TabComissoes::TabComissoes(SettlementContext& context, QWidget* parent)
    : SettlementTab(context, parent)
{
    // Datasets are parented to the tab, so they are deleted with it.
    const auto dataset = [this](const char* name) {
        auto* ds = new Dataset(this);
        ds->setObjectName(QString::fromLatin1(name));
        return ds;
    };
    qryComissaoSintetico = dataset("qryComissaoSintetico");
    qryComissaoDetalhado = dataset("qryComissaoDetalhado");
    qryTotais = dataset("qryTotais");

    auto* layout = new QVBoxLayout(this);
    auto* titulo = new QLabel(QStringLiteral("INFORMAÇÕES SINTÉTICAS POR VENDEDORES"));
    layout->addWidget(titulo);
    DBGrid3 = new DataGrid;
    DBGrid3->setObjectName(QStringLiteral("DBGrid3"));
    DBGrid3->setAccessibleName(titulo->text());
    DBGrid3->setDataset(qryComissaoSintetico);
    DBGrid3->setColumns(kColunasSintetico);
    layout->addWidget(DBGrid3, 1);

    lblInformacaoDetalhada = new QLabel(kTitulo);
    lblInformacaoDetalhada->setObjectName(QStringLiteral("lblInformacaoDetalhada"));
    layout->addWidget(lblInformacaoDetalhada);
    DBGrid4 = new DataGrid;
    DBGrid4->setObjectName(QStringLiteral("DBGrid4"));
    DBGrid4->setAccessibleName(QStringLiteral("INFORMAÇÃO DETALHADA DO VENDENDOR"));
    DBGrid4->setDataset(qryComissaoDetalhado);
    DBGrid4->setColumns(kColunasDetalhado);
    layout->addWidget(DBGrid4, 2);

    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    int column = 0;
    for (const Total& t : kTotais) {
        auto* label = new QLabel(QStringLiteral("0,00"));
        label->setObjectName(QString::fromLatin1(t.name));
        label->setAccessibleName(QString::fromUtf8(t.caption));
        placeWithCaption(grid, QString::fromUtf8(t.caption), label, 0, column++);
        // Labels are keyed by the field of the totals row, which is how vendedorEscolhido finds
        // the label to fill.
        totais_.insert(QString::fromLatin1(t.field), label);
    }
    btnImprimir = new QPushButton(QStringLiteral("Imprimir [F3]"));
    btnImprimir->setObjectName(QStringLiteral("btnImprimir"));
    connect(btnImprimir, &QPushButton::clicked, this, [this] { SettlementPrints::imprimirComissao(window(), ctx); });
    grid->addWidget(btnImprimir, 1, column);

    // An opening always tells its first row (or none) as a scroll: the detail is read once.
    connect(qryComissaoSintetico, &Dataset::afterScroll, this, &TabComissoes::vendedorEscolhido);
    // After pads are linked, unlinked, deleted or added, the summary is read again, and its
    // opening scroll refreshes the detail.
    connect(&ctx, &SettlementContext::padsChanged, this, &TabComissoes::abrir);
}

void TabComissoes::abrir()
{
    // The query is closed before its statement and :codlote change, then reopened. The trip's
    // code, already reduced to digits, is bound as a number.
    qryComissaoSintetico->close();
    qryComissaoSintetico->setSql(CommissionQueries::sintetico());
    qryComissaoSintetico->setParam(QStringLiteral(":codlote"), ctx.code().toLongLong());
    qryComissaoSintetico->open();
}

void TabComissoes::vendedorEscolhido()
{
    // When the summary is closed or has no row, the detail is closed so it shows no other person's
    // pads.
    if (!qryComissaoSintetico->isActive() || qryComissaoSintetico->recNo() < 0) {
        qryComissaoDetalhado->close();
        return;
    }
    // The person's code is reduced to digits and, with the trip's code, builds both the detail
    // statement and the totals statement.
    const QString k = SomenteNumeros(qryComissaoSintetico->text(QStringLiteral("codfunc")));
    lblInformacaoDetalhada->setText(kTitulo + qryComissaoSintetico->text(QStringLiteral("nome")));
    // The pads the person placed or headed as chief.
    qryComissaoDetalhado->close();
    qryComissaoDetalhado->setSql(CommissionQueries::detalhado(k, ctx.code()));
    qryComissaoDetalhado->open();
    qryComissaoDetalhado->setFloatFormat(QStringLiteral(",0.00;-,0.00"));

    qryTotais->close();
    qryTotais->setSql(CommissionQueries::totais(k, ctx.code()));
    // The labels are rewritten only when the totals row is read. Each value becomes a double only
    // to be formatted with its total's mask.
    if (qryTotais->open() && !qryTotais->isEmpty()) {
        for (const Total& t : kTotais) {
            const QVariant v = qryTotais->value(QString::fromLatin1(t.field));
            // The exact decimal from the database, rounded once for display.
            totais_[QString::fromLatin1(t.field)]->setText(formatFloat(QString::fromLatin1(t.mask), v.toDouble()));
        }
    }
    // qryTotais only feeds the labels, so it is closed once they are filled.
    qryTotais->close();
}
