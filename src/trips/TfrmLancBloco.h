#pragma once

#include "ui/RecordForm.h"

#include <QString>

class DataGrid;
struct PadListRow;
class Dataset;
class DbDateEdit;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;

// "Lançamento de Blocos": makes the pads a trip carries, N pads of each kit of the generation
// list numbered 1..N, each with a copy of the kit's lines, and lists the pads made by trip and kit
// for printing.
//
// "Processar" replaces the trip's pads of the kits it makes (never those of other kits) in one
// transaction, and refuses while any of them is linked to a customer.
class TfrmLancBloco : public TfrmModelo {
    Q_OBJECT
public:
    explicit TfrmLancBloco(QWidget* parent = nullptr);

private:
    void buildDetalhes(QWidget* page);
    void buildListagem(QWidget* page);

    void calculaDias();
    // The trip's route, chief and vehicle beside its code; searchOnMiss opens the trip search
    // when no trip has the code.
    void localizaViagem(bool searchOnMiss);
    void localizaKit();
    void abreBlocos();
    void modoEntrada(bool entering);

    void btnNovoClick();
    void btnCancelarClick();
    void btnProcessarClick();
    void btnInserirClick();
    void retirarKit();
    void btnImprimirParte1Click();
    void btnImprimirParte2Click();
    // The pad list's selected row, for the printouts.
    PadListRow linhaSelecionada() const;

    int numeroInicial_ = 0;
    int numeroFinal_ = 0;

    Dataset* qryBlocos;
    Dataset* qryViagem;
    Dataset* qryKit;

    QPushButton* btnNovo;
    QPushButton* btnCancelar;
    QPushButton* btnProcessar;
    QPushButton* btnSair;
    QTabWidget* PageControl1;
    QWidget* tabDetalhes;
    QWidget* tabListagem;

    QLineEdit* edtCodViagem;
    QLabel* lblRota;
    QLabel* lblChefe;
    QLabel* lblVeiculo;
    QLineEdit* edtCodKit;
    QLabel* lblKit;
    QSpinBox* edtQtdeKits;
    DbDateEdit* edtSaida;
    DbDateEdit* edtPrevisao;
    QLabel* lblDias;
    QProgressBar* ProgressBar1;
    QTableWidget* grdGeracao;
    QPushButton* btnInserir;

    QLineEdit* edtPesquisa;
    QPushButton* btnImprimirParte1;
    QPushButton* btnImprimirParte2;
    DataGrid* grdBlocos;
};
