/*
 * Builds the SQL for the sales-by-route screens, their printed report and the form they share. A
 * change to the search text, a date or the date kind calls carregaLista. carregaLista builds the
 * statement through instrucaoVendas, using the subclass's condicaoPesquisa and the layout's group
 * by. It then reads the grid's dataset and, when the layout asks for one, the chart's own dataset.
 * Printing reads the open grid dataset through relatorioVendas, whose pages get the heading set up
 * in documentoVendas. It can add a page for the chart afterwards.
 */
#include "finance/RelVendas.h"

#include "db/Dataset.h"
#include "db/Format.h"
#include "db/Session.h"
#include "db/SqlHelpers.h"
#include "finance/VendasChart.h"
#include "report/BodyLines.h"
#include "report/Preview.h"
#include "ui/DbWidgets.h"
#include "ui/FormUtils.h"
#include "ui/Messages.h"
#include "ui/PrintValues.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// The sums of the report row, in the order the statement lists them: the name each sum takes
// and what it adds up over the pads. The seller is his nickname, or his name when the nickname
// is empty.
const QList<std::pair<const char*, const char*>> kSomas = {
    {"vlkits", "cadbloco.vlkits"},
    {"vlkitsms", "cadbloco.vlkitsms"},
    {"qtkits", "cadbloco.qtkits"},
    {"vlvendido", "cadbloco.vlvendido"},
    {"vlrecebido", "cadbloco.vlrecebido"},
    {"vldepositado", "cadbloco.vldepositado"},
    {"vlemmaos", "cadbloco.vlemmaos"},
    {"totaldespesas", "cadbloco.totaldespesas"},
    {"diastrabalhados", "cadbloco.diastrabalhados"},
    {"diarias", "cadbloco.diastrabalhados*cadbloco.vldiaria"},
    {"vldevolucao", "cadbloco.vldevolucao"},
    {"clrecebido", "cadbloco.vlrecebido"},
    {"vlrepassado", "cadbloco.vlrepassado"},
    {"qtpecastrocadas", "cadbloco.qtpecastrocadas"},
    {"qtpecasdefeitos", "cadbloco.qtpecasdefeitos"},
    {"vlpecastrocadas", "cadbloco.vlpecastrocadas"},
    {"vlpecasdefeitos", "cadbloco.vlpecasdefeitos"},
    {"vltotal", "cadbloco.vltotal"},
};

}  // namespace

// Any colunaData other than exactly "dtvolta" reads dtsaida. Both dates go into the statement
// unquoted as yyyyMMdd digits, and between includes both ends. pesquisa and agrupamento are
// appended as they are after the join conditions, so each must start with its own blank or " and".
QString instrucaoVendas(const QString& colunaData, const QDate& de, const QDate& ate, const QString& pesquisa,
                        const QString& agrupamento, const QString& colunas, Somas somas)
{
    // The period's pads are added up per route and seller first; the routes' totals are then added
    // up from those few rows, which gives the same sums as adding up the pads one by one. The pads
    // are read through the index of the chosen date: for a period of a few months out of years of
    // pads the server would otherwise read the whole table.
    QStringList porVendedor, porRota;
    for (const auto& [nome, expressao] : kSomas) {
        // With SoTotal only vltotal survives, so both levels carry a single sum. Because both
        // lists are filled in the same pass, they stay aligned name by name.
        if (somas == Somas::SoTotal && qstrcmp(nome, "vltotal") != 0)
            continue;
        // The inner level sums each expression under its name per route and seller, e.g.
        // "sum(cadbloco.diastrabalhados*cadbloco.vldiaria) as diarias".
        porVendedor << QStringLiteral("sum(%1) as %2").arg(QLatin1String(expressao), QLatin1String(nome));
        // The outer level re-sums the inner column of the same name, e.g. "sum(blocos.diarias) as
        // diarias".
        porRota << QStringLiteral("sum(blocos.%1) as %1").arg(QLatin1String(nome));
    }
    const bool volta = colunaData == QLatin1String("dtvolta");
    const QString coluna = volta ? QStringLiteral("dtvolta") : QStringLiteral("dtsaida");
    // The forced index has to be the one on the column being filtered.
    const QString indice = volta ? QStringLiteral("idx_cadbloco_dtvolta") : QStringLiteral("idx_cadbloco_dtsaida");
    // colunas is placed straight before the first sum with no separator of its own. The outer
    // select has no group by here; any grouping of the routes' rows comes only from agrupamento.
    return "select cadrotavenda.*,coalesce(nullif(cadfunc.apelido, ''), cadfunc.nome) as representante, " + colunas
           + porRota.join(", ")
           + " from cadrotavenda, (select cadbloco.codrota, cadbloco.codfunc, " + porVendedor.join(", ")
           + " from cadbloco force index (" + indice + ") where cadbloco." + coluna + " between "
           + de.toString(QStringLiteral("yyyyMMdd")) + " and " + ate.toString(QStringLiteral("yyyyMMdd"))
           + " group by cadbloco.codrota, cadbloco.codfunc) blocos, cadfunc"
             " where blocos.codrota=cadrotavenda.CodRotaVenda and cadfunc.codfunc=blocos.codfunc"
           + pesquisa + agrupamento;
}

