/*
 * Builds the product search used for exchanges: descriptions are matched against the typed text,
 * each product is joined to its section, and rows come ordered by section order, then by suggested
 * price. Rows are shaded by the parity of the section's OrdemTabela. escolheProduto runs the
 * dialog through pickCode and hands the codprod of the chosen row to the caller's callback.
 */
#include "settlement/TfrmTrocaBuscaProduto.h"

#include "db/Dataset.h"
#include "db/SqlHelpers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

TfrmTrocaBuscaProduto::TfrmTrocaBuscaProduto(QWidget* parent)
    : SearchDialog(parent)
{
    setObjectName(QStringLiteral("frmTrocaBuscaProduto"));
    setWindowTitle(QStringLiteral("Busca Produto"));
    auto* caption = new QLabel(QStringLiteral("DESCRIÇÃO DO PRODUTO"), Panel1);
    caption->setBuddy(Edit1);
    barLayout()->insertWidget(0, caption);

    setColumns({
        {QStringLiteral("CÓDIGO"), QStringLiteral("codprod"), {}, 70},
        {QStringLiteral("DESCRIÇÃO"), QStringLiteral("descricao"), {}, 340},
        {QStringLiteral("PREÇO"), QStringLiteral("punit"), QStringLiteral("#,##0.00"), 90},
        {QStringLiteral("SUGESTÃO"), QStringLiteral("psugestao"), QStringLiteral("#,##0.00"), 90},
    });
    // A row counts as odd only when the result has an OrdemTabela column and its value is odd. For
    // example, OrdemTabela 3 gives a grey row with white text, while 2, or a result without the
    // column, gives a white row with black text.
    const auto oddSection = [](const Dataset& ds, int row) {
        const int index = ds.fieldIndex(QStringLiteral("OrdemTabela"));
        return index >= 0 && ds.valueAt(row, index).toInt() % 2 != 0;
    };
    grid()->setRowBackground([oddSection](const Dataset& ds, int row) -> std::optional<QColor> {
        return oddSection(ds, row) ? std::optional<QColor>(QColor(Qt::gray)) : std::optional<QColor>(QColor(Qt::white));
    });
    grid()->setRowTextColour([oddSection](const Dataset& ds, int row) -> std::optional<QColor> {
        return oddSection(ds, row) ? std::optional<QColor>(QColor(Qt::white)) : std::optional<QColor>(QColor(Qt::black));
    });
    // One row a product (its section joined by its key): the list is read by window on it.
    results()->setKeyColumn(QStringLiteral("codprod"), true);
    // OrdemTabela is selected so that the shading callbacks above can find it by name.
    setQuery([](const QString& typed) {
        return QStringList{"select codprod, descricao, punit, psugestao, cadsecao.OrdemTabela from cadprod, cadsecao  "
                           " where cadprod.codsecao = cadsecao.codsecao and  descricao like "
                           + sqlLike(typed) + " order by cadsecao.OrdemTabela, cadprod.psugestao "};
    });
    setInitialSearch(QString(), true);
    Edit1->setFocus();
    resize(680, 420);
}

bool TfrmTrocaBuscaProduto::escolheProduto(QWidget* opener, const std::function<void(int codprod)>& handOver)
{
    // The chosen row's codprod field is what reaches handOver; pickCode's result is returned
    // unchanged.
    return pickCode<TfrmTrocaBuscaProduto>(opener, QStringLiteral("codprod"), handOver);
}
