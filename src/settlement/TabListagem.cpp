/*
 * Lists the trip's pads, all of them or one kit's, with their customers and sellers, plus totals
 * of the values and quantities sold and returned. abrir fills the kit list, picks its first entry
 * and calls pesquisar, which re-reads the pad list, the seller list and the totals. It also stores
 * the trip chief in the shared context for later links. Double click or Enter runs liquidar:
 * vincularCliente (typed code) or abrirProcura (search dialog) links a pad that has no customer,
 * then the loop moves on pad by pad while the user agrees. The pop-up menu unlinks, deletes or
 * adds pads; every change re-reads the list and emits padsChanged on the context.
 */
#include "settlement/TabListagem.h"

#include "db/Dataset.h"
#include "db/Format.h"
#include "db/SqlHelpers.h"
#include "db/Text.h"
#include "settlement/PadLinks.h"
#include "settlement/TfrmProcuraCliente.h"
#include "settlement/print/SettlementPrints.h"
#include "trips/TfrmLancBlocoAvulso.h"
#include "ui/DataGrid.h"
#include "ui/DbWidgets.h"
#include "ui/FormUtils.h"
#include "ui/Messages.h"
#include "ui/RecordPage.h"
#include "ui/RightsCheck.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Fields come from pesquisar's "select *"; Apelido_1 is the alias it adds for the seller's
// nickname.
const QList<GridColumn> kColunasBlocos = {
    {"CÓDIGO", "codbloco", {}, 60},
    {"FICHA", "numficha", {}, 50},
    {"DESCRIÇÃO", "descricao", {}, 170},
    {"CLIENTE", "cliente", {}, 220},
    {"QT.VENDIDA", "qtvendida", "00", 75},
    {"VL.VENDA", "vlvendido", "##,##0.00", 85},
    {"QT.DEVOLVIDA", "qtdevolvida", "00", 85},
    {"VL.DEVOLUÇÃO", "vldevolucao", "##,##0.00", 95},
    {"QT.TROCAS", "qtpecastrocadas", "00", 70},
    {"VENDEDOR", "Apelido_1", {}, 110},
    {"VL. COMISSÃO", "vlcomissao", "##,##0.00", 95},
};

// The trip's sellers, and its chief when the trip has pads.
const QStringList kVendedor = {
    "select cadlotevendedor.codfunc, IFNULL(cadfunc.Apelido,cadfunc.nome)as nome",
    "from cadlotevendedor ",
    "inner join cadfunc on cadlotevendedor.codfunc = cadfunc.codfunc",
    "where cadlotevendedor.codlote = :codlote",
    "union ",
    "select cadlote.CodFunc, concat(ifnull(cadfunc.Apelido, cadfunc.nome),' - CHEFE')as nome from cadlote",
    "inner join cadfunc on cadlote.CodFunc = cadfunc.codfunc",
    "inner join cadbloco on cadlote.codlote = cadbloco.codviagem",
    "where cadlote.codlote = :codlote",
};

}  // namespace

// The trip's kits after "<< TODOS >>" (code 0). "<< TODOS >>" is there whenever any pad exists:
// it is asked of the table once, not read from each of its pads (that walked every pad of the
// database, ~0.5 s at 720,000 pads).
const QStringList TabListagem::kBlocos = {
    "select codkit,descricao from cadbloco",
    "where codlote = :codlote",
    "group by cadbloco.codkit",
    "union",
    "select '0' as codkit,'<< TODOS >>' as descricao from dual",
    "where exists (select 1 from cadbloco)",
    "order by codkit",
};

namespace {

// The caption of every question and warning this tab shows.
const QString kAtencao = QStringLiteral("Atenção");

// A customer code as the pad holds it: empty or 0 is no customer.
bool semCliente(const QString& codcli) { return codcli.trimmed().isEmpty() || codcli.trimmed() == "0"; }

// Makes a value label that starts at "0,00" and puts it, with its caption, in row 0 of the totals
// grid at the given column; atualizaTotais overwrites the text.
QLabel* total(QGridLayout* grid, const char* name, const QString& caption, int column)
{
    auto* label = valueLabel(name, caption, QStringLiteral("0,00"));
    placeWithCaption(grid, caption, label, 0, column);
    return label;
}

}  // namespace

