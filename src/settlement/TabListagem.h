#pragma once

#include "settlement/SettlementTrip.h"

#include <QStringList>

class DataGrid;
class Dataset;
class DbLookupCombo;
class QAction;
class QLabel;
class QPushButton;

// "Listagem": the trip's pads, the customers they were left with and the seller who placed each.
// Settling a pad links it to its customer; the pop-up menu unlinks, deletes or adds a pad.
class TabListagem : public SettlementTab {
    Q_OBJECT
public:
    explicit TabListagem(SettlementContext& context, QWidget* parent = nullptr);

    void abrir() override;
    // Enter on a pad settles it, as a double click does.
    QList<QWidget*> takesEnter() const override;

    // The kits of the trip (:codlote) for "SELECIONE O KIT", "<< TODOS >>" first.
    static const QStringList kBlocos;

    // Loads the pads of the kit chosen (all with "<< TODOS >>"), ordered by kit and sheet.
    void pesquisar();
    // Settles the current pad, then, while the user wants, the next ones.
    void liquidar();
    void desvincularCliente();
    void excluirLancamento();
    void incluirLancamento();

private:
    void abrirVendedores();
    void atualizaTotais();
    // Re-reads the pads and returns to the pad of that code.
    void recarregar(const QString& codbloco);
    // Links the current pad to a customer typed or searched; the pad list is re-read after a link.
    // Each true when this desk linked the pad.
    bool vincularCliente();
    bool abrirProcura();
    // The seller picked in "SELECIONE O VENDEDOR", else the first of the list; empty when none.
    QString vendedor() const;

    Dataset* qryVendedor;
    Dataset* qryBlocos;
    Dataset* qryLista;
    Dataset* qryAux;

    DbLookupCombo* DBLookupComboBox3;
    QLabel* lblChefe;
    DbLookupCombo* DBLookupComboBox4;
    QPushButton* btnPesquisar;
    DataGrid* DBGrid1;
    QLabel* lblTotalVendido;
    QLabel* lblTotalDevolvido;
    QLabel* lblQtdeVendida;
    QLabel* lblQtdeDevolvida;
};
