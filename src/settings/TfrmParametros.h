#pragma once

#include "ui/RecordForm.h"

#include <QList>
#include <QString>

class Dataset;
class DbEdit;
class DbLookupCombo;
class QPushButton;
class QTabWidget;
class QWidget;

// "Parâmetros": the parameters of the first branch (cadparametos), the system-wide parameters
// (paramgerais) and the company row, edited in one go and written together by "Salvar". The
// screen opens in editing. Every account, bank, currency and group code is looked up as the user
// leaves its field, and its description is shown beside it.
class TfrmParametros : public TfrmModelo {
    Q_OBJECT
public:
    explicit TfrmParametros(QWidget* parent = nullptr);

private:
    struct CodeControl {
        DbEdit* edit;
        int kind;            // index of its kind of code: the lookup statement and the message
        Dataset* lookup;     // the row of the code typed, whose description is shown
        bool typed = false;  // changed by the user since it was last looked up
    };

    void abreRegistros();
    void modoEdicao(bool editando);
    void abreLookup(CodeControl& c, const QString& code);
    void mostraDescricoes();
    bool confereCodigo(CodeControl& c);

    void btnAlterarClick();
    void btnSalvarClick();
    void btnCancelarClick();
    void btnComissaoClick();
    void btnRestaurarPadraoClick();
    void abreContasGerenciais();

    Dataset* qryEmpresa;
    Dataset* tblParametros;
    Dataset* tblEmpresa;
    Dataset* tblParamGerais;
    QVariant filial_;  // the branch whose parameters are edited: the first company's
    QList<CodeControl> codigos_;
    DbLookupCombo* cbFilial;
    QPushButton* btnAlterar;
    QPushButton* btnSalvar;
    QPushButton* btnCancelar;
    QPushButton* btnComissao;
    QPushButton* btnSair;
    QTabWidget* pgcParametros;
    QList<QWidget*> paginas_;
};
