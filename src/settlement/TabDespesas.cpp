/*
 * Records and lists the trip's expenses. A kind button reads that kind's account from the general
 * parameters, or for "Outros" asks for a seller and shows the account list, then opens the entry.
 * Save checks the date and amount, then writes a paid payable and a trip expense in one
 * transaction, reloads the list and total and signals the balance change. Delete removes every
 * trip expense behind the selected line, each with its payable. Whether an entry is open is held
 * only in the widgets' enabled flags, and ContaDespesaEscolhida carries the chosen account from
 * the kind button or combo to salvar.
 */
#include "settlement/TabDespesas.h"

#include "db/Dataset.h"
#include "db/FixedPoint.h"
#include "db/Format.h"
#include "db/Session.h"
#include "db/SqlHelpers.h"
#include "db/Text.h"
#include "db/Transaction.h"
#include "settlement/print/SettlementPrints.h"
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
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {

// Title shared by every message box of the tab.
const QString kAtencao = QStringLiteral("Atenção");

// The expense kinds: caption, object name and the parameter holding the kind's account ("Outros"
// has none: its account is chosen in the list).
struct Tipo {
    const char* name;
    const char* caption;
    // Column of paramgerais that iniciar selects to get the kind's account; a null here sends the
    // button to iniciarOutros instead.
    const char* parametro;
};
// Each entry makes one button, in this order, left to right.
const Tipo kTipos[] = {
    {"btnCombustivel", "Combustivel", "contacombustivel"},
    {"btnHospedagem", "Hospedagem", "contahospedagem"},
    {"btnMerenda", "Merenda", "contamerenda"},
    {"btnAlmoco", "Almoço", "contaalmoco"},
    {"btnJanta", "Janta", "contajanta"},
    {"btnOutros", "Outros", nullptr},
};

// Fields of qryDespesas shown in the list; the amount gets thousand separators and two decimals.
const QList<GridColumn> kColunas = {
    {"LANÇAMENTO", "dtlancamento", {}, 90},
    {"HISTÓRICO", "descricao", {}, 320},
    {"VALOR", "vlrdespesa", "##,##0.00", 100},
};

}  // namespace