TabListagem::TabListagem(SettlementContext& context, QWidget* parent)
    : SettlementTab(context, parent)
{
    // Each dataset is parented to the tab, so Qt deletes it with the tab.
    const auto dataset = [this](const char* name) {
        auto* ds = new Dataset(this);
        ds->setObjectName(QString::fromLatin1(name));
        return ds;
    };
    qryVendedor = dataset("qryVendedor");
    qryBlocos = dataset("qryBlocos");
    qryLista = dataset("qryLista");
    qryAux = dataset("qryAux");

    auto* layout = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    layout->addLayout(top);
    DBLookupComboBox3 = new DbLookupCombo;
    DBLookupComboBox3->setObjectName(QStringLiteral("DBLookupComboBox3"));
    DBLookupComboBox3->setMinimumWidth(200);
    DBLookupComboBox3->setList(qryVendedor, QStringLiteral("codfunc"), QStringLiteral("nome"));
    placeWithCaption(top, QStringLiteral("SELECIONE O VENDEDOR"), DBLookupComboBox3, 0, 0);
    lblChefe = new QLabel;
    lblChefe->setObjectName(QStringLiteral("lblChefe"));
    lblChefe->setAccessibleName(QStringLiteral("CHEFE DA VIAGEM"));
    lblChefe->setMinimumWidth(160);
    placeWithCaption(top, QStringLiteral("CHEFE DA VIAGEM"), lblChefe, 0, 1);
    DBLookupComboBox4 = new DbLookupCombo;
    DBLookupComboBox4->setObjectName(QStringLiteral("DBLookupComboBox4"));
    DBLookupComboBox4->setMinimumWidth(200);
    DBLookupComboBox4->setList(qryBlocos, QStringLiteral("codkit"), QStringLiteral("descricao"));
    placeWithCaption(top, QStringLiteral("SELECIONE O KIT"), DBLookupComboBox4, 0, 2);
    btnPesquisar = new QPushButton(QStringLiteral("Pesquisar"));
    btnPesquisar->setObjectName(QStringLiteral("btnPesquisar"));
    top->addWidget(btnPesquisar, 1, 3);
    // The stretch on the column after the last control keeps the controls packed to the left.
    top->setColumnStretch(4, 1);

    DBGrid1 = new DataGrid;
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setAccessibleName(QStringLiteral("Blocos da viagem"));
    DBGrid1->setDataset(qryLista);
    DBGrid1->setColumns(kColunasBlocos);
    layout->addWidget(DBGrid1, 1);

    auto* totais = new QGridLayout;
    layout->addLayout(totais);
    lblTotalVendido = total(totais, "lblTotalVendido", QStringLiteral("TOTAL VENDIDO:"), 0);
    lblTotalDevolvido = total(totais, "lblTotalDevolvido", QStringLiteral("TOTAL DEVOLVIDO:"), 1);
    lblQtdeVendida = total(totais, "lblQtdeVendida", QStringLiteral("QTDE VENDIDA:"), 2);
    lblQtdeDevolvida = total(totais, "lblQtdeDevolvida", QStringLiteral("QTDE DEVOLVIDA:"), 3);
    totais->setColumnStretch(4, 1);

    DBGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
    const auto acao = [this](const char* name, const QString& caption) {
        // Each action is a child of the grid and shows in its right-click menu because of
        // ActionsContextMenu.
        auto* action = new QAction(caption, DBGrid1);
        action->setObjectName(QString::fromLatin1(name));
        DBGrid1->addAction(action);
        return action;
    };
    connect(acao("ExcluirLancamento", QStringLiteral("Excluir Lançamento")), &QAction::triggered, this,
        &TabListagem::excluirLancamento);
    connect(acao("DesvincularCliente", QStringLiteral("Desvincular Cliente")), &QAction::triggered, this,
        &TabListagem::desvincularCliente);
    connect(acao("IncluirLancamento", QStringLiteral("Incluir Lançamento")), &QAction::triggered, this,
        &TabListagem::incluirLancamento);
    connect(acao("ImprimirDetalhesBloco", QStringLiteral("Imprimir Detalhes do Bloco")), &QAction::triggered, this,
        [this] { SettlementPrints::imprimirDetalhesBloco(window()); });
    connect(acao("ImprimirFicha", QStringLiteral("Imprimir Ficha")), &QAction::triggered, this,
        [this] { SettlementPrints::imprimirFicha(window(), ctx, *qryLista); });

    connect(btnPesquisar, &QPushButton::clicked, this, &TabListagem::pesquisar);
    // Choosing a kit runs the search at once; the button repeats it for the kit already chosen.
    connect(DBLookupComboBox4, &DbLookupCombo::keyChosen, this, &TabListagem::pesquisar);
    connect(DBGrid1, &DataGrid::rowDoubleClicked, this, &TabListagem::liquidar);
    connect(DBGrid1, &DataGrid::enterPressed, this, &TabListagem::liquidar);
}

