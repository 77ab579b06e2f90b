#include "trips/TfrmVendedorViagem.h"

#include "db/Dataset.h"
#include "db/Text.h"
#include "ui/DataGrid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The server's code for a key that already holds the value: the seller is on the trip already.
bool isDuplicate(const QString& error) { return error.contains(QStringLiteral("Duplicate entry"), Qt::CaseInsensitive); }

}  // namespace

TfrmVendedorViagem::TfrmVendedorViagem(
    int codlote, int codchefe, std::function<void()> sellersChanged, QWidget* parent)
    : TfrmModelo(parent), codlote_(codlote), codchefe_(codchefe), sellersChanged_(std::move(sellersChanged))
{
    setObjectName(QStringLiteral("frmVendedorViagem"));
    setWindowTitle(QStringLiteral("Vendedores da Viagem"));

    auto* bar = barLayout();
    btnAdicionar = new QPushButton(QStringLiteral("Adicionar"), Panel1);
    btnAdicionar->setObjectName(QStringLiteral("btnAdicionar"));
    btnRetirar = new QPushButton(QStringLiteral("Retirar"), Panel1);
    btnRetirar->setObjectName(QStringLiteral("btnRetirar"));
    btnSair = new QPushButton(QStringLiteral("Sair [ESC]"), Panel1);
    btnSair->setObjectName(QStringLiteral("btnSair"));
    bar->addWidget(btnAdicionar);
    bar->addWidget(btnRetirar);
    bar->addStretch(1);
    bar->addWidget(btnSair);

    qryVendedoresViagem = new Dataset(this);
    qryVendedoresViagem->setObjectName(QStringLiteral("qryVendedoresViagem"));
    qryVendedoresViagem->setSql(QStringList {
        "select cadlotevendedor.codlotevendedor,cadlotevendedor.codlote,",
        "cadlotevendedor.codfunc, IFNULL(cadfunc.Apelido,cadfunc.nome)as nome from cadlotevendedor ",
        "inner join cadfunc on cadlotevendedor.codfunc = cadfunc.codfunc",
        "where codlote = :codlote",
    });
    qryDisponiveis = new Dataset(this);
    qryDisponiveis->setObjectName(QStringLiteral("qryDisponiveis"));
    // The chief as the trip screen holds him is left out too: he may not be written yet. A trip
    // just made by "Novo" has no chief written (NULL), and "not in" a list holding NULL matches
    // nothing: the trip's chief is compared only when there is one.
    qryDisponiveis->setSql(QStringList {
        "select codfunc, IFNULL(Apelido,nome)as nome from cadfunc",
        "where codfunc not in ",
        "(select cadlotevendedor.codfunc from cadlotevendedor where cadlotevendedor.codlote = :codlote)",
        "and cadfunc.ativo = 'S'",
        "and codfunc not in (select codfunc from cadlote where cadlote.codlote = :codlote and codfunc is not null)",
        "and codfunc <> :codchefe",
    });

    auto* content = new QHBoxLayout(Panel2);
    const auto addList = [&](const QString& caption, const char* name, Dataset* dataset) {
        auto* column = new QVBoxLayout;
        auto* label = new QLabel(caption);
        auto* grid = new DataGrid;
        grid->setObjectName(QString::fromLatin1(name));
        grid->setAccessibleName(caption);
        grid->setDataset(dataset);
        grid->setColumns({{QStringLiteral("VENDEDOR"), QStringLiteral("nome"), {}, 260}});
        label->setBuddy(grid);
        column->addWidget(label);
        column->addWidget(grid, 1);
        content->addLayout(column);
        return grid;
    };
    grdVendedoresViagem = addList(QStringLiteral("VENDEDORES DA VIAGEM"), "grdVendedoresViagem", qryVendedoresViagem);
    grdDisponiveis = addList(QStringLiteral("VENDEDORES DIPONÍVEIS"), "grdDisponiveis", qryDisponiveis);

    connect(btnAdicionar, &QPushButton::clicked, this, &TfrmVendedorViagem::btnAdicionarClick);
    connect(btnRetirar, &QPushButton::clicked, this, &TfrmVendedorViagem::btnRetirarClick);
    connect(btnSair, &QPushButton::clicked, this, &QWidget::close);
    functionKeys().map(Qt::Key_Escape, btnSair);
    connect(qryVendedoresViagem, &Dataset::afterScroll, this, [this] {
        if (sellersChanged_)
            sellersChanged_();
    });

    abrirListas();
    resize(620, 420);
}

void TfrmVendedorViagem::abrirListas()
{
    for (Dataset* list : {qryVendedoresViagem, qryDisponiveis}) {
        list->close();
        list->setParam(QStringLiteral(":codlote"), codlote_);
        list->setParam(QStringLiteral(":codchefe"), codchefe_);
        list->open();
    }
}

void TfrmVendedorViagem::btnAdicionarClick()
{
    if (!qryDisponiveis->isActive() || qryDisponiveis->recNo() < 0)
        return;
    qryEu->close();
    qryEu->setSql("insert into cadlotevendedor(codlote,codfunc)values(" + QString::number(codlote_) + ","
        + SomenteNumeros(qryDisponiveis->text(QStringLiteral("codfunc"))) + ")");
    // Another copy of the program may have put him on the trip meanwhile: the trip's key keeps one
    // row a seller, and the lists show him there once they are read again.
    qryEu->setReportErrors(false);
    const bool written = qryEu->execSql();
    qryEu->setReportErrors(true);
    if (!written && !isDuplicate(qryEu->lastError())) {
        Db::reportError(qryEu->lastError());
        return;
    }
    abrirListas();
}

void TfrmVendedorViagem::btnRetirarClick()
{
    if (!qryVendedoresViagem->isActive() || qryVendedoresViagem->recNo() < 0)
        return;
    qryEu->close();
    qryEu->setSql("delete from cadlotevendedor where codlotevendedor = "
        + SomenteNumeros(qryVendedoresViagem->text(QStringLiteral("codlotevendedor"))));
    if (!qryEu->execSql())
        return;
    abrirListas();
}