TabDespesas::TabDespesas(SettlementContext& context, QWidget* parent)
    : SettlementTab(context, parent)
{
    // Every dataset is a child of the tab, so Qt deletes it with the tab.
    const auto dataset = [this](const char* name) {
        auto* ds = new Dataset(this);
        ds->setObjectName(QString::fromLatin1(name));
        return ds;
    };
    qryContaGerencial = dataset("qryContaGerencial");
    // Only accounts flagged as expense accounts feed the combo shown for "Outros".
    qryContaGerencial->setSql(QStringList {"select codconta, descricao from cadcontagerencial", "where despesa = 'S'"});
    qryConta = dataset("qryConta");
    qryConta->setSql(QStringLiteral("select * from cadcontagerencial"));
    qryListaConta = dataset("qryListaConta");
    qryDespesas = dataset("qryDespesas");
    qryDespesaTotal = dataset("qryDespesaTotal");

    auto* layout = new QVBoxLayout(this);
    auto* entrada = new QGridLayout;
    layout->addLayout(entrada);
    edtHistorico = new QLineEdit;
    edtHistorico->setObjectName(QStringLiteral("edtHistorico"));
    edtHistorico->setMaxLength(150);
    setUpperCase(edtHistorico);
    placeWithCaption(entrada, QStringLiteral("HISTÓRICO"), edtHistorico, 0, 0, 3);
    dtDespesa = new DbDateEdit;
    dtDespesa->setObjectName(QStringLiteral("dtDespesa"));
    placeWithCaption(entrada, QStringLiteral("DATA"), dtDespesa, 0, 3);
    edtSubTotal = new QLineEdit(QStringLiteral("0,00"));
    edtSubTotal->setObjectName(QStringLiteral("edtSubTotal"));
    edtSubTotal->setAlignment(Qt::AlignRight);
    placeWithCaption(entrada, QStringLiteral("VALOR"), edtSubTotal, 0, 4);
    DBLookupComboBox2 = new DbLookupCombo;
    DBLookupComboBox2->setObjectName(QStringLiteral("DBLookupComboBox2"));
    DBLookupComboBox2->setList(qryContaGerencial, QStringLiteral("codconta"), QStringLiteral("descricao"));
    // The caption label is kept so it can be shown and hidden with the combo; both start hidden
    // and appear only for "Outros".
    Label10 = placeWithCaption(entrada, QStringLiteral("CONTA GERÊNCIAL"), DBLookupComboBox2, 1, 0, 3);
    Label10->setObjectName(QStringLiteral("Label10"));
    Label10->hide();
    DBLookupComboBox2->hide();

    auto* botoes = new QHBoxLayout;
    layout->addLayout(botoes);
    for (const Tipo& t : kTipos) {
        auto* b = new QPushButton(QString::fromUtf8(t.caption));
        b->setObjectName(QString::fromLatin1(t.name));
        botoes->addWidget(b);
        tipos_ << b;
        // The lambda captures the pointer into the static table, which outlives every button.
        if (t.parametro)
            connect(b, &QPushButton::clicked, this, [this, p = t.parametro] { iniciar(p); });
        else
            connect(b, &QPushButton::clicked, this, &TabDespesas::iniciarOutros);
    }
    botoes->addStretch(1);
    btnSalvarDespesa = new QPushButton(QStringLiteral("&Salvar "));
    btnSalvarDespesa->setObjectName(QStringLiteral("btnSalvarDespesa"));
    btnCancelarDespesa = new QPushButton(QStringLiteral("&Cancelar"));
    btnCancelarDespesa->setObjectName(QStringLiteral("btnCancelarDespesa"));
    btnImprimir = new QPushButton(QStringLiteral("Imprimir"));
    btnImprimir->setObjectName(QStringLiteral("btnImprimir"));
    connect(btnImprimir, &QPushButton::clicked, this, [this] { SettlementPrints::imprimirDespesas(window(), ctx); });
    for (QPushButton* b : {btnSalvarDespesa, btnCancelarDespesa, btnImprimir})
        botoes->addWidget(b);
    // No entry is open at start, so Save and Cancel wait for a kind button.
    btnSalvarDespesa->setEnabled(false);
    btnCancelarDespesa->setEnabled(false);

    // The list and its total share one panel so entrando can enable or disable both at once.
    Panel3 = new QWidget;
    Panel3->setObjectName(QStringLiteral("Panel3"));
    auto* painel = new QVBoxLayout(Panel3);
    painel->setContentsMargins(0, 0, 0, 0);
    DBGrid2 = new DataGrid;
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setAccessibleName(QStringLiteral("Despesas da viagem"));
    DBGrid2->setDataset(qryDespesas);
    DBGrid2->setColumns(kColunas);
    painel->addWidget(DBGrid2, 1);
    auto* total = new QGridLayout;
    painel->addLayout(total);
    // Starts at 0,00 and recarregar puts it back to 0,00 whenever the trip has no expenses.
    DBText3 = new QLabel(QStringLiteral("0,00"));
    DBText3->setObjectName(QStringLiteral("DBText3"));
    DBText3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    DBText3->setAccessibleName(QStringLiteral("TOTAL"));
    total->setColumnStretch(0, 1);
    placeWithCaption(total, QStringLiteral("TOTAL"), DBText3, 0, 1);
    layout->addWidget(Panel3, 1);

    // Deletion is reached through the grid's context menu and acts on the current row of
    // qryDespesas.
    DBGrid2->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* excluirDespesa = new QAction(QStringLiteral("Excluir Despesa"), DBGrid2);
    excluirDespesa->setObjectName(QStringLiteral("ExcluirDespesa"));
    DBGrid2->addAction(excluirDespesa);
    connect(excluirDespesa, &QAction::triggered, this, &TabDespesas::excluir);

    // An account picked here replaces the one a kind button set; salvar reads whichever came last.
    connect(DBLookupComboBox2, &DbLookupCombo::keyChosen, this,
        [this](const QVariant& key) { ContaDespesaEscolhida = key.toString(); });
    connect(btnSalvarDespesa, &QPushButton::clicked, this, &TabDespesas::salvar);
    // Cancel only closes the entry; what was typed stays until the next limparEntrada.
    connect(btnCancelarDespesa, &QPushButton::clicked, this, [this] { entrando(false); });
}

