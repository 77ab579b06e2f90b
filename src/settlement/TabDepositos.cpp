/*
 * Records and reviews the money handed in for the trip. A form inserts a deposit or a cheque as a
 * contasreceber row with codcli 0. A grid lists the trip's receivables that
 * Receivables::isHandedIn selects, with right-click actions to remove one or mark it settled. A
 * side panel shows the trip's balance. Every write is followed by re-reading the list and
 * recomputing the balance, and the context's balanceChanged and padSettled signals do the same.
 * Sums are read as decimal text and kept as whole ten-thousandths, so only the display goes
 * through double.
 */
#include "settlement/TabDepositos.h"

#include "db/Dataset.h"
#include "db/FixedPoint.h"
#include "db/Format.h"
#include "db/Receivables.h"
#include "db/Session.h"
#include "db/SqlHelpers.h"
#include "db/Text.h"
#include "registry/KitPayments.h"
#include "settlement/print/SettlementPrints.h"
#include "ui/DataGrid.h"
#include "ui/DbWidgets.h"
#include "ui/FormUtils.h"
#include "ui/Messages.h"
#include "ui/RecordPage.h"
#include "ui/RightsCheck.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kAtencao = QStringLiteral("Atenção");

const QList<GridColumn> kColunas = {
    {"LANÇAMENTO", "codrec", {}, 90},
    {"CÓD.CHEFE", "codfunc", {}, 80},
    {"VALOR DEPOSITADO", "vlliq", "##,##0.00", 120},
    {"DT.ENTRADA", "dtfaturamento", {}, 90},
    {"DT.LANÇAMENTO", "dtlancamento", {}, 100},
    {"NÚM.CHEQUE", "numcheque", {}, 100},
    {"OBSERVAÇÃO", "obs", {}, 260},
};

// A plain SQL number ("-1234.5", "12.3456") as an integer count of 1/10^decimals, digits beyond
// those rounded half away from zero; nothing when the text is not such a number.
std::optional<qint64> fixedPoint(const QString& number, int decimals)
{
    // The sign is stripped first and applied at the end, so rounding adds one to the size of the
    // number. Example with 4 decimals: "-1.23456" gives whole 1, fraction "2345" and a next digit
    // 6 that rounds up, so 1*10000+2345+1 = 12346, returned as -12346.
    QString t = number.trimmed();
    const bool negative = t.startsWith('-');
    if (negative || t.startsWith('+'))
        t.remove(0, 1);
    const int point = t.indexOf('.');
    const QString whole = point < 0 ? t : t.left(point);
    QString fraction = point < 0 ? QString() : t.mid(point + 1);
    // A lone sign or a lone "." has neither part and is refused. ".5" and "5." pass, with the
    // empty part taken as zero.
    if (whole.isEmpty() && fraction.isEmpty())
        return std::nullopt;
    // Any character that is not a digit, such as an exponent or a second point, makes the text
    // refused.
    for (const QChar c : whole + fraction)
        if (!c.isDigit())
            return std::nullopt;
    const bool roundUp = fraction.size() > decimals && fraction.at(decimals) >= '5';
    // Only the first decimals digits are kept, padded with zeros: "12.3" with 4 decimals gives
    // fraction "3000" and value 123000.
    fraction = fraction.left(decimals).leftJustified(decimals, '0');
    qint64 scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    const qint64 value = (whole.isEmpty() ? 0 : whole.toLongLong()) * scale + (decimals ? fraction.toLongLong() : 0)
        + (roundUp ? 1 : 0);
    return negative ? -value : value;
}

// A sum read from the database in 1/10000; NULL (no rows) is 0.
std::optional<qint64> soma(const QStringList& sql)
{
    // The statement must name its result column valor. A failed open returns nothing, which
    // calcularSaldo treats as a balance it cannot read.
    Dataset q;
    q.setSql(sql);
    if (!q.open())
        return std::nullopt;
    // No row, or a NULL sum such as sum() gives over no expenses, counts as zero. Text that is not
    // a plain number also gives nothing.
    if (q.isEmpty() || q.isNull(QStringLiteral("valor")))
        return 0;
    return fixedPoint(q.value(QStringLiteral("valor")).toString(), 4);
}

// The ten-thousandths become a double only here, to apply the mask: 2995000 shows as 299.50.
QString mostra(const QString& mask, qint64 tenThousandths) { return formatFloat(mask, double(tenThousandths) / 10000.0); }

}  // namespace

