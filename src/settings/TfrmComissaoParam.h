#pragma once

#include "ui/ButtonStates.h"
#include "ui/RecordForm.h"

class Dataset;
class DataGrid;
class DbEdit;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;

// "Comissão Parâmetrizado": the commission bands. The list ("Listagem") shows every band and
// filters it by description as the user types; the band picked from it is edited on "Detalhes"
// between "Novo"/"Editar" and "Salvar"/"Cancelar"/"Excluir", the buttons set by each command.
class TfrmComissaoParam : public TfrmModelo {
    Q_OBJECT
public:
    explicit TfrmComissaoParam(QWidget* parent = nullptr);

private:
    void mostraFaixa(const QVariant& codcomissao);
    void modoEdicao(bool editando);

    void edtBuscaChange(const QString& text);
    void DBGrid1DblClick();
    void btnNovoClick();
    void btnAlterarClick();
    void btnSalvarClick();
    void btnCancelarClick();
    void btnExcluirClick();
    void btnImprimirClick();

    Dataset* qryCad;    // the band on "Detalhes"
    Dataset* qryLista;  // every band
    RecordButtons botoes;
    QPushButton* btnImprimir;
    QTabWidget* pgcComissao;
    QWidget* tsDetalhes;
    QWidget* tsListagem;
    QLineEdit* edtBusca;
    DataGrid* DBGrid1;
    DbEdit* edtDescricao;
};