// With no travel account group in the parameters the digits are empty and code 0 is used, so the
// SQL stays valid and simply finds no accounts.
void TabDespesas::abrir()
{
    const QString grupo = SomenteNumeros(ctx.qryparametros->text(QStringLiteral("grupoContaViagem")));
    qryListaConta->close();
    qryListaConta->setSql("select * from cadcontagerencial where codgrupoconta = " + (grupo.isEmpty() ? "0" : grupo));
    qryListaConta->open();
    recarregar();
    qryContaGerencial->open();
    qryConta->open();
}

// Accounts added elsewhere appear in the combo each time the tab is shown again.
void TabDespesas::showEvent(QShowEvent* event)
{
    SettlementTab::showEvent(event);
    if (qryContaGerencial->isActive())
        qryContaGerencial->refresh();
    else
        qryContaGerencial->open();
}

// The total is read apart from the grouped list. Grouping by codlote gives one row, or none when
// the trip has no expenses, and then the label stays at 0,00.
void TabDespesas::recarregar()
{
    qryDespesaTotal->close();
    qryDespesaTotal->setSql(QStringList {"select sum(vlrdespesa) total from despesaviagem", " where codlote=" + ctx.code(),
        " group by codlote"});
    DBText3->setText(QStringLiteral("0,00"));
    if (qryDespesaTotal->open() && !qryDespesaTotal->isEmpty())
        DBText3->setText(formatFloat(QStringLiteral("##,##0.00"), qryDespesaTotal->asFloat(QStringLiteral("total"))));

    qryDespesas->close();
    // One line per billing date and description: two expenses of the same date and text, say 10,00
    // and 5,00, show as one line of 15,00, which is why excluir deletes by date and description.
    qryDespesas->setSql(QStringList {
        " select  sum(vlrdespesa) vlrdespesa, descricao, dtlancamento,",
        " dtfaturamento, coddespesa,codconta",
        " from despesaviagem  ",
        " where codlote = " + ctx.code(),
        " group by dtfaturamento, descricao",
    });
    qryDespesas->open();
}

void TabDespesas::entrando(bool on)
{
    // Kind buttons are enabled exactly when Save and Cancel are not, so a new entry cannot start
    // over an open one.
    btnSalvarDespesa->setEnabled(on);
    btnCancelarDespesa->setEnabled(on);
    for (QPushButton* b : tipos_)
        b->setEnabled(!on);
    Panel3->setEnabled(on);
    // Closing hides the account picker again, so the next entry of a fixed kind shows no list.
    if (!on) {
        Label10->hide();
        DBLookupComboBox2->hide();
    }
}

void TabDespesas::limparEntrada()
{
    edtHistorico->clear();
    dtDespesa->clear();
    edtSubTotal->setText(QStringLiteral("0,00"));
    // Reopens the account list on each new entry so it reflects the database at that moment.
    if (qryConta->isActive())
        qryConta->refresh();
    else
        qryConta->open();
}