TabDepositos::TabDepositos(SettlementContext& context, QWidget* parent)
    : SettlementTab(context, parent)
{
    const auto dataset = [this](const char* name) {
        auto* ds = new Dataset(this);
        ds->setObjectName(QString::fromLatin1(name));
        return ds;
    };
    // qryBancoDeposito lists banks by code for the clearing-bank combo; qryAchaBanco lists them by
    // name for the cheque's bank.
    qryBancoDeposito = dataset("qryBancoDeposito");
    qryBancoDeposito->setSql(QStringList {"select * from cadbanco", "order by codbanco"});
    qryAchaBanco = dataset("qryAchaBanco");
    qryAchaBanco->setSql(QStringLiteral("select * from cadbanco order by banco"));
    qryEntradas = dataset("qryEntradas");

    const auto edit = [](const char* name, bool upper = false) {
        auto* e = new QLineEdit;
        e->setObjectName(QString::fromLatin1(name));
        if (upper)
            setUpperCase(e);
        return e;
    };
    const auto data = [](const char* name) {
        auto* e = new DbDateEdit;
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };

    auto* layout = new QHBoxLayout(this);
    auto* esquerda = new QVBoxLayout;
    layout->addLayout(esquerda, 1);
    auto* entrada = new QGridLayout;
    esquerda->addLayout(entrada);
    edtValorEntrada = edit("edtValorEntrada");
    // The value starts at zero and both dates start at today, so a deposit made today needs only
    // the amount and the bank.
    edtValorEntrada->setText(QStringLiteral("0,00"));
    edtValorEntrada->setAlignment(Qt::AlignRight);
    placeWithCaption(entrada, QStringLiteral("Valor:"), edtValorEntrada, 0, 0);
    dtENtrada = data("dtENtrada");
    dtENtrada->setText(formatDate(QDate::currentDate()));
    placeWithCaption(entrada, QStringLiteral("Data:"), dtENtrada, 0, 1);
    dtPrestacao = data("dtPrestacao");
    dtPrestacao->setText(formatDate(QDate::currentDate()));
    placeWithCaption(entrada, QStringLiteral("Dt. Prestação Contas"), dtPrestacao, 0, 2);
    // Index 0 is Depósito and index 1 is Em mãos; inserir writes 'M' for index 1 and 'D'
    // otherwise.
    rgTipo = new DbRadioGroup(QStringLiteral("Tipo"), {{QStringLiteral("Depósito"), 0}, {QStringLiteral("Em mãos"), 1}}, 2);
    rgTipo->setObjectName(QStringLiteral("rgTipo"));
    rgTipo->setItemIndex(0);
    entrada->addWidget(rgTipo, 0, 3, 2, 1);
    DBLookupComboBox5 = new DbLookupCombo;
    DBLookupComboBox5->setObjectName(QStringLiteral("DBLookupComboBox5"));
    DBLookupComboBox5->setList(qryBancoDeposito, QStringLiteral("codbanco"), QStringLiteral("banco"));
    placeWithCaption(entrada, QStringLiteral("Banco de Compensação"), DBLookupComboBox5, 1, 0, 3);

    CheckBox1 = new QCheckBox(QStringLiteral("Cheque"));
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    entrada->addWidget(CheckBox1, 4, 0);
    edtNumeroCheque = edit("edtNumeroCheque");
    edtNumeroCheque->setMaxLength(15);
    placeWithCaption(entrada, QStringLiteral("Nº do Cheque:"), edtNumeroCheque, 3, 0);
    DBLookupComboBox1 = new DbLookupCombo;
    DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
    DBLookupComboBox1->setList(qryAchaBanco, QStringLiteral("codbanco"), QStringLiteral("banco"));
    placeWithCaption(entrada, QStringLiteral("Banco:"), DBLookupComboBox1, 3, 1);
    edtTitularEntrada = edit("edtTitularEntrada", true);
    placeWithCaption(entrada, QStringLiteral("Titular:"), edtTitularEntrada, 3, 2);
    dtvencimento = data("dtvencimento");
    placeWithCaption(entrada, QStringLiteral("Vencimento:"), dtvencimento, 3, 3);
    edtdocumentoentrada = edit("edtdocumentoentrada");
    edtdocumentoentrada->setMaxLength(30);
    placeWithCaption(entrada, QStringLiteral("Nº do documento:"), edtdocumentoentrada, 4, 0);
    edtObservacao = edit("edtObservacao", true);
    edtObservacao->setMaxLength(150);
    placeWithCaption(entrada, QStringLiteral("Observação"), edtObservacao, 4, 1, 3);
    // The cheque fields start disabled and then follow CheckBox1 through chequeMarcado.
    chequeMarcado(false);

    auto* botoes = new QHBoxLayout;
    esquerda->addLayout(botoes);
    btnInserirEntrada = new QPushButton(QStringLiteral("Inserir"));
    btnInserirEntrada->setObjectName(QStringLiteral("btnInserirEntrada"));
    // The settlement printout joins this button when it is built.
    AdvGlowButton1 = new QPushButton(QStringLiteral("Imprimir Prestação de Contas"));
    AdvGlowButton1->setObjectName(QStringLiteral("AdvGlowButton1"));
    connect(AdvGlowButton1, &QPushButton::clicked, this, [this] { SettlementPrints::imprimirPrestacaoContas(window(), ctx); });
    botoes->addWidget(btnInserirEntrada);
    botoes->addWidget(AdvGlowButton1);
    botoes->addStretch(1);

    DBGrid5 = new DataGrid;
    DBGrid5->setObjectName(QStringLiteral("DBGrid5"));
    DBGrid5->setAccessibleName(QStringLiteral("Depósitos da viagem"));
    DBGrid5->setDataset(qryEntradas);
    DBGrid5->setColumns(kColunas);
    esquerda->addWidget(DBGrid5, 1);
    // The row actions live on the grid's right-click menu.
    DBGrid5->setContextMenuPolicy(Qt::ActionsContextMenu);
    const auto acao = [this](const char* name, const QString& caption) {
        auto* action = new QAction(caption, DBGrid5);
        action->setObjectName(QString::fromLatin1(name));
        DBGrid5->addAction(action);
        return action;
    };
    connect(acao("RetirarLancamento", QStringLiteral("Retirar lançamento")), &QAction::triggered, this, &TabDepositos::retirar);
    connect(acao("InformarQuitacao", QStringLiteral("Informar Quitação")), &QAction::triggered, this,
        &TabDepositos::informarQuitacao);

    auto* saldo = new QGridLayout;
    layout->addLayout(saldo);
    const auto total = [&](const char* name, const QString& caption, int row) {
        auto* label = valueLabel(name, caption, QStringLiteral("0,00"));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setMinimumWidth(140);
        placeWithCaption(saldo, caption, label, row, 0);
        return label;
    };
    lblTotalCobranca = total("lblTotalCobranca", QStringLiteral("TOTAL EM COBRANÇAS"), 0);
    lblTotalDespesa = total("lblTotalDespesa", QStringLiteral("TOTAL EM DESPESAS"), 1);
    lblTotalDeposito = total("lblTotalDeposito", QStringLiteral("TOTAL EM DEPÓSITOS"), 2);
    lblTotalMaos = total("lblTotalMaos", QStringLiteral("TOTAL EM MÃOS"), 3);
    saldo->setRowStretch(8, 1);

    connect(CheckBox1, &QCheckBox::toggled, this, &TabDepositos::chequeMarcado);
    connect(btnInserirEntrada, &QPushButton::clicked, this, &TabDepositos::inserir);
    // A card's settlement or a settled pad may bring payments against the trip's cards.
    const auto releitura = [this] {
        qryEntradas->refresh();
        calcularSaldo();
    };
    // Both signals lead to the same re-read, since either can change the listed entries and the
    // balance.
    connect(&ctx, &SettlementContext::balanceChanged, this, releitura);
    connect(&ctx, &SettlementContext::padSettled, this, releitura);
}