namespace {

// The mask's length is also the width every amount is padded to in the printed report.
const QString kMascara = QStringLiteral("##,##0.00");

void cabecalho(TextDocument& d, int page, const QString& titulo, const QString& periodo, const QString& quando,
               const QString& login)
{
    d.printCentred(1, 48, titulo, TextStyle{12, true});
    d.printCentred(2, 48, periodo, TextStyle{12, false});
    const TextStyle pequeno{20, false};
    d.printRight(1, 96, "Página: " + QString::number(page) + " de &page&", pequeno);
    d.printRight(2, 96, "Impresso em: " + quando, pequeno);
    d.printRight(3, 96, "Impresso por: " + login, pequeno);
    d.print(5, 1, SeparadorTraco96);
}

// Sets up a page of 66 lines by 96 columns at 17 characters per inch. The heading carries the
// dates exactly as typed, and the printing time is taken once.
TextDocument documentoVendas(const LayoutVendas& layout, const QString& dt1, const QString& dt2, const QString& login,
                             const QDateTime& impressoEm)
{
    TextPageSetup setup;
    setup.title = layout.tituloRelatorio;
    setup.lines = 66;
    setup.columns = 96;
    setup.cpi = 17;
    setup.removeAccents = true;
    TextDocument doc(setup);
    const QString periodo = "Período: " + dt1 + " a " + dt2;
    const QString quando = formatDate(impressoEm.date()) + " " + impressoEm.time().toString(QStringLiteral("hh:mm:ss"));
    const QString titulo = layout.tituloRelatorio;
    // The strings are captured by value because the heading is drawn for each page long after this
    // function's locals are gone.
    doc.setPageHeading([titulo, periodo, quando, login](TextDocument& d, int page) {
        cabecalho(d, page, titulo, periodo, quando, login);
    });
    return doc;
}

}  // namespace

TextDocument relatorioVendas(const LayoutVendas& layout, const Dataset& rows, const QString& dt1, const QString& dt2,
                             const QString& login, const QDateTime& impressoEm)
{
    TextDocument doc = documentoVendas(layout, dt1, dt2, login, impressoEm);
    BodyLines body(doc, 6, 63);
    // The column titles go on the first page only.
    for (const ColunaVendas& c : layout.impressao)
        doc.print(4, c.column, c.title);

    // Field indexes are looked up once per column. The list runs parallel to layout.impressao, so
    // index i belongs to column i.
    QList<int> indexes;
    for (const ColunaVendas& c : layout.impressao)
        indexes << rows.fieldIndex(c.field);
    for (int row = 0; row < rows.recordCount(); ++row) {
        for (int i = 0; i < layout.impressao.size(); ++i) {
            const ColunaVendas& c = layout.impressao.at(i);
            const QVariant v = rows.valueAt(row, indexes.at(i));
            if (c.valor)
                body.print(c.column, padLeft(formatFloat(kMascara, v.toDouble()), kMascara.size()));
            else
                body.print(c.column, c.width > 0 ? v.toString().left(c.width) : v.toString());
        }
        body.advance();
        body.print(1, SeparadorTraco96);
        // Two advances: one for the separator line and one for a blank line before the next row.
        body.advance(2);
    }
    return doc;
}