// A failed read leaves the entry closed without a message. A missing, empty or zero code (for
// example "" or "0", both read as 0) shows a message and also leaves it closed. Only a nonzero
// code becomes the chosen account.
void TabDespesas::iniciar(const char* parametro)
{
    Dataset conta;
    conta.setSql("select " + QString::fromLatin1(parametro) + " from paramgerais");
    if (!conta.open())
        return;
    const QString codconta = conta.isEmpty() ? QString() : SomenteNumeros(conta.value(0).toString());
    if (codconta.toLongLong() == 0) {
        Messages::information(
            QStringLiteral("Conta gerêncial não encontrada, por favor cadastrar e vincular nos parâmetros do sistema."), kAtencao);
        return;
    }
    ContaDespesaEscolhida = codconta;
    entrando(true);
    limparEntrada();
}

// Cancelling the input gives "0". ContaDespesaEscolhida is not cleared here, so until an account
// is picked it still holds the previous kind's account.
void TabDespesas::iniciarOutros()
{
    entrando(true);
    Label10->show();
    DBLookupComboBox2->show();
    VendedorDespesa = Messages::input(QStringLiteral("Informe o codigo do vendedor"), QStringLiteral("Vendedor: "),
        QStringLiteral("0"))
                          .value_or(QStringLiteral("0"));
    limparEntrada();
}

void TabDespesas::salvar()
{
    // What was typed is checked before the entry closes, so a refused date or amount can be
    // mended and saved again.
    const QDate data = parseDate(dtDespesa->text());
    if (!data.isValid()) {
        Messages::information(QStringLiteral("Informe uma data válida para a despesa."), kAtencao);
        dtDespesa->setFocus();
        return;
    }
    const Money lido = readMoney(edtSubTotal->text());
    // An unreadable amount leaves no cents, and the reader's own refusal text is shown.
    if (!lido.cents) {
        Messages::error(lido.refusal);
        edtSubTotal->setFocus();
        return;
    }
    const std::optional<QString> valor = FixedPoint::toSql(*lido.cents, FixedPoint::kCents);
    // Only digits of the account reach the SQL; an account with no digits stops the save before
    // the entry closes.
    const QString conta = SomenteNumeros(ContaDespesaEscolhida);
    if (conta.isEmpty()) {
        Messages::information(QStringLiteral("Escolha a conta gerêncial da despesa."), kAtencao);
        return;
    }
    // The entry closes here, before the group check and the writes.
    entrando(false);
    // The travel account group must be set in the parameters, or nothing is written.
    const QString grupo = SomenteNumeros(ctx.qryparametros->text(QStringLiteral("grupoContaViagem")));
    if (grupo.isEmpty()) {
        Messages::warning(QStringLiteral("Informe a conta de viagem nos parâmetros."), kAtencao);
        return;
    }
    qryListaConta->close();
    qryListaConta->setSql("select * from cadcontagerencial where codgrupoconta = " + grupo);
    qryListaConta->open();

    // The same date is used for due and payment date, so the payable is born paid on the expense
    // date.
    const QString d = sqlDate(data);
    const QString vendedor = SomenteNumeros(VendedorDespesa);
    const QString historico = edtHistorico->text();
    // With no seller typed, codfunc is 0.
    const QString pagar = QStringList {
        "insert into contaspagar set",
        "codfunc = " + (vendedor.isEmpty() ? QStringLiteral("0") : vendedor),
        ",dtlancamento = current_date",
        ",dtvencimento = " + d,
        ",dtpagamento = " + d,
        ",valor = " + *valor,
        ",historico = " + sqlText(historico),
        ",codconta = " + conta,
        ",codusur = " + SomenteNumeros(Session::CodUsuarioLogado),
        ",nomeusur = " + sqlText(Session::LoginUsuarioLogado),
        ",codlote = " + ctx.code(),
        ",codfilial = " + SomenteNumeros(Session::CodFilialAtual),
    }.join('\n');
    // The trip expense keeps the code of its payable, so the two are deleted together.
    const QString despesa = QStringList {
        "insert into despesaviagem set ",
        " descricao        =" + sqlText(RemoveAcentos(historico)),
        ",vlrdespesa       =" + *valor,
        ",dtlancamento     =  current_date",
        ",codusulancamento =" + SomenteNumeros(Session::CodUsuarioLogado),
        ",ativo            ='S'",
        ",dtfaturamento    =" + d,
        ",codlote          =" + ctx.code(),
        ",codconta         =" + conta,
        ",codpag           = last_insert_id()",
    }.join('\n');
    // When the commit's outcome is unknown the list shows what the database holds now.
    // Either way the list and the balance are read again: another desk may have written meanwhile.
    Db::transactStatements({pagar, despesa});
    // Runs whatever the transaction's outcome was.
    recarregar();
    // Tells whatever listens on the context that the trip's balance may have changed.
    Q_EMIT ctx.balanceChanged();
}

