/*
 * Sets up the supplier search, which reads the whole supplier table once and narrows it in memory
 * as the user types. The constructor turns the per-keystroke query off and opens the result set
 * itself, and filtrar then filters that same set on each change of the text. escolheFornecedor
 * runs the dialog modally and reports the pick.
 */
#include "registry/TfrmBuscaFornecedor.h"

#include "db/Dataset.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

TfrmBuscaFornecedor::TfrmBuscaFornecedor(QWidget* parent)
    : SearchDialog(parent)
{
    setObjectName(QStringLiteral("frmBuscaFornecedor"));
    setWindowTitle(QStringLiteral("Busca de Fornecedor"));
    auto* caption = new QLabel(QStringLiteral("Busca de Fornecedor"), Panel1);
    caption->setBuddy(Edit1);
    barLayout()->insertWidget(0, caption);

    setColumns({
        {"CÓDIGO", "codfornec", {}, 60},
        {"FORNECEDOR", "fornecedor", {}, 260},
        {"FANTASIA", "fantasia", {}, 180},
        {"CIDADE", "cidade", {}, 140},
        {"CNPJ", "cgc", {}, 130},
    });
    // No query per keystroke: the list is read once and filtered here.
    setInitialSearch(QString(), false);
    results_->setSql(QStringLiteral("select * from cadfornec"));
    results_->open();
    connect(Edit1, &QLineEdit::textChanged, this, &TfrmBuscaFornecedor::filtrar);
    Edit1->setFocus();
    resize(820, 420);
}

void TfrmBuscaFornecedor::filtrar(const QString& texto)
{
    // Before the list is open there is nothing to filter.
    if (!results_->isActive())
        return;
    // Empty text shows every supplier again instead of filtering on an empty pattern.
    if (texto.isEmpty())
        results_->clearFilter();
    else
        results_->setFilter(Dataset::likeFilter(*results_, QStringLiteral("fornecedor"), texto));
}

bool TfrmBuscaFornecedor::escolheFornecedor(QWidget* opener,
                                            const std::function<void(const FornecedorEscolhido&)>& handOver)
{
    bool picked = false;
    QPointer<TfrmBuscaFornecedor> dialog = new TfrmBuscaFornecedor(opener);
    // picked and handOver are captured by reference; the handler can only run inside exec(), while
    // both are still alive.
    dialog->setPick([&](const Dataset& row) {
        picked = true;
        if (handOver)
            handOver({row.asInt(QStringLiteral("codfornec")), row.text(QStringLiteral("fornecedor"))});
    });
    // Blocks until the dialog closes; if the user picked a row, the handler has already run by
    // then.
    dialog->exec();
    delete dialog.data();  // null when it already freed itself
    return picked;
}
