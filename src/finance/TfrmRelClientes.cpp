#include "finance/TfrmRelClientes.h"

#include "db/Dataset.h"
#include "db/Format.h"
#include "db/Session.h"
#include "db/SqlHelpers.h"
#include "finance/RelClientesBlock.h"
#include "report/BodyLines.h"
#include "report/Preview.h"
#include "ui/DataGrid.h"
#include "ui/DbWidgets.h"
#include "ui/FormUtils.h"
#include "ui/PrintValues.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QList<GridColumn> kColumns = {
    {"Cód. Cliente", "codcli", {}, 80}, {"Cliente", "cliente", {}, 260},    {"CPF", "cpf", {}, 110},
    {"RG", "rg", {}, 100},              {"VL.KIT", "vlkit", {}, 90},         {"VL.REPASSE", "vlrepasse", {}, 90},
    {"VL.VENDIDO", "vlvendido", {}, 90}, {"VL.FALTA", "vlfalta", {}, 90},
};

// The column each "Filtrar por:" choice searches.
const char* kColunaFiltro[] = {" cadcliente.cliente ", " cadcliente.cpf ", " cadcliente.rg "};

}  // namespace

TextDocument relacaoClientes(const Dataset& rows, const QString& login, const QDateTime& impressoEm)
{
    TextPageSetup setup;
    setup.title = QStringLiteral("Relação de Clientes");
    setup.lines = 89;
    setup.columns = 96;
    setup.cpi = 17;
    setup.removeAccents = true;
    TextDocument doc(setup);
    const QString quando = formatDate(impressoEm.date()) + " " + impressoEm.time().toString(QStringLiteral("hh:mm:ss"));
    doc.setPageHeading([quando, login](TextDocument& d, int page) {
        const TextStyle pequeno{20, false};
        d.printCentred(1, 48, QStringLiteral("Relação de Clientes"), TextStyle{12, true});
        d.printRight(1, 96, "PÁGINA: " + QString::number(page) + " de &page&", pequeno);
        d.printRight(2, 96, "IMPRESSO EM: " + quando, pequeno);
        d.printRight(3, 96, "IMPRESSO POR: " + login, pequeno);
        const TextStyle negrito{17, true};
        d.print(4, 1, QStringLiteral("CÓDIGO"), negrito);
        d.print(4, 10, QStringLiteral("CLIENTE"), negrito);
        d.print(4, 70, QStringLiteral("CPF"), negrito);
        d.print(5, 1, SeparadorTraco96);
    });

    // A new page when the line reaches 90: the body's last line is 89.
    BodyLines body(doc, 6, 89);
    for (int row = 0; row < rows.recordCount(); ++row) {
        auto campo = [&](const char* nome) { return rows.valueAt(row, rows.fieldIndex(QString::fromLatin1(nome))); };
        imprimeBlocoCliente(body, {campo("codcli").toString(), campo("cliente").toString(), campo("cpf").toString(),
                                   campo("vlkit").toDouble(), campo("vlvendido").toDouble(),
                                   campo("vlrepasse").toDouble(), campo("vlfalta").toDouble()});
    }
    doc.finish();
    return doc;
}

TfrmRelClientes::TfrmRelClientes(QWidget* parent)
    : TfrmModelo(parent)
{
    setObjectName(QStringLiteral("frmRelClientes"));
    setWindowTitle(QStringLiteral("Relação de Clientes"));
    Panel1->setFixedHeight(64);

    btnImprimir = new QPushButton(QStringLiteral("Imprimir [F1]"), Panel1);
    btnImprimir->setObjectName(QStringLiteral("btnImprimir"));
    btnImprimir->setAutoDefault(false);
    barLayout()->addWidget(btnImprimir);

    auto* pesquisa = new QVBoxLayout;
    auto* lblPesquisa = new QLabel(QStringLiteral("Pesquisa:"), Panel1);
    edtPesquisa = new QLineEdit(Panel1);
    edtPesquisa->setObjectName(QStringLiteral("edtPesquisa"));
    edtPesquisa->setMinimumWidth(260);
    setUpperCase(edtPesquisa);
    lblPesquisa->setBuddy(edtPesquisa);
    pesquisa->addWidget(lblPesquisa);
    pesquisa->addWidget(edtPesquisa);
    barLayout()->addLayout(pesquisa);

    rgFiltro = new DbRadioGroup(QStringLiteral("Filtrar por:"),
                                {{QStringLiteral("Nome"), 0}, {QStringLiteral("CPF"), 1}, {QStringLiteral("RG"), 2}}, 3,
                                Panel1);
    rgFiltro->setObjectName(QStringLiteral("rgFiltro"));
    rgFiltro->setItemIndex(0);
    barLayout()->addWidget(rgFiltro);
    barLayout()->addStretch(1);

    btnFechar = addCloseButton(QStringLiteral("Fecha&r [ESC]"), QStringLiteral("btnFechar"));
    connect(btnImprimir, &QPushButton::clicked, this, &TfrmRelClientes::btnImprimirClick);
    functionKeys().map(Qt::Key_F1, btnImprimir);

    qryLista = new Dataset(this);
    qryLista->setObjectName(QStringLiteral("qryLista"));
    grdLista = new DataGrid(Panel2);
    grdLista->setObjectName(QStringLiteral("grdLista"));
    grdLista->setAccessibleName(QStringLiteral("Clientes"));
    grdLista->setDataset(qryLista);
    grdLista->setColumns(kColumns);
    auto* layout = new QVBoxLayout(Panel2);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(grdLista);

    // Only a change of the text reloads; the filter choice waits for it.
    connect(edtPesquisa, &QLineEdit::textChanged, this, &TfrmRelClientes::carregaLista);
    carregaLista();
    resize(1000, 520);
}

// The customers who have kits, each with the sums of their kits. The sums are read per customer
// beside its row instead of grouping every kit of the database: the list then walks the name index
// and is read by window (its first rows at once, where the grouped form took seconds to give any).
void TfrmRelClientes::carregaLista()
{
    const int filtro = qBound(0, rgFiltro->itemIndex(), 2);
    const auto soma = [](const char* coluna) {
        return QStringLiteral(" (select sum(clientekit.%1) from clientekit where clientekit.codcli = cadcliente.codcli) as %1")
            .arg(QLatin1String(coluna));
    };
    qryLista->setSql(QStringList{
        "select cadcliente.codcli, cadcliente.cliente,",
        " cadcliente.cpf, cadcliente.rg,",
        soma("vlkit") + ",",
        soma("vlrepasse") + ",",
        soma("vlvendido") + ",",
        soma("vlfalta") + ",",
        soma("vlkit"),
        " from cadcliente",
        " where " + QString::fromLatin1(kColunaFiltro[filtro]) + " like " + sqlLike(edtPesquisa->text()),
        // After the search, which is cheaper: the server tests in the order written. The first
        // kit found is enough; an EXISTS would be read whole into a temporary table first.
        " and (select 1 from clientekit where clientekit.codcli = cadcliente.codcli limit 1) is not null",
        " order by cadcliente.cliente",
    });
    qryLista->search();
    FormataCamposValor(this);
}

void TfrmRelClientes::btnImprimirClick()
{
    if (!qryLista->isActive())
        return;
    grdLista->setUpdatesEnabled(false);
    const TextDocument doc = relacaoClientes(*qryLista, Session::LoginUsuarioLogado, QDateTime::currentDateTime());
    Preview::show(doc);
    grdLista->setUpdatesEnabled(true);
    qryLista->first();
}
