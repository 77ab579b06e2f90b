/*
 * Turns a dataset's rows into bars, one per key, with amounts summed as integers. GraficoVendas
 * connects to the dataset in follow, and each open, close or data change runs rebuild. rebuild
 * recomputes the bars, builds a new horizontal bar chart and swaps it into the view. picture
 * renders the current chart for printing, and RelatorioComGrafico paints that picture over one
 * page of a text report, below its heading.
 */
#include "finance/VendasChart.h"

#include "db/Dataset.h"
#include "db/Format.h"
#include "report/ListReport.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QHash>
#include <QHorizontalBarSeries>
#include <QPainter>
#include <QValueAxis>
#include <QVBoxLayout>

QList<BarraVendas> barrasDeVendas(const Dataset& rows, const QString& keyField, const QString& labelField,
                                  const QString& valueField)
{
    QList<BarraVendas> barras;
    // A closed dataset, or any field name it lacks, gives an empty list rather than an error.
    if (!rows.isActive())
        return barras;
    const int key = rows.fieldIndex(keyField);
    const int label = rows.fieldIndex(labelField);
    const int value = rows.fieldIndex(valueField);
    if (key < 0 || label < 0 || value < 0)
        return barras;
    // Maps each key's text to its bar's position, so bars keep the order in which their keys first
    // appear. For example, keys A, B, A with values 10, 5, 2 give A = 12, then B = 5.
    QHash<QString, int> porChave;
    for (int row = 0; row < rows.recordCount(); ++row) {
        const QString chave = rows.valueAt(row, key).toString();
        auto it = porChave.find(chave);
        if (it == porChave.end()) {
            it = porChave.insert(chave, int(barras.size()));
            // The comparison is of field indexes, so the label is the key alone only when both
            // names resolve to the same column.
            barras.append({key == label ? chave : chave + " - " + rows.valueAt(row, label).toString(), 0});
        }
        // The amounts are summed as integer ten-thousandths, so many rows add up with no
        // floating-point drift.
        barras[*it].valor += emDecimosDeMilesimo(rows.valueAt(row, value));
    }
    return barras;
}

GraficoVendas::GraficoVendas(const QString& title, QWidget* parent)
    : QWidget(parent)
    , title_(title)
{
    // The view must exist before rebuild, which reads and replaces its chart.
    view_ = new QChartView(this);
    view_->setObjectName(QStringLiteral("chvVendas"));
    view_->setAccessibleName(title);
    view_->setRenderHint(QPainter::Antialiasing);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    // rows_ is still null here, so the first chart is empty apart from its title.
    rebuild();
}

void GraficoVendas::follow(Dataset* rows, const QString& keyField, const QString& labelField, const QString& valueField)
{
    rows_ = rows;
    keyField_ = keyField;
    labelField_ = labelField;
    valueField_ = valueField;
    connect(rows, &Dataset::dataChanged, this, &GraficoVendas::rebuild);
    connect(rows, &Dataset::afterOpen, this, &GraficoVendas::rebuild);
    connect(rows, &Dataset::afterClose, this, &GraficoVendas::rebuild);
    rebuild();
}

