/*
 * An employee search on SearchDialog over the active rows of cadfunc, matched by name. No pick
 * handler is installed until onEmployeePicked is called.
 */
#include "registry/TfrmprocuraRepre.h"

#include "db/Dataset.h"
#include "db/SqlHelpers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

TfrmprocuraRepre::TfrmprocuraRepre(QWidget* parent)
    : SearchDialog(parent)
{
    setObjectName(QStringLiteral("frmprocuraRepre"));
    setWindowTitle(QStringLiteral("Procura Representante"));
    auto* caption = new QLabel(QStringLiteral("NOME DO REPRESENTANTE"), Panel1);
    caption->setBuddy(Edit1);
    barLayout()->insertWidget(0, caption);

    setColumns({
        {QStringLiteral("CÓDIGO"), QStringLiteral("codfunc"), {}, 70},
        {QStringLiteral("VENDEDOR"), QStringLiteral("nome"), {}, 300},
        {QStringLiteral("CPF"), QStringLiteral("cpf"), {}, 120},
    });
    setQuery([](const QString& typed) {
        return QStringList {"select * from cadfunc where ativo = 'S' and nome like " + sqlLike(typed)};
    });
    setInitialSearch({}, true);
}

void TfrmprocuraRepre::onEmployeePicked(std::function<void(int codfunc)> handOver)
{
    // The handler is moved into the lambda; an empty one makes a pick do nothing. The row's
    // codfunc is passed as an integer.
    setPick([handOver = std::move(handOver)](const Dataset& row) {
        if (handOver)
            handOver(row.asInt(QStringLiteral("codfunc")));
    });
}
