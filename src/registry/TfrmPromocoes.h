#pragma once

#include "ui/ButtonStates.h"
#include "ui/RecordForm.h"

#include <QDateTime>
#include <functional>

class DataGrid;
class Dataset;
class DbDateEdit;
class DbRadioGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

// "Promoções": dated campaigns with a description, an observation, a Bible verse and two
// pictures (front and background) kept as bitmap files in the picture folder (cadparametos.fotos).
// "Listagem" finds the promotions whose start or end date lies in a period; "Detalhes" edits one.
// Each command sets the buttons itself; F1 to F5 and Esc act only while their button is enabled.
class TfrmPromocoes : public TfrmModelo {
    Q_OBJECT
public:
    using Relogio = std::function<QDateTime()>;

    // The clock dates the search period at opening and names the picture files; the system's
    // unless given.
    explicit TfrmPromocoes(QWidget* parent = nullptr, Relogio relogio = {});

    // The list for the text, the period and the "Filtrar por data de:" choice as they are now.
    void pesquisar();

private:
    void buildDetalhes(QWidget* page);
    void buildListagem(QWidget* page);

    void editando(bool on);
    void mostraImagens();
    // Copies or converts the picture the user picks into the picture folder and points the
    // promotion's column at it.
    void escolheImagem(const QString& campo);

    void listaEscolhida();
    void btnNovoClick();
    void btnAlterarClick();
    void btnSalvarClick();
    void btnCancelarClick();
    void btnExcluirClick();

    Relogio relogio;
    Dataset* tblPromocoes;  // the whole table, positioned on the promotion shown
    Dataset* qryPromocoes;  // the list

    QTabWidget* pgcPromocoes;
    QWidget* tsDetalhes;
    QWidget* tsListagem;
    RecordButtons botoes;
    QLabel* imgFrente;
    QLabel* imgFundo;
    QPushButton* btnImagemFrente;
    QPushButton* btnImagemFundo;

    QLineEdit* edtPesquisa;
    DbDateEdit* edtDataInicial;
    DbDateEdit* edtDataFinal;
    DbRadioGroup* rgFiltrarData;
    DataGrid* grdPromocoes;
};
