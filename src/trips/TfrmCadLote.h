#pragma once

#include "ui/ButtonStates.h"
#include "ui/RecordForm.h"

#include "trips/TripWrites.h"

#include <QHash>
#include <QList>
#include <QString>

class DataGrid;
class Dataset;
class DbDateEdit;
class DbEdit;
class DbRadioGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

// "Viagem": registers a trip (route, chief, vehicle, dates, odometer, note), its sellers and the
// collection cards it takes along; the "Listagem" tab finds trips not yet concluded.
//
// "Novo" writes the trip at once so that its code exists; "Cancelar" removes a trip so made.
// Other changes are held until "Salvar", which refuses a trip without sellers. Vehicles change
// their state ("Em Viajem", "Na Empresa") as soon as the trip takes or gives them up.
class TfrmCadLote : public TfrmModelo {
    Q_OBJECT
public:
    explicit TfrmCadLote(QWidget* parent = nullptr);

    // The trip loaded or made by "Novo" (empty when none): the one every command acts on.
    const QString& codigoViagem() const { return codigoViagem_; }

protected:
    bool screenKeyPress(QKeyEvent* event) override;

private:
    void buildDetalhes(QWidget* page);
    void buildListagem(QWidget* page);

    void pesquisar();
    void abrirViagem(const QString& codlote);
    void limparViagem();
    bool viagemCarregada() const;
    void abrirVendedores();
    void abrirFichas();
    void mostrarRota();
    void mostrarChefe();
    void mostrarVeiculo();
    void modoEdicao(bool editing);

    // Enter in the route, "SUPERVISOR" and plate boxes. searchOnMiss opens the search dialog when
    // nothing is found (not after a pick, which would open it again).
    void rotaEnter(bool searchOnMiss = true);
    void chefeEnter(bool searchOnMiss = true);
    void placaEnter(bool searchOnMiss = true);
    // The vehicle in qryVeiculo becomes the trip's; take: it is marked travelling here (the
    // vehicle search has done it already).
    void veiculoEscolhido(bool take);

    void btnNovoClick();
    void btnAlterarClick();
    void btnSalvarClick();
    void btnCancelarClick();
    // "Cancelar": false when the trip could not be given up (the user was told).
    bool cancelar();
    // Editing begins: the vehicles' states are noted, so that giving up the editing puts back
    // every vehicle it changed.
    void inicioEdicao(int own);
    QList<TripWrites::VehicleState> veiculosAlterados() const;
    void btnExcluirClick();
    void btnInserirVendedoresClick();
    void btnAdicionarFichaClick();
    void excluirLancamento();

    bool novaViagem_ = false;  // "S" after "Novo": "Cancelar" deletes the trip
    QString codigoViagem_;
    int veiculoDaViagem_ = 0;  // the vehicle the trip had when its editing began
    QHash<int, QString> situacaoInicial_;  // every vehicle's state when the editing began
    QList<int> veiculosTomados_;           // vehicles the trip took while being edited

    Dataset* tblCadlote;
    Dataset* qryLista;
    Dataset* qryVendedores;
    Dataset* qryFichas;
    Dataset* qryRota;
    Dataset* qryChefe;
    Dataset* qryVeiculo;

    RecordButtons botoes;
    QPushButton* btnNovo;
    QPushButton* btnAlterar;
    QPushButton* btnSalvar;
    QPushButton* btnCancelar;
    QPushButton* btnExcluir;
    QPushButton* btnSair;
    QTabWidget* PageControl1;
    QWidget* tabDetalhes;
    QWidget* tabListagem;

    QLineEdit* edtRota;
    QLabel* lblRota;
    QLineEdit* edtPlaca;
    QLabel* lblVeiculo;
    QLabel* lblDtDocumento;
    QLabel* lblDtSeguro;
    DbEdit* edtCodFunc;
    QLabel* lblSupervisor;
    DbDateEdit* edtdtsaida;
    DbDateEdit* edtdtchegada;
    DataGrid* grdVendedores;
    DataGrid* grdFichas;
    QPushButton* btnInserirVendedores;
    QPushButton* btnAdicionarFicha;
    QList<QWidget*> camposViagem;  // enabled exactly while editing

    QLineEdit* edtPesquisa;
    DbRadioGroup* rgFiltrar;
    QLabel* lblPeriodo;
    DbDateEdit* edtDataIni;
    DbDateEdit* edtDataFim;
    QPushButton* btnPesquisar;
    DataGrid* grdListagem;
};
