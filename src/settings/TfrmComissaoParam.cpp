/*
 * Runs the commission-band screen. The Listagem tab shows qryLista over all of comissaoparam, and
 * the Detalhes tab is bound to qryCad, which mostraFaixa reopens on one band or on none. The list
 * does not drive the page by scrolling: a band is loaded by a double-click or Enter in the grid,
 * or by Editar while the page holds nothing. After each save, cancel or delete the list is
 * refreshed and modoEdicao(false) returns to it. Imprimir prints the list as a fixed-width text
 * report laid out by kColumns.
 */
#include "settings/TfrmComissaoParam.h"

#include "db/Dataset.h"
#include "db/Format.h"
#include "db/Session.h"
#include "db/Text.h"
#include "report/BodyLines.h"
#include "report/TextDocument.h"
#include "ui/DataGrid.h"
#include "ui/DbWidgets.h"
#include "ui/FormUtils.h"
#include "ui/Messages.h"
#include "ui/RecordPage.h"
#include "ui/RegistryLook.h"

#include <QAbstractButton>
#include <QDate>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Set on both datasets, so band values are formatted alike on the page and in the list.
const QString kMoney = QStringLiteral(",0.00;-,0.00");

// The bands' columns: as the list shows them and as the printout lists them.
struct BandColumn {
    const char* title;
    const char* field;
    int width;       // pixels in the list
    int printEnd;    // column of the printout where the value ends (numbers) or starts (texts)
};
// Each entry drives both the grid and the printout: "descricao" is printed left-aligned from
// column 9, and every other value is right-aligned to end at its printEnd, so CÓDIGO ends at 6 and
// COMISSÃO at 94 of the 96 columns.
const BandColumn kColumns[] = {
    {"CÓDIGO", "codcomissao", 60, 6},
    {"DESCRIÇÃO", "descricao", 260, 9},
    {"VL.INICIAL", "vlinicial", 100, 66},
    {"VL.FIM", "valorfim", 100, 80},
    {"COMISSÃO", "perccomissao", 80, 94},
};

}  // namespace

