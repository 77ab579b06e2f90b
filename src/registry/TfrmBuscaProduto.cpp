/*
 * Sets up the product search. Each search matches the typed text against description or reference
 * and returns rows ordered by description. Enter in the text box moves focus to the grid, and
 * escolheProduto runs the dialog modally and hands back the picked code through the shared
 * pickCode helper.
 */
#include "registry/TfrmBuscaProduto.h"

#include "db/Dataset.h"
#include "db/SqlHelpers.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

TfrmBuscaProduto::TfrmBuscaProduto(QWidget* parent)
    : SearchDialog(parent)
{
    setObjectName(QStringLiteral("frmBuscaProduto"));
    setWindowTitle(QStringLiteral("Buscar Produtos"));
    btnSair->setText(QStringLiteral("Fecha&r [ESC]"));
    auto* caption = new QLabel(QStringLiteral("Digite a Descrição ou Referencia:"), Panel1);
    caption->setBuddy(Edit1);
    barLayout()->insertWidget(0, caption);

    setColumns({
        {"CÓDIGO", "codprod", {}, 70},
        {"DESCRIÇÃO", "descricao", {}, 380},
        {"PREÇO", "punit", "#,##0.00", 90},
    });
    setQuery([](const QString& typed) {
        // One pattern serves both columns, so a product is listed when either one holds the text.
        const QString pattern = sqlLike(typed);
        return QStringList{"select * from cadprod where ",
                           " (cadprod.descricao like " + pattern + " or cadprod.referencia like " + pattern + ")",
                           " order by descricao"};
    });
    setInitialSearch(QString(), true);
    Edit1->setFocus();
    resize(640, 420);
}

bool TfrmBuscaProduto::screenKeyPress(QKeyEvent* event)
{
    // Enter in the text box is taken here and moves focus to the results. Any other key, or Enter
    // elsewhere, goes to the base handling.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && Edit1->hasFocus()) {
        grid()->setFocus();
        return true;
    }
    return SearchDialog::screenKeyPress(event);
}

bool TfrmBuscaProduto::escolheProduto(QWidget* opener, const std::function<void(int codprod)>& handOver)
{
    return pickCode<TfrmBuscaProduto>(opener, QStringLiteral("codprod"), handOver);
}
