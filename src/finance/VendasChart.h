#pragma once

#include "report/Printable.h"
#include "report/TextDocument.h"

#include <QList>
#include <QPicture>
#include <QString>
#include <QWidget>

class Dataset;
class QChart;
class QChartView;

// One bar of the sales chart: its label and the amount in ten-thousandths.
struct BarraVendas {
    QString rotulo;
    qint64 valor = 0;
};

// The bars for the rows a dataset shows (after its local filter), in their order: one per
// distinct `keyField`, labelled "key - label" (the key alone when it is the label), the amounts of rows with the same key added up
// exactly.
QList<BarraVendas> barrasDeVendas(const Dataset& rows, const QString& keyField, const QString& labelField,
                                  const QString& valueField);

// A bar chart of the sales beside a report's grid: it follows the dataset's rows (reloads and
// local filters alike).
class GraficoVendas : public QWidget {
    Q_OBJECT
public:
    GraficoVendas(const QString& title, QWidget* parent = nullptr);

    // Follows the dataset from now on; the bars are grouped by keyField.
    void follow(Dataset* rows, const QString& keyField, const QString& labelField, const QString& valueField);
    const QList<BarraVendas>& barras() const { return barras_; }

    // The chart as a picture of the given size in points, for printing.
    QPicture picture(const QSizeF& size) const;

private:
    void rebuild();

    QString title_;
    Dataset* rows_ = nullptr;
    QString keyField_, labelField_, valueField_;
    QList<BarraVendas> barras_;
    QChartView* view_;
};

// A text report whose page `chartPage` (from 0) carries a picture below its heading: the sales
// chart printed with the report.
class RelatorioComGrafico : public Printable {
public:
    RelatorioComGrafico(TextDocument text, int chartPage, QPicture chart);

    const TextDocument& texto() const { return text_; }
    int paginaDoGrafico() const { return chartPage_; }
    const QPicture& grafico() const { return chart_; }
    // Where the chart goes on a page of the text report, in points: below the heading, as wide
    // as the report's columns.
    static QRectF chartArea(const TextDocument& text);
    QRectF chartArea() const { return chartArea(text_); }

    QString title() const override { return text_.title(); }
    int pageCount() const override { return text_.pageCount(); }
    QPageLayout pageLayout() const override { return text_.pageLayout(); }
    void paintPage(QPainter& painter, int index) const override;
    QString plainText() const override { return text_.plainText(); }
    std::unique_ptr<Printable> clone() const override;

private:
    TextDocument text_;
    int chartPage_;
    QPicture chart_;
};
