/*
 * Adds one loose pad of a chosen kit to the trip in codlote_. "Novo" loads every kit into the
 * combo and locks "Sair". "Salvar" requires a choice and calls PadWrites::addLoosePad, and on
 * success marks lancou_ and returns to the idle state. lancaAvulso runs the form modally and
 * reports whether any pad was written.
 */
#include "trips/TfrmLancBlocoAvulso.h"

#include "db/Dataset.h"
#include "trips/PadWrites.h"
#include "ui/DbWidgets.h"
#include "ui/Messages.h"
#include "ui/RecordPage.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

TfrmLancBlocoAvulso::TfrmLancBlocoAvulso(int codlote, QWidget* parent)
    : TfrmModelo(parent)
    , codlote_(codlote)
{
    setObjectName(QStringLiteral("frmLancBlocoAvulso"));
    setWindowTitle(QStringLiteral("Lançamento Avulso de Bloco"));

    const QList<QPushButton*> barra = addBarButtons(Panel1, barLayout(),
        {{"btnNovo", "Novo"}, {"btnSalvar", "Salvar"}, {"btnCancelar", "Cancelar"}, {nullptr, nullptr},
            {"btnSair", "Sair [ESC]"}});
    btnNovo = barra[0];
    btnSalvar = barra[1];
    btnCancelar = barra[2];
    btnSair = barra[3];
    functionKeys().map(Qt::Key_Escape, btnSair);

    qryKits = new Dataset(this);
    qryKits->setObjectName(QStringLiteral("qryKits"));
    cbKit = new DbLookupCombo;
    cbKit->setObjectName(QStringLiteral("cbKit"));
    cbKit->setMinimumWidth(360);
    // The combo shows each kit's description and returns its codkit as the selected key.
    cbKit->setList(qryKits, QStringLiteral("codkit"), QStringLiteral("descricao"));
    auto* grid = new QGridLayout(Panel2);
    placeWithCaption(grid, QStringLiteral("Localizar Kit"), cbKit, 0, 0);

    connect(btnNovo, &QPushButton::clicked, this, &TfrmLancBlocoAvulso::btnNovoClick);
    connect(btnSalvar, &QPushButton::clicked, this, &TfrmLancBlocoAvulso::btnSalvarClick);
    connect(btnCancelar, &QPushButton::clicked, this, &TfrmLancBlocoAvulso::btnCancelarClick);
    connect(btnSair, &QPushButton::clicked, this, &QWidget::close);
    estadoInicial();
    resize(480, 140);
}

void TfrmLancBlocoAvulso::estadoInicial()
{
    qryKits->close();
    // Idle state: the kit list is closed, nothing is selected, and only "Novo" and "Sair" respond.
    cbKit->selectKey({});
    cbKit->setEnabled(false);
    btnNovo->setEnabled(true);
    btnSair->setEnabled(true);
    btnSalvar->setEnabled(false);
    btnCancelar->setEnabled(false);
}

void TfrmLancBlocoAvulso::btnNovoClick()
{
    qryKits->close();
    qryKits->setSql(QStringList{QStringLiteral("select * from cadkit"), QStringLiteral("order by codkit")});
    if (!qryKits->open())
        return;
    cbKit->selectKey({});
    cbKit->setEnabled(true);
    btnSalvar->setEnabled(true);
    btnCancelar->setEnabled(true);
    btnNovo->setEnabled(false);
    // "Sair" stays disabled while a kit is being chosen, so the choice must end in "Salvar" or
    // "Cancelar".
    btnSair->setEnabled(false);
    cbKit->setFocus();
}

void TfrmLancBlocoAvulso::btnSalvarClick()
{
    const QVariant kit = cbKit->selectedKey();
    if (kit.isNull()) {
        Messages::information(QStringLiteral("Escolha um kit"), QStringLiteral("Atenção"));
        return;
    }
    // On failure the form stays in the choosing state, so the user can retry or cancel.
    if (!PadWrites::addLoosePad(codlote_, kit.toInt()))
        return;
    // lancou_ is never reset, so one save in the session is enough for lancaAvulso to report true.
    lancou_ = true;
    estadoInicial();
}

void TfrmLancBlocoAvulso::btnCancelarClick() { estadoInicial(); }

bool TfrmLancBlocoAvulso::lancaAvulso(QWidget* opener, int codlote)
{
    // QPointer turns null if the form is destroyed during exec; lancou is read only while it still
    // exists, and deleting null does nothing.
    QPointer<TfrmLancBlocoAvulso> tela = new TfrmLancBlocoAvulso(codlote, opener);
    tela->exec();
    const bool lancou = tela && tela->lancou();
    delete tela.data();
    return lancou;
}