TfrmComissaoParam::TfrmComissaoParam(QWidget* parent)
    : TfrmModelo(parent)
{
    setObjectName(QStringLiteral("frmComissaoParam"));
    setWindowTitle(QStringLiteral("Comissão Parâmetrizado"));

    qryCad = new Dataset(this);
    qryCad->setObjectName(QStringLiteral("qryCad"));
    qryCad->setUpdateTarget(QStringLiteral("comissaoparam"), QStringLiteral("codcomissao"));
    qryCad->setFloatFormat(kMoney);
    qryLista = new Dataset(this);
    qryLista->setObjectName(QStringLiteral("qryLista"));
    qryLista->setSql(QStringLiteral("select * from comissaoparam"));
    qryLista->setUpdateTarget(QStringLiteral("comissaoparam"), QStringLiteral("codcomissao"));
    qryLista->setFloatFormat(kMoney);

    // Imprimir is inserted at index 5, so of the buttons made the first five and the seventh are
    // the record buttons and the sixth is Imprimir.
    QList<BarButton> barra = kRecordBar;
    barra.insert(5, {"btnImprimir", "Imprimir"});
    const QList<QPushButton*> feitos = addBarButtons(Panel1, barLayout(), barra);
    botoes = recordButtons(feitos.mid(0, 5) << feitos.value(6));
    btnImprimir = feitos.value(5);
    botoes.sair->setToolTip(QStringLiteral("SAIR [ESC]"));

    pgcComissao = new QTabWidget;
    pgcComissao->setObjectName(QStringLiteral("pgcComissao"));
    tsDetalhes = new QWidget;
    tsDetalhes->setObjectName(QStringLiteral("tsDetalhes"));
    tsListagem = new QWidget;
    tsListagem->setObjectName(QStringLiteral("tsListagem"));
    pgcComissao->addTab(tsDetalhes, QStringLiteral("Detalhes"));
    pgcComissao->addTab(tsListagem, QStringLiteral("Listagem"));

    auto* campos = new QGridLayout;
    campos->setVerticalSpacing(2);
    // caption, column, kind, case, mask, width, row, column, span
    const QHash<QString, QWidget*> controles = buildPage(campos, qryCad, {
        {"CÓDIGO", "codcomissao", PageField::Display, {}, {}, 0, 0, 0, 1},
        {"DESCRIÇÃO", "descricao", PageField::Edit, kUpper, {}, 0, 1, 0, 3},
        {"VALOR INICIAL", "vlinicial", PageField::Edit, {}, {}, 0, 2, 0, 1},
        {"VALOR FINAL", "valorfim", PageField::Edit, {}, {}, 0, 2, 1, 1},
        {"COMISSÃO", "perccomissao", PageField::Edit, {}, {}, 0, 2, 2, 1},
    });
    // codcomissao is a Display field; the cast relies on descricao being an Edit field.
    edtDescricao = static_cast<DbEdit*>(controles.value(QStringLiteral("descricao")));
    campos->setRowStretch(6, 1);
    for (int c = 0; c < 3; ++c)
        campos->setColumnStretch(c, 1);
    auto* detalhes = new QVBoxLayout(tsDetalhes);
    detalhes->addLayout(campos);

    edtBusca = new QLineEdit;
    edtBusca->setObjectName(QStringLiteral("edtBusca"));
    setUpperCase(edtBusca);
    auto* busca = new QLabel(QStringLiteral("Busca"));
    busca->setBuddy(edtBusca);
    DBGrid1 = new DataGrid;
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setAccessibleName(QStringLiteral("Faixas de comissão"));
    DBGrid1->setDataset(qryLista);
    QList<GridColumn> columns;
    for (const BandColumn& c : kColumns)
        columns << GridColumn(c.title, c.field, {}, c.width);
    // Added with the last flag false; btnNovoClick fills these columns for a new band.
    for (const char* hidden : {"dtlancamento", "codusur", "nomeusur"})
        columns << GridColumn(hidden, hidden, {}, 80, {}, false);
    DBGrid1->setColumns(columns);
    // Enter stays with the grid, where enterPressed opens the band just as a double-click does.
    keepEnter(DBGrid1);
    auto* listagem = new QVBoxLayout(tsListagem);
    auto* linhaBusca = new QHBoxLayout;
    linhaBusca->addWidget(busca);
    linhaBusca->addWidget(edtBusca, 1);
    listagem->addLayout(linhaBusca);
    listagem->addWidget(DBGrid1, 1);

    auto* content = new QVBoxLayout(Panel2);
    content->addWidget(pgcComissao);

    connect(edtBusca, &QLineEdit::textChanged, this, &TfrmComissaoParam::edtBuscaChange);
    connect(DBGrid1, &DataGrid::rowDoubleClicked, this, &TfrmComissaoParam::DBGrid1DblClick);
    connect(DBGrid1, &DataGrid::enterPressed, this, &TfrmComissaoParam::DBGrid1DblClick);
    connect(botoes.novo, &QAbstractButton::clicked, this, &TfrmComissaoParam::btnNovoClick);
    connect(botoes.editar, &QAbstractButton::clicked, this, &TfrmComissaoParam::btnAlterarClick);
    connect(botoes.salvar, &QAbstractButton::clicked, this, &TfrmComissaoParam::btnSalvarClick);
    connect(botoes.cancelar, &QAbstractButton::clicked, this, &TfrmComissaoParam::btnCancelarClick);
    connect(botoes.excluir, &QAbstractButton::clicked, this, &TfrmComissaoParam::btnExcluirClick);
    connect(btnImprimir, &QAbstractButton::clicked, this, &TfrmComissaoParam::btnImprimirClick);
    connect(botoes.sair, &QAbstractButton::clicked, this, &QWidget::close);

    functionKeys().setGate(FunctionKeys::Gate::WhileEnabled).map(Qt::Key_Escape, botoes.sair);

    qryLista->open();
    // Starts on the empty record, so Editar before any pick uses btnAlterarClick's fallback to the
    // list's current band.
    mostraFaixa(QVariant());
    modoEdicao(false);
    pgcComissao->setCurrentWidget(tsListagem);
    resize(640, 420);
}

void TfrmComissaoParam::mostraFaixa(const QVariant& codcomissao)
{
    // No band yet: an empty record, so "Novo" has a row set to add to.
    if (codcomissao.isNull())
        qryCad->setSql(QStringLiteral("select * from comissaoparam where 0 = 1"));
    else
        qryCad->setSql(QStringList{"select * from comissaoparam", "where codcomissao=" + SomenteNumeros(codcomissao.toString())});
    qryCad->open();
}

void TfrmComissaoParam::modoEdicao(bool editando)
{
    if (editando)
        botoes.habilitabotoes();
    else
        botoes.desabilitabotoes();
    // Nothing is printed while a band is being edited.
    btnImprimir->setEnabled(!editando);
    // A band opened from the list while another is being edited would drop the edits.
    tsListagem->setEnabled(!editando);
    pgcComissao->setCurrentWidget(editando ? tsDetalhes : tsListagem);
}

void TfrmComissaoParam::edtBuscaChange(const QString& text)
{
    if (text.isEmpty())
        qryLista->clearFilter();
    else
        qryLista->setFilter(Dataset::likeFilter(*qryLista, QStringLiteral("descricao"), text));
}