QList<QWidget*> TabListagem::takesEnter() const { return {DBGrid1}; }

void TabListagem::abrir()
{
    qryBlocos->close();
    qryBlocos->setSql(kBlocos);
    qryBlocos->setParam(QStringLiteral(":codlote"), ctx.code().toLongLong());
    qryBlocos->open();
    qryBlocos->first();
    DBLookupComboBox4->selectKey(qryBlocos->value(QStringLiteral("codkit")));
    // The chief is read after the search; CodChefeViagem is only used when a pad is linked, which
    // needs a user action.
    pesquisar();

    // The chief who heads the trip: his pads carry him as chief when they are linked.
    qryAux->close();
    // A null nickname becomes "0", of length 1, so the name shows instead; a one-character
    // nickname also falls back to the name.
    qryAux->setSql(QStringList {
        "select if(LENGTH(ifnull(apelido,0))=1,nome,apelido) nome,codfunc ",
        "from cadfunc where codfunc in (select codfunc from cadlote where codlote = " + ctx.code() + ")",
    });
    // When no chief is found, the label and CodChefeViagem keep their earlier values.
    if (qryAux->open() && !qryAux->isEmpty()) {
        lblChefe->setText(qryAux->text(QStringLiteral("nome")));
        ctx.CodChefeViagem = qryAux->text(QStringLiteral("codfunc"));
    }
    // qryAux is shared by abrir, atualizaTotais and vincularCliente; each closes it before setting
    // its own SQL.
    qryAux->close();
}

void TabListagem::pesquisar()
{
    qryLista->close();
    // The seller's nickname shares its column name with the customer's: it is told apart as Apelido_1.
    QStringList sql = {
        " select *, cadfunc.Apelido as Apelido_1 from cadbloco",
        " left join cadcliente on cadbloco.codcli = cadcliente.codcli",
        " left join cadfunc on cadbloco.codfunc = cadfunc.codfunc",
        " where cadbloco.codlote = " + ctx.code(),
    };
    const QVariant kit = DBLookupComboBox4->selectedKey();
    if (!kit.isNull() && kit.toString().trimmed() != "0")
        sql << " and cadbloco.codkit = " + SomenteNumeros(kit.toString());
    sql << " order by cadbloco.codkit, cadbloco.numficha";
    qryLista->setSql(sql);
    qryLista->open();
    qryLista->setFloatFormat(QStringLiteral(",0.00;-,0.00"));
    // The totals always sum every pad of the trip, whatever kit the list shows.
    abrirVendedores();
    atualizaTotais();
}

void TabListagem::abrirVendedores()
{
    // The seller picked stays picked while the list is re-read.
    const QVariant escolhido = DBLookupComboBox3->selectedKey();
    qryVendedor->close();
    qryVendedor->setSql(kVendedor);
    qryVendedor->setParam(QStringLiteral(":codlote"), ctx.code().toLongLong());
    qryVendedor->open();
    // When the picked seller is still listed, it stays picked. Otherwise the first seller is
    // chosen, or no key at all when the list is empty.
    if (!escolhido.isNull() && qryVendedor->locate(QStringLiteral("codfunc"), escolhido))
        DBLookupComboBox3->selectKey(escolhido);
    else {
        qryVendedor->first();
        DBLookupComboBox3->selectKey(qryVendedor->isEmpty() ? QVariant() : qryVendedor->value(QStringLiteral("codfunc")));
    }
}

// Grouping by codlote returns no row when the trip has no pads, and then the labels keep their
// previous texts.
void TabListagem::atualizaTotais()
{
    qryAux->close();
    qryAux->setSql(QStringList {
        "select sum(vlvendido)as vlvendido, sum(vldevolucao)as vldevolucao,",
        "sum(qtvendida)as qtvendida, sum(qtdevolvida)as qtdevolvida from cadbloco",
        "where codlote = " + ctx.code(),
        "group by codlote",
    });
    // Quantities are shown with the "00" format, values with "#,##0.00".
    if (qryAux->open() && !qryAux->isEmpty()) {
        const auto valor = [this](const char* field) { return qryAux->value(QString::fromLatin1(field)).toDouble(); };
        lblTotalVendido->setText(formatFloat(QStringLiteral("#,##0.00"), valor("vlvendido")));
        lblTotalDevolvido->setText(formatFloat(QStringLiteral("#,##0.00"), valor("vldevolucao")));
        lblQtdeVendida->setText(formatFloat(QStringLiteral("00"), valor("qtvendida")));
        lblQtdeDevolvida->setText(formatFloat(QStringLiteral("00"), valor("qtdevolvida")));
    }
    qryAux->close();
}

