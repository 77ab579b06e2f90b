/*
 * Sets up the route search: a caption tied to the text box, two columns, and a query matching the
 * description, run once as the dialog opens. The picked row's code and description go to the
 * callback set through onRoutePicked.
 */
#include "registry/TfmrPesquisaRota.h"

#include "db/Dataset.h"
#include "db/SqlHelpers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

TfmrPesquisaRota::TfmrPesquisaRota(QWidget* parent)
    : SearchDialog(parent)
{
    setObjectName(QStringLiteral("fmrPesquisaRota"));
    setWindowTitle(QStringLiteral("Pesquisa De Rota"));
    auto* caption = new QLabel(QStringLiteral("DESCRIÇÃO DA ROTA"), Panel1);
    caption->setBuddy(Edit1);
    barLayout()->insertWidget(0, caption);

    setColumns({
        {QStringLiteral("CÓDIGIO"), QStringLiteral("CodRotaVenda"), {}, 70},
        {QStringLiteral("DESCRIÇÃO"), QStringLiteral("Descricao"), {}, 400},
    });
    setQuery([](const QString& typed) {
        // Every route of the table, with no branch condition.
        return QStringList {"select * from cadrotavenda where Descricao like " + sqlLike(typed)};
    });
    setInitialSearch({}, true);
}

void TfmrPesquisaRota::onRoutePicked(std::function<void(int codRotaVenda, const QString& descricao)> handOver)
{
    // The callback is moved into the pick handler; an empty one is skipped rather than called.
    setPick([handOver = std::move(handOver)](const Dataset& row) {
        if (handOver)
            handOver(row.asInt(QStringLiteral("CodRotaVenda")), row.text(QStringLiteral("Descricao")));
    });
}
