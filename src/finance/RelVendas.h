#pragma once

#include "report/TextDocument.h"
#include "ui/DataGrid.h"
#include "ui/RecordForm.h"

#include <QDateTime>
#include <QList>
#include <QString>

class DbDateEdit;
class DbRadioGroup;
class GraficoVendas;
class QCheckBox;
class QLineEdit;
class QPushButton;

// A column of the sales report: title and field printed from `column`; the amount is printed with
// the mask "##,##0.00", right-aligned in the mask's width; texts are cut before the next column.
struct ColunaVendas {
    QString title;
    QString field;
    int column;
    int width = 0;      // characters a text may take (0: as long as it is)
    bool valor = false;
};

// What tells the two sales screens apart.
struct LayoutVendas {
    QString titulo;            // window and report title
    QString tituloRelatorio;   // the printed report's title
    QString rotuloPesquisa;    // "Pesquisar" / "Pesquisa:"
    QString rotuloDatas;       // caption of the date radio group
    QString rotuloPeriodo;     // a caption over the two dates, or empty
    QString agrupamento;       // the statement's closing group by
    QList<GridColumn> grade;
    QList<ColunaVendas> impressao;
    // The chart's bars: by route or by seller.
    QString chaveGrafico, rotuloGrafico, tituloGrafico;
    // When set, the chart adds up the same pads with this group by (on the pads' totals, `blocos`)
    // instead of following the grid's rows.
    QString agrupamentoGrafico;
};

// The statement of the sales screens: the pads whose `colunaData` ("dtsaida" or "dtvolta") falls
// in the period, added up per route; `pesquisa` is the search condition (" and ..." on cadrotavenda
// and cadfunc), `agrupamento` the closing group by and `colunas` columns read besides the totals
// (each followed by ", ").
// Every sum of the report, or the total alone (what the chart draws: a third of the server's work
// left out at each keystroke).
enum class Somas { Todas, SoTotal };
QString instrucaoVendas(const QString& colunaData, const QDate& de, const QDate& ate, const QString& pesquisa,
                        const QString& agrupamento, const QString& colunas = {}, Somas somas = Somas::Todas);

// The sales report: titles on line 4 of the first page, then three lines a row (values,
// separator, a blank) from line 6, a new page when the line passes 63. The heading of every page
// carries the title, the period as typed, the page, date and user. Accents are left out.
TextDocument relatorioVendas(const LayoutVendas& layout, const Dataset& rows, const QString& dt1, const QString& dt2,
                             const QString& login, const QDateTime& impressoEm);

// The sales pads of a period added up per route, filtered by a search text; a grid with the
// totals, a chart beside it and the printed report. The route and seller screens are this with
// their own layout.
class VendasPorRotaForm : public TfrmModelo {
    Q_OBJECT
public:
    Dataset* lista() const { return qryLista; }
    GraficoVendas* grafico() const { return grafico_; }

    // Reads the period again (in the background once the list is open); a date that cannot be read
    // is refused and the list stays as it was.
    bool carregaLista();
    // Prints the list (and the chart, when "Imprimir gráfico" is checked) to the preview.
    void btnImprimirClick();

protected:
    VendasPorRotaForm(LayoutVendas layout, QWidget* parent);

    // The search condition for the text typed (already quoted for LIKE).
    virtual QString condicaoPesquisa(const QString& padrao) const = 0;
    TextDocument cabecalhoRelatorio() const;

    LayoutVendas layout_;
    QPushButton* btnImprimir;
    QPushButton* btnFechar;
    QLineEdit* edtPesquisa;
    DbDateEdit* dt1;
    DbDateEdit* dt2;
    DbRadioGroup* rgData;
    QCheckBox* chkGrafico;
    DataGrid* grdLista;
    GraficoVendas* grafico_;
    Dataset* qryLista;
    Dataset* qryGrafico = nullptr;
};