QString TabListagem::vendedor() const
{
    const QVariant escolhido = DBLookupComboBox3->selectedKey();
    if (!escolhido.isNull())
        return escolhido.toString();
    if (qryVendedor->isActive() && !qryVendedor->isEmpty()) {
        // Even though the method is const, this moves qryVendedor's cursor to its first row.
        qryVendedor->first();
        return qryVendedor->text(QStringLiteral("codfunc"));
    }
    return {};
}

void TabListagem::recarregar(const QString& codbloco)
{
    pesquisar();
    // The pad is found again by its code, not by its row, since a link or unlink can change the
    // rows the re-read returns.
    qryLista->locate(QStringLiteral("codbloco"), codbloco.toLongLong());
    Q_EMIT ctx.padsChanged();
}

void TabListagem::liquidar()
{
    // Each pass settles the current pad. A pad that already has a customer skips the link. Because
    // recarregar locates the linked pad again, the loop goes on from that pad. Example: starting
    // at row 2 of 5 and answering yes each time covers rows 2, 3 and 4, and stops when recNo 4
    // reaches recordCount − 1.
    while (qryLista->isActive() && !qryLista->isEmpty()) {
        // A pad another desk linked meanwhile is shown as it is now, and the loop ends there.
        if (semCliente(qryLista->text(QStringLiteral("codcli"))) && !vincularCliente())
            return;
        // Emitted for each pad that now has a customer, whether linked just now or already linked.
        Q_EMIT ctx.padSettled();
        if (!Messages::question(QStringLiteral("Deseja passar para o proximo kit?"), kAtencao))
            return;
        // After the last pad there is no next one to settle.
        if (qryLista->recNo() >= qryLista->recordCount() - 1)
            return;
        qryLista->next();
    }
}

bool TabListagem::vincularCliente()
{
    // Without the right, false ends liquidar's loop.
    if (!Rights::check(Rights::VincularCliente))
        return false;
    const QString codbloco = qryLista->text(QStringLiteral("codbloco"));
    QString resposta;
    // The code is asked for only when the row shows no customer name. A shown name, a cancelled
    // prompt or a blank answer all lead to the search dialog instead.
    if (qryLista->text(QStringLiteral("cliente")).isEmpty())
        resposta = Messages::input(QStringLiteral("Código do Cliente"), QStringLiteral("Digite o código do Cliente"))
                       .value_or(QString())
                       .trimmed();
    if (resposta.isEmpty())
        return abrirProcura();

    qryAux->close();
    // The answer is matched against both the internal code, as text, and codcli; the first row
    // returned is the customer used.
    qryAux->setSql(QStringList {
        " SELECT codcli, cliente,codintcli FROM cadcliente ",
        " where codintcli = " + sqlText(resposta),
        " or codcli = " + SomenteNumeros(resposta),
    });
    if (!qryAux->open())
        return false;
    // No customer with that code: the search dialog gets its turn.
    if (qryAux->isEmpty()) {
        qryAux->close();
        return abrirProcura();
    }
    const QString codcli = qryAux->text(QStringLiteral("codcli"));
    qryAux->close();

    // A customer who still owes on a pad or card takes no other; the customer is the one found,
    // whether by internal code or by code. Checked in the link's own transaction.
    QString mensagem;
    // PadLinks gets the pad, the customer code as this list saw it, the customer found, the seller
    // and the chief's digits. Done reloads and reports success. Owes only informs. Changed warns
    // and reloads so the pad shows its current state. Failed just returns false.
    switch (PadLinks::link({codbloco, qryLista->value(QStringLiteral("codcli")), codcli, vendedor(),
                               SomenteNumeros(ctx.CodChefeViagem)},
        &mensagem)) {
    case PadLinks::Outcome::Done: recarregar(codbloco); return true;
    case PadLinks::Outcome::Owes: Messages::information(mensagem, kAtencao); return false;
    case PadLinks::Outcome::Changed:
        Messages::warning(mensagem, kAtencao);
        recarregar(codbloco);
        return false;
    case PadLinks::Outcome::Failed: return false;
    }
    return false;
}