void TabDepositos::abrir()
{
    // Both bank lists open before the entries. The balance is computed last, from the database
    // rather than from the grid.
    qryBancoDeposito->open();
    qryAchaBanco->open();
    abrirEntradas();
    calcularSaldo();
}

void TabDepositos::showEvent(QShowEvent* event)
{
    SettlementTab::showEvent(event);
    // Each time the tab is shown, the clearing-bank list is read again and its selection cleared,
    // so banks added elsewhere appear and no earlier choice carries into the next deposit. The
    // cheque-bank list is refreshed only once abrir has opened it.
    if (qryBancoDeposito->isActive())
        qryBancoDeposito->refresh();
    else
        qryBancoDeposito->open();
    DBLookupComboBox5->selectKey(QVariant());
    if (qryAchaBanco->isActive())
        qryAchaBanco->refresh();
}

void TabDepositos::abrirEntradas()
{
    // The list is rebuilt for this trip's codlote, keeping only the rows that
    // Receivables::isHandedIn accepts.
    qryEntradas->close();
    qryEntradas->setSql(QStringList {
        "select *  from contasreceber",
        " where contasreceber.codlote=" + ctx.code(),
        "and " + Receivables::isHandedIn(QStringLiteral("contasreceber")),
    });
    qryEntradas->open();
}