void TfrmComissaoParam::DBGrid1DblClick()
{
    if (qryCad->isEditing() || qryLista->isEmpty())
        return;
    // The band is read again from the database by its code, not taken from the list row.
    mostraFaixa(qryLista->value(QStringLiteral("codcomissao")));
    pgcComissao->setCurrentWidget(tsDetalhes);
    botoes.editar->setEnabled(true);
}

void TfrmComissaoParam::btnNovoClick()
{
    mostraFaixa(QVariant());
    // A new band is stamped with today's date and the logged-in user's code and login; codusur
    // goes through toInt, so a value with no readable number is stored as 0.
    if (!qryCad->append({{"dtlancamento", QDate::currentDate()},
                         {"codusur", SomenteNumeros(Session::CodUsuarioLogado).toInt()},
                         {"nomeusur", Session::LoginUsuarioLogado}}))
        return;
    modoEdicao(true);
    edtDescricao->setFocus();
}

void TfrmComissaoParam::btnAlterarClick()
{
    // Nothing opened from the list yet: the band the list points at is the one meant.
    if (qryCad->isEmpty() && !qryLista->isEmpty())
        mostraFaixa(qryLista->value(QStringLiteral("codcomissao")));
    if (!qryCad->edit())
        return;
    modoEdicao(true);
    edtDescricao->setFocus();
}

void TfrmComissaoParam::btnSalvarClick()
{
    // A refused row stays in editing with the database's message.
    if (!qryCad->post())
        return;
    modoEdicao(false);
    qryLista->refresh();
    // qryCad still holds the saved row, so its code brings the list back to it.
    qryLista->locate(QStringLiteral("codcomissao"), qryCad->value(QStringLiteral("codcomissao")));
}

void TfrmComissaoParam::btnCancelarClick()
{
    qryCad->cancel();
    modoEdicao(false);
    qryLista->refresh();
}

void TfrmComissaoParam::btnExcluirClick()
{
    // The state is read before remove, which changes it; a band still being added is dropped
    // without the question.
    const bool novo = qryCad->state() == Dataset::Insert;
    if (!novo && !Messages::question(QStringLiteral("Excluir Faixa de Comissão?")))
        return;
    // A band not yet saved is only dropped; a saved one is deleted at once.
    if (!qryCad->remove())
        return;
    // After a stored band is deleted, the page goes back to the empty record.
    if (!novo)
        mostraFaixa(QVariant());
    modoEdicao(false);
    qryLista->refresh();
}

void TfrmComissaoParam::btnImprimirClick()
{
    TextPageSetup setup;
    setup.title = QStringLiteral("Comissão Parâmetrizada");
    setup.lines = 66;
    setup.columns = 96;
    setup.cpi = 12;
    TextDocument doc(setup);

    // The time and user are taken once before printing, so every page carries the same stamp.
    const QString impresso = QStringLiteral("IMPRESSO EM: ") + QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm"));
    const QString por = QStringLiteral("IMPRESSO POR: ") + Session::LoginUsuarioLogado;
    doc.setPageHeading([impresso, por](TextDocument& d, int page) {
        const TextStyle negrito{0, true};
        d.print(1, 0, QStringLiteral("FAIXAS DE COMISSÃO"), negrito);
        d.printRight(1, 96, QStringLiteral("PÁGINA: %1 de &page&").arg(page));
        d.print(2, 0, impresso);
        d.printRight(2, 96, por);
        d.rule(3, 0, 96);
        for (const BandColumn& c : kColumns) {
            // Headings use the same alignment as the values: DESCRIÇÃO starts at column 9, and the
            // others end at their printEnd.
            if (QLatin1String(c.field) == QLatin1String("descricao"))
                d.print(4, c.printEnd, c.title, negrito);
            else
                d.printRight(4, c.printEnd, c.title, negrito);
        }
        d.rule(5, 0, 96);
    });

    BodyLines body(doc, 6, 63);
    // Every row of qryLista is printed in the list's order; each field index is looked up by name
    // for each cell.
    for (int row = 0; row < qryLista->recordCount(); ++row) {
        for (const BandColumn& c : kColumns) {
            const int index = qryLista->fieldIndex(c.field);
            const QString value = qryLista->displayText(row, index);
            if (QLatin1String(c.field) == QLatin1String("descricao"))
                body.print(c.printEnd, value.left(44));
            else
                body.printRight(c.printEnd, value);
        }
        body.advance();
    }
    body.rule(0, 96);
    body.advance();
    // The closing line counts the rows printed above it.
    body.print(0, QStringLiteral("TOTAL DE FAIXAS: %1").arg(qryLista->recordCount()));
    doc.close();
}