bool TabListagem::abrirProcura()
{
    const QString codbloco = qryLista->text(QStringLiteral("codbloco"));
    bool vinculado = false;
    PadToLink pad;
    pad.codbloco = codbloco;
    pad.seen = qryLista->value(QStringLiteral("codcli"));
    pad.codfunc = vendedor();
    // vinculado is read once exec returns, so only a link the dialog reports while it runs makes
    // the result true; a reported change without a link only reloads.
    pad.linked = [this, codbloco, &vinculado] {
        vinculado = true;
        recarregar(codbloco);
    };
    pad.changed = [this, codbloco] { recarregar(codbloco); };
    QPointer<TfrmProcuraCliente> procura = new TfrmProcuraCliente(pad, window());
    procura->exec();
    return vinculado;
}

// "Desvincular Cliente" and "Excluir Lançamento" act on the pad as this desk's list shows it: a
// pad another desk changed meanwhile is left as it is, and the list shows it as it is now.
void TabListagem::desvincularCliente()
{
    if (!qryLista->isActive() || qryLista->isEmpty())
        return;
    if (!Rights::check(Rights::VincularCliente))
        return;
    if (!Messages::question(QStringLiteral("Desvincular cliente?"), kAtencao))
        return;
    const QString codbloco = qryLista->text(QStringLiteral("codbloco"));
    QString mensagem;
    // The customer code as shown goes with the request. A Changed outcome is warned about, and
    // both Done and Changed re-read the list; any other outcome leaves the list as it is.
    const PadLinks::Outcome outcome = PadLinks::unlink(codbloco, qryLista->value(QStringLiteral("codcli")), &mensagem);
    if (outcome == PadLinks::Outcome::Changed)
        Messages::warning(mensagem, kAtencao);
    if (outcome == PadLinks::Outcome::Done || outcome == PadLinks::Outcome::Changed)
        recarregar(codbloco);
}

void TabListagem::excluirLancamento()
{
    if (!qryLista->isActive() || qryLista->isEmpty())
        return;
    if (!Rights::check(Rights::ExcluirLancamentoPrestacao))
        return;
    if (!Messages::question(QStringLiteral("Deseja excluir o lançamento? "), kAtencao))
        return;
    // A customer code of 0 still counts as a customer here.
    if (!qryLista->isNull(QStringLiteral("codcli"))
        && !Messages::question(QStringLiteral("Bloco com Cliente já vinculado, excluir mesmo assim?"), kAtencao))
        return;
    const QString codbloco = qryLista->text(QStringLiteral("codbloco"));
    // The row position is kept for the reload. After a deletion the cursor returns there, clamped,
    // so deleting row 9 of 10 lands on row 8 of the 9 left. After Changed the pad still exists and
    // is found again by code. Failed leaves the list untouched.
    const int linha = qryLista->recNo();
    QString mensagem;
    const PadLinks::Outcome outcome = PadLinks::remove(codbloco, qryLista->value(QStringLiteral("codcli")), &mensagem);
    if (outcome == PadLinks::Outcome::Failed)
        return;
    if (outcome == PadLinks::Outcome::Changed)
        Messages::warning(mensagem, kAtencao);
    pesquisar();
    if (outcome == PadLinks::Outcome::Changed)
        qryLista->locate(QStringLiteral("codbloco"), codbloco.toLongLong());
    else
        qryLista->moveTo(qMin(linha, qryLista->recordCount() - 1));
    Q_EMIT ctx.padsChanged();
}

void TabListagem::incluirLancamento()
{
    if (!Messages::question(QStringLiteral("Deseja lançar um bloco de forma avulsa a essa viagem?"), kAtencao))
        return;
    // When the stand-alone pad is not posted, nothing is refreshed.
    if (!TfrmLancBlocoAvulso::lancaAvulso(window(), ctx.trip().codlote))
        return;
    const QVariant kit = DBLookupComboBox4->selectedKey();
    // The kit list is re-read because the new pad may bring a kit not listed before; the kit that
    // was chosen is then selected again by its key.
    qryBlocos->refresh();
    DBLookupComboBox4->selectKey(kit);
    pesquisar();
    Q_EMIT ctx.padsChanged();
}