void TabDepositos::chequeMarcado(bool on)
{
    for (QWidget* w : std::initializer_list<QWidget*> {edtNumeroCheque, DBLookupComboBox1, edtTitularEntrada, dtvencimento})
        w->setEnabled(on);
}

void TabDepositos::inserir()
{
    // readMoney gives either whole cents or a refusal text; a refusal is shown and nothing is
    // written.
    const Money lido = readMoney(edtValorEntrada->text());
    if (!lido.cents) {
        Messages::error(lido.refusal);
        return;
    }
    // The amount enters the statement as FixedPoint's SQL text, built from the cents.
    const QString valor = FixedPoint::toSql(*lido.cents, FixedPoint::kCents);
    if (*lido.cents == 0) {
        Messages::information(QStringLiteral("O valor está zerado!"), kAtencao);
        return;
    }
    const QString banco = SomenteNumeros(DBLookupComboBox5->selectedKey().toString());
    // The clearing bank is required for both kinds of entry; when the combo has no choice its key
    // is empty, which reads as 0 here.
    if (banco.toLongLong() == 0) {
        Messages::information(QStringLiteral("Informe o Banco de Compensação"), kAtencao);
        return;
    }
    const bool cheque = CheckBox1->isChecked();
    // The entry date and the settlement date are always checked, and the due date only for a
    // cheque. The first invalid date is reported and gets the focus.
    std::initializer_list<DbDateEdit*> datas = {dtENtrada, dtPrestacao};
    QList<DbDateEdit*> conferir(datas);
    if (cheque)
        conferir << dtvencimento;
    for (DbDateEdit* d : conferir) {
        if (!parseDate(d->text()).isValid()) {
            Messages::error(conversionErrorMessage(d->text(), true));
            d->setFocus();
            return;
        }
    }
    const QString tipo = rgTipo->itemIndex() == 1 ? QStringLiteral("'M'") : QStringLiteral("'D'");
    // The trip's chief is written as both codfunc and codvendedor. codcli 0 marks the row as a
    // deposit, which is what the deposits sum selects.
    const QString chefe = QString::number(ctx.trip().codfunc);
    const QString usuario = SomenteNumeros(Session::CodUsuarioLogado);
    QStringList sql = {
        "insert into contasreceber set",
        "codcli = 0",
        ",codfunc = " + chefe,
        ",vlliq = " + valor,
        ",dtlancamento = " + sqlDate(parseDate(dtPrestacao->text())),
        ",dtfaturamento = " + sqlDate(parseDate(dtENtrada->text())),
    };
    // A cheque keeps the entered due date, moeda 2, the cheque number and its bank's numbanco
    // (empty when no bank is chosen or found). It writes no dtquitacao, so Informar Quitação can
    // settle it later. Any other entry is settled and due today, uses moeda 1 and keeps the
    // document number.
    if (cheque) {
        const QString bancoCheque = SomenteNumeros(DBLookupComboBox1->selectedKey().toString());
        sql << ",dtvencimento = " + sqlDate(parseDate(dtvencimento->text())) << ",codbanco = " + banco << ",moeda = 2"
            << ",numcheque = " + sqlText(edtNumeroCheque->text())
            << ",numbanco = ifnull((select numbanco from cadbanco where codbanco = "
                + (bancoCheque.isEmpty() ? QStringLiteral("0") : bancoCheque) + "), '')";
    } else {
        sql << ",dtvencimento = current_date" << ",dtquitacao = current_date" << ",moeda = 1" << ",codbanco = " + banco;
    }
    sql << ",codusur = " + usuario << ",nomeusur = " + sqlText(Session::LoginUsuarioLogado) << ",codvendedor = " + chefe
        << ",CodLote = " + ctx.code() << ",obs = " + sqlText(edtObservacao->text()) << ",Tipo = " + tipo
        << ",ativo = 'S'" << ",CodFilial = " + SomenteNumeros(Session::CodFilialAtual);
    if (!cheque)
        sql << ",numerodocumento = " + sqlText(edtdocumentoentrada->text());
    Dataset insert;
    insert.setSql(sql);
    // Written or not, the list and the balance are read again: another desk may have written meanwhile.
    insert.execSql();
    abrirEntradas();
    calcularSaldo();
}

