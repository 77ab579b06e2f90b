/*
 * Searches customers by part of the name or of the internal code, optionally narrowed to one
 * state, and links the pad carried in PadToLink to the row the user picks. The query lambda
 * rebuilds the SQL on every search from the typed text and the state combo. The pick lambda checks
 * the user's right, asks PadLinks to link the pad to the chosen codcli and routes the outcome to a
 * message or to the pad's callbacks. F1 or the button opens customer registration over this
 * dialog.
 */
#include "settlement/TfrmProcuraCliente.h"

#include "db/Dataset.h"
#include "db/SqlHelpers.h"
#include "settlement/PadLinks.h"
#include "settlement/TfrmCadastraCliente.h"
#include "ui/Messages.h"
#include "ui/RightsCheck.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace {

const QStringList kEstados = {"TODOS", "AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO", "MA", "MG", "MS", "MT",
    "PA", "PB", "PE", "PI", "PR", "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};

}  // namespace

TfrmProcuraCliente::TfrmProcuraCliente(const PadToLink& pad, QWidget* parent)
    : SearchDialog(parent)
    , pad_(pad)
{
    setObjectName(QStringLiteral("frmProcuraCliente"));
    setWindowTitle(QStringLiteral("Procura Cliente"));

    auto* caption = new QLabel(QStringLiteral("Digite o Cliente Desejado:"), Panel1);
    caption->setBuddy(Edit1);
    barLayout()->insertWidget(0, caption);
    cbUF = new QComboBox(Panel1);
    cbUF->setObjectName(QStringLiteral("cbUF"));
    cbUF->addItems(kEstados);
    auto* ufCaption = new QLabel(QStringLiteral("UF"), Panel1);
    ufCaption->setBuddy(cbUF);
    barLayout()->insertWidget(2, ufCaption);
    barLayout()->insertWidget(3, cbUF);
    btnNovo = new QPushButton(QStringLiteral("Cadastrar Cliente [F1]"), Panel1);
    btnNovo->setObjectName(QStringLiteral("btnNovo"));
    // Placed at the exit button's current index, so the new button sits just left of it.
    barLayout()->insertWidget(barLayout()->indexOf(btnSair), btnNovo);
    functionKeys().map(Qt::Key_F1, btnNovo);

    setColumns({
        {QStringLiteral("CÓD.INTERNO"), QStringLiteral("codintcli"), {}, 80},
        {QStringLiteral("CÓDIGO"), QStringLiteral("codcli"), {}, 60},
        {QStringLiteral("UF"), QStringLiteral("uf"), {}, 30},
        {QStringLiteral("CLIENTE"), QStringLiteral("cliente"), {}, 240},
        {QStringLiteral("CPF"), QStringLiteral("cpf"), {}, 110},
        {QStringLiteral("ENDEREÇO"), QStringLiteral("endereco"), {}, 200},
        {QStringLiteral("BAIRRO"), QStringLiteral("bairro"), {}, 120},
        {QStringLiteral("CIDADE"), QStringLiteral("cidade"), {}, 120},
        {QStringLiteral("CEP"), QStringLiteral("cep"), {}, 80},
    });
    // For example, typing ANA with MG chosen gives a search on cliente or codintcli like the
    // escaped pattern, plus a condition on cadcliente.uf equal to the quoted MG, sorted by
    // cliente.
    setQuery([this](const QString& typed) {
        const QString contem = sqlLike(typed);
        QString estado;
        if (cbUF->currentIndex() > 0)
            estado = " and cadcliente.uf=" + sqlText(cbUF->currentText());
        return QStringList {" select * from cadcliente  where (cliente like " + contem + " or codintcli like " + contem
            + ")" + estado + " order by cliente"};
    });
    // The right is checked on every pick; without it nothing is linked and neither callback runs.
    setPick([this](const Dataset& row) {
        if (!Rights::check(Rights::VincularCliente))
            return;
        QString message;
        // The customer the list showed is passed along with the picked codcli and the seller, and
        // the last member is left default.
        switch (PadLinks::link({pad_.codbloco, pad_.seen, row.text(QStringLiteral("codcli")), pad_.codfunc, {}}, &message)) {
        case PadLinks::Outcome::Done:
            if (pad_.linked)
                pad_.linked();
            break;
        // The customer's debt is only reported: the pad's callbacks are not called.
        case PadLinks::Outcome::Owes: Messages::information(message, QStringLiteral("Atenção")); break;
        case PadLinks::Outcome::Changed:
            // After the warning the list is told to re-read the pad, so it stops showing the stale
            // one.
            Messages::warning(message);
            if (pad_.changed)
                pad_.changed();
            break;
        // A failed link triggers no callback and no message from this dialog.
        case PadLinks::Outcome::Failed: break;
        }
    });

    // Choosing a state reruns the search at once with the text already typed.
    connect(cbUF, &QComboBox::activated, this, [this] { search(); });
    connect(btnNovo, &QPushButton::clicked, this, &TfrmProcuraCliente::cadastrar);
    setInitialSearch({}, true);
    resize(900, 460);
}

void TfrmProcuraCliente::cadastrar()
{
    // The registration form is given this search dialog and the dialog's own parent widget.
    QPointer<TfrmCadastraCliente> cadastro = new TfrmCadastraCliente(this, parentWidget());
    cadastro->exec();
}
