/*
 * Shows the company rows as a branch list on the form base's two panels: the grid reads the
 * cadempresa query, and a double-clicked row's code becomes the session's current branch before
 * the window closes.
 */
#include "app/TfrmFiliais.h"

#include "db/Dataset.h"
#include "db/Session.h"
#include "ui/DataGrid.h"

#include <QPushButton>
#include <QVBoxLayout>

TfrmFiliais::TfrmFiliais(QWidget* parent)
    : TfrmModelo(parent)
{
    setObjectName("frmFiliais");
    setWindowTitle(QStringLiteral("Relação de Filiais"));

    btnSair = new QPushButton(QStringLiteral("Sair [ESC]"), Panel1);
    btnSair->setObjectName("btnSair");
    btnSair->setToolTip(QStringLiteral("SAIR [ESC]"));
    barLayout()->addStretch(1);
    barLayout()->addWidget(btnSair);
    connect(btnSair, &QPushButton::clicked, this, &QWidget::close);
    // Esc goes through the same button, so key and click both just close with the branch
    // unchanged.
    functionKeys().map(Qt::Key_Escape, btnSair);

    qryFiliais = new Dataset(this);
    qryFiliais->setObjectName("qryFiliais");
    qryFiliais->setSql(QStringLiteral("select * from cadempresa"));

    grdFiliais = new DataGrid(Panel2);
    grdFiliais->setObjectName("grdFiliais");
    grdFiliais->setAccessibleName(QStringLiteral("Filiais"));
    grdFiliais->setColumns({
        {QStringLiteral("CÓDIGO"), "codempresa", {}, 70},
        {"CNPJ", "cnpj", {}, 150},
        {"FANTASIA", "fantasia", {}, 300},
    });
    grdFiliais->setDataset(qryFiliais);
    auto* content = new QVBoxLayout(Panel2);
    content->setContentsMargins(4, 4, 4, 4);
    content->addWidget(grdFiliais);
    connect(grdFiliais, &DataGrid::rowDoubleClicked, this, &TfrmFiliais::grdFiliaisDblClick);

    // The query opens in the constructor, so the rows are loaded once the window exists.
    qryFiliais->open();
    resize(580, 360);
}

void TfrmFiliais::grdFiliaisDblClick(int row)
{
    // Moving first makes value() read the clicked row rather than the current one.
    qryFiliais->moveTo(row);
    Session::CodFilialAtual = qryFiliais->value("codempresa").toString();
    close();
}
