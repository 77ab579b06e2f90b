/*
 * Records payments against one customer kit and lets the user cancel them. The constructor copies
 * the kit's row from the kit list into kit_ and builds the payment query from that kit's lot and
 * kit codes. It then lays out the fields, and atualiza reads the totals and opens the list.
 * btnInserirClick checks the typed amount and date, and for a cheque also the bank, number and due
 * date, then passes a KitPayments::Payment to KitPayments::receive and acts on the outcome. After
 * a payment or a cancellation the totals are read again, and the kit list is refreshed and put
 * back on the same kit.
 */
#include "registry/TfrmRecebeValor.h"

#include "db/Dataset.h"
#include "db/Format.h"
#include "db/SqlHelpers.h"
#include "db/Text.h"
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
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

// Each entry is the caption, the column of qryPagamentos, the display format (only the amount has
// one) and the width in pixels.
const QList<GridColumn> kColumns = {
    {"Código", "codrec", {}, 60},          {"Num. Ficha", "numficha", {}, 70},
    {"Cliente", "cliente", {}, 180},        {"Revendedor", "codfunc", {}, 75},
    {"Valor", "vlliq", "##,##0.00", 85},    {"Dt de entrada", "dtfaturamento", {}, 85},
    {"Dt. Vencimento", "dtvencimento", {}, 90}, {"Dt. Quitação", "dtquitacao", {}, 85},
    {"Moeda", "moeda", {}, 50},             {"Num. Cheque", "numcheque", {}, 85},
    {"Num. Banco", "numbanco", {}, 70},     {"Histórico", "historico", {}, 150},
    {"Tipo", "obs", {}, 150},
};

// Reduces a key to what SomenteNumeros keeps of its text; every code joined into this file's SQL
// passes through here.
QString code(const QVariant& v) { return SomenteNumeros(v.toString()); }

// A figure shown beside a caption; the object name lets findChild reach it by the name given.
QLabel* valueLabel(const char* name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setMinimumWidth(90);
    return label;
}

// The amount typed in "Valor:": a decimal comma and at most two decimals, no thousands point
// ("1.000,00" cannot be read). Nothing after the message when it is refused.
std::optional<QString> typedAmount(const QString& typed)
{
    const QString text = typed.trimmed();
    // Any point refuses the text outright, so "1.000,00" gets the conversion error before
    // readAmountCommaOnly sees it; the checks below read the returned text with a point as decimal
    // separator.
    const std::optional<QString> number = text.contains('.') ? std::nullopt : readAmountCommaOnly(text);
    if (!number) {
        Messages::error(conversionErrorMessage(text, false));
        return std::nullopt;
    }
    // Checked after conversion, so "-5" gets its own message rather than a conversion error.
    if (number->startsWith('-')) {
        Messages::plain(QStringLiteral("O valor não pode ser negativo!"));
        return std::nullopt;
    }
    // section('.', 1) is what follows the first point, empty for a whole number: "12.345" gives
    // "345" and is refused, "12.5" gives "5" and passes.
    if (number->section('.', 1).size() > 2) {
        Messages::plain(QStringLiteral("O valor deve ter no máximo duas casas decimais!"));
        return std::nullopt;
    }
    return number;
}

// An unreadable date shows the conversion error with the date flag set and yields nothing, so the
// caller only has to return.
std::optional<QDate> typedDate(const DbDateEdit* edit)
{
    const QDate date = parseDate(edit->text());
    if (!date.isValid()) {
        Messages::error(conversionErrorMessage(edit->text(), true));
        return std::nullopt;
    }
    return date;
}

}  // namespace

