// The print commands of the settlement screen: each builds its document and opens the preview.

#include "db/Dataset.h"
#include "report/Preview.h"
#include "settlement/SettlementTrip.h"
#include "settlement/print/SettlementPrints.h"
#include "ui/Messages.h"

namespace SettlementPrints {

namespace {

// A missing document means a statement failed and its error was already shown, so nothing further
// is done.
void mostra(const std::optional<TextDocument>& doc)
{
    if (doc)
        Preview::show(*doc);
}

}  // namespace

void imprimirPrestacaoContas(QWidget*, const SettlementContext& ctx)
{
    // The trip's funcionario fills the REPRESENTANTE line of the heading.
    mostra(prestacaoContas(ctx.code(), ctx.trip().funcionario, ctx.trip().rota, Impresso::agora()));
}

void imprimirDespesas(QWidget*, const SettlementContext& ctx)
{
    QString grupo;
    // The group code is read only when the parameters query exists, is open and has a row;
    // otherwise it stays empty.
    if (ctx.qryparametros && ctx.qryparametros->isActive() && !ctx.qryparametros->isEmpty())
        grupo = ctx.qryparametros->text(QStringLiteral("grupoContaViagem"));
    mostra(despesas(ctx.code(), ctx.trip().funcionario, ctx.trip().rota, grupo, Impresso::agora()));
}

void imprimirComissao(QWidget*, const SettlementContext& ctx)
{
    mostra(comissao(ctx.code(), ctx.trip().rota, Impresso::agora()));
}

void imprimirFicha(QWidget*, const SettlementContext& ctx, const Dataset& pad)
{
    // A closed or empty pad list does nothing, with no message.
    if (!pad.isActive() || pad.isEmpty())
        return;
    const QString codcli = pad.text(QStringLiteral("codcli")).trimmed();
    // A blank code or "0" means the pad has no customer. The card is refused with a message
    // instead of being printed.
    if (codcli.isEmpty() || codcli == QLatin1String("0")) {
        Messages::information(QStringLiteral("Ficha sem cliente"), QStringLiteral("Atenção"));
        return;
    }
    mostra(fichaCliente(pad.text(QStringLiteral("codbloco")), codcli, pad.text(QStringLiteral("Apelido_1")),
                        ctx.trip().rota, Impresso::agora()));
}

// `detalhesBloco` returns a document directly, so it is shown without the optional check.
void imprimirDetalhesBloco(QWidget*) { Preview::show(detalhesBloco(Impresso::agora())); }

void imprimirFichas(QWidget*, const SettlementContext&, Dataset& cards)
{
    if (!cards.isActive() || cards.isEmpty())
        return;
    // "Yes" collects every row's codclientekit by index, without moving the list's current row;
    // "no" takes only the current row. The customer's code is added to the heading only when a
    // single card is printed.
    const bool todas = Messages::question(QStringLiteral("Deseja imprimir todas fichas?"));
    QStringList codigos;
    if (todas) {
        const int campo = cards.fieldIndex(QStringLiteral("codclientekit"));
        for (int row = 0; row < cards.recordCount(); ++row)
            codigos << cards.valueAt(row, campo).toString();
    } else {
        codigos << cards.text(QStringLiteral("codclientekit"));
    }
    mostra(fichasCobranca(codigos, !todas));
}

}  // namespace SettlementPrints