// Only builds the screen; nothing is read here. A second dataset exists only when the layout has a
// chart grouping.
VendasPorRotaForm::VendasPorRotaForm(LayoutVendas layout, QWidget* parent)
    : TfrmModelo(parent)
    , layout_(std::move(layout))
{
    setWindowTitle(layout_.titulo);
    Panel1->setFixedHeight(64);

    btnImprimir = new QPushButton(QStringLiteral("Imprimir [F1]"), Panel1);
    btnImprimir->setObjectName(QStringLiteral("btnImprimir"));
    btnImprimir->setAutoDefault(false);
    barLayout()->addWidget(btnImprimir);
    chkGrafico = new QCheckBox(QStringLiteral("Imprimir gráfico"), Panel1);
    chkGrafico->setObjectName(QStringLiteral("chkGrafico"));
    barLayout()->addWidget(chkGrafico);

    auto* pesquisa = new QVBoxLayout;
    auto* lblPesquisa = new QLabel(layout_.rotuloPesquisa, Panel1);
    edtPesquisa = new QLineEdit(Panel1);
    edtPesquisa->setObjectName(QStringLiteral("edtPesquisa"));
    edtPesquisa->setMinimumWidth(220);
    setUpperCase(edtPesquisa);
    lblPesquisa->setBuddy(edtPesquisa);
    pesquisa->addWidget(lblPesquisa);
    pesquisa->addWidget(edtPesquisa);
    barLayout()->addLayout(pesquisa);

    auto* datas = new QVBoxLayout;
    auto* linhaDatas = new QHBoxLayout;
    dt1 = new DbDateEdit(Panel1);
    dt1->setObjectName(QStringLiteral("dt1"));
    dt2 = new DbDateEdit(Panel1);
    dt2->setObjectName(QStringLiteral("dt2"));
    dt1->setAccessibleName(QStringLiteral("Data inicial"));
    dt2->setAccessibleName(QStringLiteral("Data final"));
    for (DbDateEdit* d : {dt1, dt2})
        d->setFixedWidth(110);
    // The period starts 120 days before today and ends today.
    dt1->setText(formatDate(QDate::currentDate().addDays(-120)));
    dt2->setText(formatDate(QDate::currentDate()));
    if (!layout_.rotuloPeriodo.isEmpty()) {
        auto* lblPeriodo = new QLabel(layout_.rotuloPeriodo, Panel1);
        lblPeriodo->setBuddy(dt1);
        datas->addWidget(lblPeriodo);
    }
    linhaDatas->addWidget(dt1);
    linhaDatas->addWidget(dt2);
    datas->addLayout(linhaDatas);
    barLayout()->addLayout(datas);

    rgData = new DbRadioGroup(layout_.rotuloDatas,
                              {{QStringLiteral("Data de Saída"), QStringLiteral("dtsaida")},
                               {QStringLiteral("Data de Retorno"), QStringLiteral("dtvolta")}},
                              2, Panel1);
    rgData->setObjectName(QStringLiteral("rgData"));
    // Item 0 is dtsaida. carregaLista maps only index 1 to dtvolta, so this default reads the
    // departure date.
    rgData->setItemIndex(0);
    barLayout()->addWidget(rgData);

    // The route screen's search kind goes here, before the closing button.
    barLayout()->addStretch(1);
    btnFechar = addCloseButton(QStringLiteral("Fecha&r [ESC]"), QStringLiteral("btnFechar"));
    connect(btnImprimir, &QPushButton::clicked, this, &VendasPorRotaForm::btnImprimirClick);
    functionKeys().map(Qt::Key_F1, btnImprimir);

    qryLista = new Dataset(this);
    qryLista->setObjectName(QStringLiteral("qryLista"));
    grdLista = new DataGrid(Panel2);
    grdLista->setObjectName(QStringLiteral("grdLista"));
    grdLista->setAccessibleName(layout_.titulo);
    grdLista->setDataset(qryLista);
    grdLista->setColumns(layout_.grade);

    grafico_ = new GraficoVendas(layout_.tituloGrafico, Panel2);
    grafico_->setObjectName(QStringLiteral("grafico"));
    if (!layout_.agrupamentoGrafico.isEmpty()) {
        qryGrafico = new Dataset(this);
        qryGrafico->setObjectName(QStringLiteral("qryGrafico"));
    }
    // The chart follows qryGrafico when it exists, otherwise the grid's dataset, and always draws
    // vltotal per chaveGrafico. That is why the chart's statement can ask for the total alone.
    grafico_->follow(qryGrafico ? qryGrafico : qryLista, layout_.chaveGrafico, layout_.rotuloGrafico,
                     QStringLiteral("vltotal"));

    auto* split = new QSplitter(Qt::Horizontal, Panel2);
    split->addWidget(grdLista);
    split->addWidget(grafico_);
    // The initial widths of the grid and the chart.
    split->setSizes({690, 560});
    auto* content = new QVBoxLayout(Panel2);
    content->setContentsMargins(2, 2, 2, 2);
    content->addWidget(split);

    // Each keystroke in the search box, each chosen day and each change of date kind re-runs the
    // statement.
    connect(edtPesquisa, &QLineEdit::textChanged, this, &VendasPorRotaForm::carregaLista);
    connect(dt1, &DbDateEdit::dayChosen, this, &VendasPorRotaForm::carregaLista);
    connect(dt2, &DbDateEdit::dayChosen, this, &VendasPorRotaForm::carregaLista);
    connect(rgData, &DbRadioGroup::itemChosen, this, &VendasPorRotaForm::carregaLista);
    resize(1260, 560);
}

