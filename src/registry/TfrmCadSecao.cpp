/*
 * Lists and edits the sections of the current branch through one dataset, tblSecao, which feeds
 * both the field rows above and the grid below. The bar from addRecordButtons calls tblSecao's
 * append, edit, cancel and remove directly. Only saving goes through btnSalvarClick, which sets
 * the branch code before posting. ButtonStateBinding ties the buttons, the grid and the two edits
 * to the dataset's state, so no handler switches them itself.
 */
#include "registry/TfrmCadSecao.h"

#include "db/Dataset.h"
#include "db/Session.h"
#include "db/Text.h"
#include "ui/DataGrid.h"
#include "ui/DbWidgets.h"
#include "ui/RegistryLook.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QVBoxLayout>

TfrmCadSecao::TfrmCadSecao(QWidget* parent)
    : TfrmModelo(parent)
{
    setObjectName(QStringLiteral("frmCadSecao"));
    setWindowTitle(QStringLiteral("Cadastro de Seção"));

    tblSecao = new Dataset(this);
    tblSecao->setObjectName(QStringLiteral("tblSecao"));
    // The filter uses the same SomenteNumeros(Session::CodFilialAtual) that btnSalvarClick writes
    // into codfilial, so a saved section shows up in this list.
    tblSecao->setSql("SELECT * FROM cadsecao where codfilial = " + SomenteNumeros(Session::CodFilialAtual) + " ORDER BY SECAO");
    // Rows are written to cadsecao and identified by codsecao.
    tblSecao->setUpdateTarget(QStringLiteral("cadsecao"), QStringLiteral("codsecao"));

    botoes = addRecordButtons(Panel1, barLayout());

    auto* campos = new QGridLayout;
    campos->setVerticalSpacing(2);
    // buildPage returns its controls keyed by field name, and the two lookups below use exactly
    // "secao" and "OrdemTabela". A name that doesn't match gives a null pointer from value().
    const auto controles = buildPage(campos, tblSecao,
                                     {{"CÓDIGO", "codsecao", PageField::Display, {}, {}, 70, 0, 0},
                                      {"DESCRIÇÃO", "secao", PageField::Edit, kUpper, {}, 0, 0, 1},
                                      {"ORDEM", "OrdemTabela", PageField::Edit, {}, {}, 70, 0, 2}});
    edtSecao = static_cast<DbEdit*>(controles.value("secao"));
    edtOrdem = static_cast<DbEdit*>(controles.value("OrdemTabela"));
    campos->setColumnStretch(1, 1);

    DBGrid1 = new DataGrid;
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setAccessibleName(QStringLiteral("Seções"));
    DBGrid1->setDataset(tblSecao);
    DBGrid1->setColumns({
        {"CÓDIGO", "codsecao", {}, 70},
        {"SEÇÃO", "secao", {}, 320},
        {"ORDEM", "OrdemTabela", {}, 70},
    });

    auto* content = new QVBoxLayout(Panel2);
    content->addLayout(campos);
    content->addWidget(DBGrid1, 1);

    // Focus goes to the description only when append succeeds.
    connect(botoes.novo, &QAbstractButton::clicked, this, [this] {
        if (tblSecao->append())
            edtSecao->setFocus();
    });
    connect(botoes.editar, &QAbstractButton::clicked, this, [this] {
        if (tblSecao->edit())
            edtSecao->setFocus();
    });
    connect(botoes.salvar, &QAbstractButton::clicked, this, &TfrmCadSecao::btnSalvarClick);
    connect(botoes.cancelar, &QAbstractButton::clicked, tblSecao, &Dataset::cancel);
    // At once, without asking: products of the section keep its code.
    connect(botoes.excluir, &QAbstractButton::clicked, tblSecao, &Dataset::remove);
    connect(botoes.sair, &QAbstractButton::clicked, this, &QWidget::close);

    // From here on, the enabling of the buttons, the grid and the two edits follows tblSecao's
    // state.
    new ButtonStateBinding(tblSecao, botoes, DBGrid1, {edtSecao, edtOrdem});
    functionKeys().setGate(FunctionKeys::Gate::WhileEnabled).map(Qt::Key_Escape, botoes.sair);

    // The dataset is opened only after the grid and the page controls are bound to it.
    tblSecao->open();
    resize(560, 460);
}

void TfrmCadSecao::btnSalvarClick()
{
    // Set just before each post, so new and edited rows alike carry the current branch. toInt
    // gives 0 when the text isn't a number.
    tblSecao->setValue(QStringLiteral("codfilial"), SomenteNumeros(Session::CodFilialAtual).toInt());
    tblSecao->post();
}