void GraficoVendas::rebuild()
{
    // Without a followed dataset the bars are cleared, so the chart shows no bars.
    barras_ = rows_ ? barrasDeVendas(*rows_, keyField_, labelField_, valueField_) : QList<BarraVendas>{};

    auto* chart = new QChart;
    chart->setTitle(title_);
    chart->legend()->hide();
    chart->setAnimationOptions(QChart::NoAnimation);
    auto* set = new QBarSet(QStringLiteral("Valor"));
    QStringList rotulos;
    double maior = 0;
    // The first row on top, as in the grid.
    for (auto it = barras_.crbegin(); it != barras_.crend(); ++it) {
        // The double is used only for the bar's length. The label beside it uses the exact
        // integer.
        const double reais = double(it->valor) / 10000.0;  // a bar's length only
        *set << reais;
        // The name, shortened, and the amount as the grid shows it.
        const QString nome = it->rotulo.size() > 20 ? it->rotulo.left(19) + QStringLiteral("…") : it->rotulo;
        rotulos << nome + "  " + formatDecimosDeMilesimo(it->valor);
        maior = std::max(maior, reais);
    }
    auto* series = new QHorizontalBarSeries;
    series->append(set);
    chart->addSeries(series);
    auto* categorias = new QBarCategoryAxis;
    categorias->append(rotulos);
    chart->addAxis(categorias, Qt::AlignLeft);
    series->attachAxis(categorias);
    auto* valores = new QValueAxis;
    // Leaves 15% headroom past the longest bar. When there are no bars or all are zero, the range
    // falls back to 0 to 1 so the axis is still valid. For example, a largest value of 200 gives
    // 230 before nice numbers adjust it.
    valores->setRange(0, maior > 0 ? maior * 1.15 : 1);
    valores->setLabelFormat(maior >= 100 ? QStringLiteral("%.0f") : QStringLiteral("%.2f"));
    valores->setTickCount(3);
    valores->applyNiceNumbers();
    chart->addAxis(valores, Qt::AlignBottom);
    series->attachAxis(valores);

    // The old chart is deleted only after the view holds the new one, so the view never points at
    // a freed chart.
    QChart* antigo = view_->chart();
    view_->setChart(chart);
    delete antigo;
}

QPicture GraficoVendas::picture(const QSizeF& size) const
{
    QPicture picture;
    QPainter painter(&picture);
    QChart* chart = view_->chart();
    // Resizes the chart to the requested size just for the rendering, then restores the old size,
    // so the widget on screen is left as it was.
    const QSizeF antes = chart->size();
    chart->resize(size);
    chart->scene()->render(&painter, QRectF(QPointF(0, 0), size), QRectF(chart->pos(), size));
    chart->resize(antes);
    painter.end();
    return picture;
}

RelatorioComGrafico::RelatorioComGrafico(TextDocument text, int chartPage, QPicture chart)
    : text_(std::move(text))
    , chartPage_(chartPage)
    , chart_(std::move(chart))
{
}

QRectF RelatorioComGrafico::chartArea(const TextDocument& text)
{
    // As wide as the report's columns, from line 7, in a landscape shape that fits the body.
    const QRectF area = text.pageLayout().paintRect(QPageLayout::Point);
    // Line height in points: at 6 lines per inch one line is 12 pt.
    const double line = 72.0 / text.setup().linesPerInch;
    // The width of the report's columns: 96 columns at 12 cpi is 576 pt (8 inches), capped at the
    // printable width.
    const double width = std::min(area.width(), text.setup().columns * 72.0 / text.setup().cpi);
    // The body height less eight lines, never negative, and at most three quarters of the width
    // (432 pt for 576 pt).
    const double height = std::min(std::max(0.0, area.height() - 8 * line), width * 0.75);
    return QRectF(area.left(), area.top() + 6 * line, width, height);
}

void RelatorioComGrafico::paintPage(QPainter& painter, int index) const
{
    text_.paintPage(painter, index);
    if (index != chartPage_)
        return;
    const QRectF target = chartArea();
    const QRectF source = chart_.boundingRect();
    // An empty picture leaves the page with its text only.
    if (source.isEmpty())
        return;
    painter.save();
    painter.translate(target.topLeft());
    // One scale for both axes keeps the chart's proportions and fits it inside the target.
    // Translating by minus the source's top-left aligns the picture's origin with the target.
    const double scale = std::min(target.width() / source.width(), target.height() / source.height());
    painter.scale(scale, scale);
    painter.drawPicture(-source.topLeft(), chart_);
    painter.restore();
}

std::unique_ptr<Printable> RelatorioComGrafico::clone() const
{
    // Copies the text, the page index and the picture.
    return std::make_unique<RelatorioComGrafico>(*this);
}