// kit_ is taken from the kit list's current row now, so later moves of that list do not change
// which kit this dialog pays; kits_ is a QPointer and becomes null if the list is destroyed.
TfrmRecebeValor::TfrmRecebeValor(Dataset* kits, QWidget* parent)
    : QDialog(parent)
    , kits_(kits)
    , kit_(KitPayments::Kit::fromRow(*kits))
{
    setObjectName(QStringLiteral("frmRecebeValor"));
    setWindowTitle(QStringLiteral("Lança Pagamentos"));

    qryPagamentos = new Dataset(this);
    qryPagamentos->setObjectName(QStringLiteral("qryPagamentos"));
    // Only active receivables (ativo = 'S') of this kit's lot and client kit, joined to cadcliente
    // to get the "Cliente" column.
    qryPagamentos->setSql(QStringList{
        "select contasreceber.*, cadcliente.cliente  from contasreceber,  cadcliente where contasreceber.codcli = "
        "cadcliente.codcli  and  contasreceber.ativo = 'S' and contasreceber.codlote="
        + code(kit_.codlote) + " and contasreceber.codclientekit = " + code(kit_.codclientekit)});
    qryBancos = new Dataset(this);
    qryBancos->setObjectName(QStringLiteral("qryBancos"));
    qryBancos->setSql(QStringLiteral("select * from cadbanco order by banco"));

    auto* grid = new QGridLayout;
    // Puts a right-aligned caption in the given column and its field in the next one, the field
    // spanning span columns; the buddy lets the caption's shortcut focus the field. For example,
    // column 4 fills columns 4 and 5 of the grid.
    auto caption = [this, grid](const QString& text, QWidget* field, int row, int column, int span = 1) {
        auto* label = new QLabel(text, this);
        label->setBuddy(field);
        grid->addWidget(label, row, column, Qt::AlignRight);
        grid->addWidget(field, row, column + 1, 1, span);
    };

    lblTotalReceber = valueLabel("lblTotalReceber", this);
    lblTotalRecebido = valueLabel("lblTotalRecebido", this);
    lblTotalRepasse = valueLabel("lblTotalRepasse", this);
    caption(QStringLiteral("Total a Receber:"), lblTotalReceber, 0, 0);
    caption(QStringLiteral("Total Recebido:"), lblTotalRecebido, 0, 2);
    caption(QStringLiteral("Total Repasse:"), lblTotalRepasse, 0, 4);
    lblCliente = valueLabel("lblCliente", this);
    lblCliente->setText(kits->text(QStringLiteral("cliente")));
    lblValorRepasse = valueLabel("lblValorRepasse", this);
    caption(QStringLiteral("Cliente.:"), lblCliente, 1, 0, 3);
    caption(QStringLiteral("Valor R$:"), lblValorRepasse, 1, 4);

    // Item values M, B and D become payment.kind; index 0 ("Em mãos") is the starting choice.
    rgTipo = new DbRadioGroup(QStringLiteral("Tipo"),
                              {{QStringLiteral("Em mãos"), QStringLiteral("M")},
                               {QStringLiteral("Boleto"), QStringLiteral("B")},
                               {QStringLiteral("Depósito"), QStringLiteral("D")}},
                              3, this);
    rgTipo->setObjectName(QStringLiteral("rgTipo"));
    rgTipo->setItemIndex(0);
    grid->addWidget(rgTipo, 2, 0, 1, 6);

    edtValor = new QLineEdit(this);
    edtValor->setObjectName(QStringLiteral("edtValor"));
    edtValor->setAlignment(Qt::AlignRight);
    edtData = new DbDateEdit(this);
    edtData->setObjectName(QStringLiteral("edtData"));
    edtData->setText(formatDate(QDate::currentDate()));
    caption(QStringLiteral("Valor:"), edtValor, 3, 0);
    caption(QStringLiteral("Data:"), edtData, 3, 2);
    edtDocumento = new QLineEdit(this);
    edtDocumento->setObjectName(QStringLiteral("edtDocumento"));
    caption(QStringLiteral("Nº do documento:"), edtDocumento, 3, 4);
    edtObs = new QLineEdit(this);
    edtObs->setObjectName(QStringLiteral("edtObs"));
    edtObs->setMaxLength(150);
    setUpperCase(edtObs);
    caption(QStringLiteral("Observação"), edtObs, 4, 0, 5);

    chkCheque = new QCheckBox(QStringLiteral("Cheque"), this);
    chkCheque->setObjectName(QStringLiteral("chkCheque"));
    grid->addWidget(chkCheque, 5, 0);
    edtNumCheque = new QLineEdit(this);
    edtNumCheque->setObjectName(QStringLiteral("edtNumCheque"));
    edtNumCheque->setMaxLength(15);
    caption(QStringLiteral("Nº do Cheque:"), edtNumCheque, 6, 0);
    cbBanco = new DbLookupCombo(this);
    cbBanco->setObjectName(QStringLiteral("cbBanco"));
    cbBanco->setList(qryBancos, QStringLiteral("codbanco"), QStringLiteral("banco"));
    cbBanco->setMinimumWidth(200);
    rereadOnClick(cbBanco, qryBancos);
    caption(QStringLiteral("Banco:"), cbBanco, 6, 2, 3);
    edtTitular = new QLineEdit(this);
    edtTitular->setObjectName(QStringLiteral("edtTitular"));
    setUpperCase(edtTitular);
    caption(QStringLiteral("Titular:"), edtTitular, 7, 0, 3);
    edtVencimento = new DbDateEdit(this);
    edtVencimento->setObjectName(QStringLiteral("edtVencimento"));
    caption(QStringLiteral("Vencimento:"), edtVencimento, 7, 4);
    // Connected before the first call so the four cheque fields follow the box from here on; the
    // call with false starts them disabled to match the unchecked box.
    connect(chkCheque, &QCheckBox::toggled, this, &TfrmRecebeValor::chequeMarcado);
    chequeMarcado(false);

    btnInserir = new QPushButton(QStringLiteral("Inserir"), this);
    btnInserir->setObjectName(QStringLiteral("btnInserir"));
    connect(btnInserir, &QPushButton::clicked, this, &TfrmRecebeValor::btnInserirClick);
    grid->addWidget(btnInserir, 8, 5);

    grdPagamentos = new DataGrid(this);
    grdPagamentos->setObjectName(QStringLiteral("grdPagamentos"));
    grdPagamentos->setAccessibleName(QStringLiteral("Pagamentos do kit"));
    grdPagamentos->setDataset(qryPagamentos);
    grdPagamentos->setColumns(kColumns);
    auto* excluir = new QAction(QStringLiteral("Excluir Lançamento"), grdPagamentos);
    excluir->setObjectName(QStringLiteral("actExcluirLancamento"));
    connect(excluir, &QAction::triggered, this, &TfrmRecebeValor::excluirLancamento);
    grdPagamentos->addAction(excluir);
    grdPagamentos->setContextMenuPolicy(Qt::ActionsContextMenu);

    // A plain window: no button is pressed by Enter.
    for (QPushButton* b : findChildren<QPushButton*>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(grdPagamentos, 1);
    resize(860, 560);

    // Totals and payment list are read before the dialog is shown.
    atualiza();
    // Prefilled with what the kit still owes, written as it is typed: decimal comma, no grouping.
    edtValor->setText(formatFloat(QStringLiteral("0.00"), kits->value(QStringLiteral("vlrepasse")).toDouble()));
}

// The four cheque fields are enabled or disabled together. Turning them off keeps what was typed
// in them; turning them on resets the due date and loads the banks.
void TfrmRecebeValor::chequeMarcado(bool on)
{
    for (QWidget* w : {static_cast<QWidget*>(edtNumCheque), static_cast<QWidget*>(cbBanco),
                       static_cast<QWidget*>(edtTitular), static_cast<QWidget*>(edtVencimento)})
        w->setEnabled(on);
    if (!on)
        return;
    // Each time the box is checked, the due date is overwritten with today's date.
    edtVencimento->setText(formatDate(QDate::currentDate()));
    // The banks are offered at once, not only after a click on the list.
    qryBancos->isActive() ? qryBancos->refresh() : qryBancos->open();
}

// Two throwaway queries: the sum of this kit's active receivables (what was received) and
// clientekit.vlrepasse (what is still owed). "Total a Receber" is their sum. For example, received
// 300 and owed 200 show 500, 300, 200 and 200. A sum over no rows reads as 0.
void TfrmRecebeValor::atualiza()
{
    Dataset totals;
    totals.setSql(" select sum(vlliq) as valor from contasreceber where  ativo = 'S' and codlote=" + code(kit_.codlote)
                  + " and codclientekit = " + code(kit_.codclientekit));
    Dataset balance;
    balance.setSql("select vlrepasse from clientekit where codclientekit = " + code(kit_.codclientekit));
    const QList<QLabel*> labels{lblTotalReceber, lblTotalRecebido, lblTotalRepasse, lblValorRepasse};
    if (!totals.open() || !balance.open()) {
        // The error box told why: no figure is shown rather than a wrong one.
        for (QLabel* l : labels)
            l->clear();
    } else {
        const double received = totals.value(QStringLiteral("valor")).toDouble();
        const double owed = balance.value(QStringLiteral("vlrepasse")).toDouble();
        const QString money = QStringLiteral("##,##0.00");
        lblTotalReceber->setText(formatFloat(money, owed + received));  // before any payment
        lblTotalRecebido->setText(formatFloat(money, received));
        lblTotalRepasse->setText(formatFloat(money, owed));              // still owed
        lblValorRepasse->setText(formatFloat(money, owed));
    }
    // The list is opened the first time and refreshed after that.
    qryPagamentos->isActive() ? qryPagamentos->refresh() : qryPagamentos->open();
}

// Checks run in order: rights, amount, date, then the cheque fields. Each failure shows its own
// message and returns before anything is written. The amount travels as the checked text, not as a
// double.
void TfrmRecebeValor::btnInserirClick()
{
    if (!Rights::check(Rights::ReceberPagamento))
        return;
    const std::optional<QString> amount = typedAmount(edtValor->text());
    if (!amount)
        return;
    const std::optional<QDate> date = typedDate(edtData);
    if (!date)
        return;

    KitPayments::Payment payment;
    payment.amount = *amount;
    payment.date = *date;
    payment.kind = rgTipo->itemValue().toString();
    payment.observation = edtObs->text();
    payment.cheque = chkCheque->isChecked();
    if (payment.cheque) {
        // No key means no bank was chosen in the list.
        if (cbBanco->selectedKey().isNull()) {
            Messages::warning(QStringLiteral("Informe o banco do cheque."));
            return;
        }
        // The trimmed number must be digits only: "001234" passes, while "12 34" and "12-3" are
        // refused.
        static const QRegularExpression digits(QStringLiteral("^\\d+$"));
        if (!digits.match(edtNumCheque->text().trimmed()).hasMatch()) {
            Messages::warning(QStringLiteral("Informe o número do cheque, somente com números."));
            return;
        }
        const std::optional<QDate> due = typedDate(edtVencimento);
        if (!due)
            return;
        payment.chequeNumber = edtNumCheque->text().trimmed();
        // The cheque records the bank's numbanco, read from the qryBancos row at the combo's
        // current index, not the codbanco key checked above.
        payment.bankNumber = qryBancos->valueAt(cbBanco->currentIndex(), qryBancos->fieldIndex(QStringLiteral("numbanco"))).toString();
        payment.due = *due;
    }

    // Zero and AboveBalance show why and return without reading anything again, and so does
    // Failed. KitMissing warns of the conflict, then falls through to the reread like Written and
    // Unknown, so the screen shows what the database now holds.
    switch (KitPayments::receive(kit_, payment)) {
    case KitPayments::Outcome::Zero: Messages::plain(QStringLiteral("O valor está zerado!")); return;
    case KitPayments::Outcome::AboveBalance: Messages::plain(QStringLiteral("O valor é maior que o valor de repasse!")); return;
    case KitPayments::Outcome::KitMissing: Messages::warning(Dataset::conflictMessage()); break;
    case KitPayments::Outcome::Failed: return;
    case KitPayments::Outcome::Unknown: break;  // told already; the payments as they are now
    case KitPayments::Outcome::Written: break;
    }
    atualiza();
    // kits_ is null once the kit list is gone; otherwise it is refreshed and then located again by
    // codclientekit so its current row stays on the paid kit.
    if (kits_) {
        kits_->refresh();
        kits_->locate(QStringLiteral("codclientekit"), kit_.codclientekit);
    }
}

// Does nothing without an open list or a current row (recNo below 0). When cancel returns false,
// nothing is read again.
void TfrmRecebeValor::excluirLancamento()
{
    if (!qryPagamentos->isActive() || qryPagamentos->recNo() < 0)
        return;
    if (!Rights::check(Rights::CancelarPagamento))
        return;
    if (!KitPayments::cancel(qryPagamentos->value(QStringLiteral("codrec"))))
        return;
    atualiza();
    if (kits_) {
        kits_->refresh();
        kits_->locate(QStringLiteral("codclientekit"), kit_.codclientekit);
    }
}