void TabDespesas::excluir()
{
    // Does nothing when the list is closed or empty, before asking for rights or confirmation.
    if (!qryDespesas->isActive() || qryDespesas->isEmpty())
        return;
    if (!Rights::check(Rights::ExcluirLancamentoPrestacao))
        return;
    if (!Messages::question(QStringLiteral("Excluir despesa?"), kAtencao))
        return;
    // The line stands for every trip expense of its date and description; each goes with its own
    // payable. An expense written before expenses kept their payable's code takes one payable of
    // the trip with its account, amount and date that no other expense claims.
    const QDate data = qryDespesas->asDate(QStringLiteral("dtfaturamento"));
    // The null-safe equality (<=>) lets a line with a null date or description still match its
    // rows.
    const QString onde = " where codlote = " + ctx.code() + " and dtfaturamento <=> " + sqlDate(data)
        + " and descricao <=> " + sqlText(qryDespesas->text(QStringLiteral("descricao")));
    const QString codlote = ctx.code();
    // The line's rows are read inside the transaction (locked), so a unit run again after a
    // conflict deletes what is there then.
    const Db::TxResult excluida = Db::transact([&](Db::Work& w) {
        QSqlQuery linha(w.db());
        // Locking the rows keeps another desk from changing them until this unit ends.
        if (!w.run(linha, "select coddespesa, codpag, codconta from despesaviagem" + onde + " for update"))
            return false;
        QStringList statements;
        while (linha.next()) {
            const QString coddespesa = SomenteNumeros(linha.value(0).toString());
            // An expense that holds its payable's code deletes exactly that payable.
            if (!linha.value(1).isNull()) {
                statements << "delete from contaspagar where codpag = " + SomenteNumeros(linha.value(1).toString());
            } else {
                // Subquery template reading one field of this expense itself; %1 becomes
                // vlrdespesa or dtfaturamento below.
                const QString propria = " (select %1 from despesaviagem where coddespesa = " + coddespesa + ")";
                const QString codconta = SomenteNumeros(linha.value(2).toString());
                // A null account is matched as null; "limit 1" removes a single payable even when
                // several are equal.
                statements << "delete from contaspagar where codlote = " + codlote + " and codconta <=> "
                        + (codconta.isEmpty() ? QStringLiteral("null") : codconta) + " and valor =" + propria.arg("vlrdespesa")
                        + " and dtpagamento <=>" + propria.arg("dtfaturamento")
                        + " and codpag not in (select codpag from despesaviagem where codpag is not null) limit 1";
            }
            // The expense is deleted after its payable's statement, because that statement reads
            // the expense's own amount and date through the subquery.
            statements << "delete from despesaviagem where coddespesa = " + coddespesa;
        }
        // The first failing statement stops the loop and the unit returns false.
        for (const QString& sql : statements)
            if (!w.run(sql))
                return false;
        return true;
    });
    // Only a failed unit skips the reload; any other outcome reloads the list and signals the
    // balance.
    if (excluida == Db::TxResult::Failed)
        return;
    recarregar();
    Q_EMIT ctx.balanceChanged();
}