// Returns false after showing an error for a date it cannot parse, or when either search fails. If
// the list's search fails, the chart is not read.
bool VendasPorRotaForm::carregaLista()
{
    const QDate de = parseDate(dt1->text());
    const QDate ate = parseDate(dt2->text());
    // The start date is checked first, so when both dates are bad only the start date's error is
    // shown.
    for (const auto& [data, edit] : {std::pair{de, dt1}, std::pair{ate, dt2}}) {
        if (!data.isValid()) {
            Messages::error(conversionErrorMessage(edit->text(), true));
            return false;
        }
    }
    const QString coluna = rgData->itemIndex() == 1 ? QStringLiteral("dtvolta") : QStringLiteral("dtsaida");
    // The typed text is quoted for LIKE here, before the subclass wraps it in its condition.
    const QString padrao = sqlLike(edtPesquisa->text());
    // Once open, the list and the chart are read again in the background, side by side: typing
    // goes on while the period's pads are added up, and a newer letter stops the older reading.
    qryLista->setSql(instrucaoVendas(coluna, de, ate, condicaoPesquisa(padrao), layout_.agrupamento));
    if (!qryLista->search())
        return false;
    if (qryGrafico) {
        // The chart's statement adds cadfunc.codfunc in front of the sums, asks only for vltotal
        // and uses the chart's own group by.
        qryGrafico->setSql(instrucaoVendas(coluna, de, ate, condicaoPesquisa(padrao), layout_.agrupamentoGrafico,
                                           QStringLiteral("cadfunc.codfunc, "), Somas::SoTotal));
        if (!qryGrafico->search())
            return false;
    }
    // Value fields are formatted only after both datasets have been read.
    FormataCamposValor(this);
    return true;
}

// Gives an empty document that already has the report's heading, stamped with the current user and
// time.
TextDocument VendasPorRotaForm::cabecalhoRelatorio() const
{
    return documentoVendas(layout_, dt1->text(), dt2->text(), Session::LoginUsuarioLogado,
                           QDateTime::currentDateTime());
}

void VendasPorRotaForm::btnImprimirClick()
{
    // Nothing is printed until the list has been read at least once.
    if (!qryLista->isActive())
        return;
    TextDocument doc = relatorioVendas(layout_, *qryLista, dt1->text(), dt2->text(), Session::LoginUsuarioLogado,
                                       QDateTime::currentDateTime());
    // Without the chart, the list document is closed and nothing else is added.
    if (!chkGrafico->isChecked()) {
        doc.close();
        return;
    }
    // The chart on a page of its own after the list, under the same heading.
    doc.newPage();
    // After newPage, the page count includes the chart's page. For a list of three pages, newPage
    // makes page 4 and pagina is 3.
    const int pagina = doc.pageNumber() - 1;
    // The document is finished before the chart area is measured, and the chart picture is drawn
    // at exactly that area's size.
    doc.finish();
    const QRectF area = RelatorioComGrafico::chartArea(doc);
    Preview::show(RelatorioComGrafico(doc, pagina, grafico_->picture(area.size())));
}