void TabDepositos::retirar()
{
    // Both row actions need a current row in an open list.
    if (!qryEntradas->isActive() || qryEntradas->isEmpty()) {
        Messages::information(QStringLiteral("Selecione um Registro"), kAtencao);
        return;
    }
    // A kit payment is cancelled as on the customer's kit screen (its kit owes it again), under the
    // same right; a deposit is removed.
    const bool pagamentoKit = !qryEntradas->isNull(QStringLiteral("codclientekit"));
    // The right checked depends on the kind of row; a refusal returns before the question is
    // asked.
    if (!Rights::check(pagamentoKit ? Rights::CancelarPagamento : Rights::ExcluirLancamentoPrestacao))
        return;
    if (!Messages::question(QStringLiteral("Excluir lançamento?"), kAtencao))
        return;
    const QVariant codrec = qryEntradas->value(QStringLiteral("codrec"));
    if (pagamentoKit) {
        KitPayments::cancel(codrec);
    } else {
        Dataset remove;
        // The delete also requires the Receivables::isDeposit condition, so a row that is not a
        // deposit stays.
        remove.setSql("delete from contasreceber where codrec = " + SomenteNumeros(codrec.toString()) + " and "
            + Receivables::isDeposit(QStringLiteral("contasreceber")));
        remove.execSql();
    }
    abrirEntradas();
    calcularSaldo();
}

void TabDepositos::informarQuitacao()
{
    if (!qryEntradas->isActive() || qryEntradas->isEmpty()) {
        Messages::information(QStringLiteral("Selecione um Registro"), kAtencao);
        return;
    }
    // Only a row with no dtquitacao can be settled. The update repeats that condition, so a row
    // another desk settled meanwhile keeps its date and user.
    if (!qryEntradas->isNull(QStringLiteral("dtquitacao"))) {
        Messages::plain(QStringLiteral("Já foi informado a quitação do lançamento."));
        return;
    }
    if (!Rights::check(Rights::BaixarContaReceber))
        return;
    Dataset baixa;
    baixa.setSql("update contasreceber set dtquitacao=current_date, codusurbaixa=" + SomenteNumeros(Session::CodUsuarioLogado)
        + " where codrec=" + SomenteNumeros(qryEntradas->text(QStringLiteral("codrec"))) + " and dtquitacao is null and "
        + Receivables::isActive(QStringLiteral("contasreceber")));
    baixa.execSql();
    abrirEntradas();
    calcularSaldo();
}

// Three sums for the trip. Collections are settled active receivables that have a customer.
// Expenses come from despesaviagem. Deposits are rows with codcli 0 that Receivables::isDeposit
// accepts.
void TabDepositos::calcularSaldo()
{
    const QString t = ctx.code();
    const std::optional<qint64> cobrancas = soma({"select ifnull(sum(vlliq),0)as valor", "from contasreceber",
        "where dtquitacao is not null", "and codcli <> 0", "and codlote = " + t,
        "and " + Receivables::isActive(QStringLiteral("contasreceber"))});
    const std::optional<qint64> despesas = soma({"select sum(vlrdespesa) valor ", "from despesaviagem", "where codlote= " + t});
    const std::optional<qint64> depositos =
        soma({"select ifnull(sum(vlliq),0)as valor ", "from contasreceber ", "where codcli = 0", "and codlote = " + t,
            "and " + Receivables::isDeposit(QStringLiteral("contasreceber"))});
    // A failed read leaves the panel blank rather than showing a wrong balance.
    if (!cobrancas || !despesas || !depositos) {
        for (QLabel* l : {lblTotalCobranca, lblTotalDespesa, lblTotalDeposito, lblTotalMaos})
            l->clear();
        return;
    }
    lblTotalCobranca->setText(mostra(QStringLiteral("#,##0.00"), *cobrancas));
    lblTotalDespesa->setText(mostra(QStringLiteral("##,##0.00"), *despesas));
    lblTotalDeposito->setText(mostra(QStringLiteral("#,##0.00"), *depositos));
    // Em mãos is collections less expenses and deposits, in ten-thousandths: 1500.00 collected,
    // 200.50 spent and 1000.00 deposited give 15000000 - 2005000 - 10000000 = 2995000, shown as
    // 299.50.
    lblTotalMaos->setText(mostra(QStringLiteral("#,##0.00"), *cobrancas - *despesas - *depositos));
}
