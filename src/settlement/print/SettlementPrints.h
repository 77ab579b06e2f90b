#pragma once

#include "report/TextDocument.h"

#include <QDateTime>
#include <QString>
#include <optional>

class Dataset;
class QWidget;
class SettlementContext;

// The printouts of the trip settlement. Each document is built by a function of its own from the
// codes it needs, returned as a finished text report (nothing when a statement failed: its error
// box has been shown), and shown in the preview by the command of the same name.
namespace SettlementPrints {

// Who prints and when: the page headings' "IMPRESSO POR: " and "IMPRESSO EM: ".
struct Impresso {
    QString por;
    QDateTime em;
    static Impresso agora();  // the logged-in user, now
};

// The settlement statement: the trip's collections, expenses, deposits and the four totals.
std::optional<TextDocument> prestacaoContas(const QString& codlote, const QString& chefe, const QString& rota,
                                            const Impresso& impresso);
// The expense report: one separator per four accounts of the trip's account group, and the
// trip's expense total.
std::optional<TextDocument> despesas(const QString& codlote, const QString& chefe, const QString& rota,
                                     const QString& grupoContaViagem, const Impresso& impresso);
// The commission list: every seller and chief of the trip with his pads and totals, each read
// afresh from the database.
std::optional<TextDocument> comissao(const QString& codlote, const QString& rota, const Impresso& impresso);
// The customer's card of a pad (the pad must have a customer).
std::optional<TextDocument> fichaCliente(const QString& codbloco, const QString& codcli, const QString& vendedor,
                                         const QString& rota, const Impresso& impresso);
// The pad details page.
TextDocument detalhesBloco(const Impresso& impresso);
// Collection cards, one after the other: each with its products and the values derived from
// them. withCustomerCode adds the customer's code to the card's heading.
// Nothing when none of the cards exists.
std::optional<TextDocument> fichasCobranca(const QStringList& codclientekit, bool withCustomerCode);

// The commands: build and preview.
void imprimirPrestacaoContas(QWidget* parent, const SettlementContext& ctx);
void imprimirDespesas(QWidget* parent, const SettlementContext& ctx);
void imprimirComissao(QWidget* parent, const SettlementContext& ctx);
// The pad of the current row of the pad list (fields codbloco, codcli, Apelido_1). A pad without
// customer is refused with "Ficha sem cliente".
void imprimirFicha(QWidget* parent, const SettlementContext& ctx, const Dataset& pad);
void imprimirDetalhesBloco(QWidget* parent);
// "Imprimir Fichas" over the collection cards list (field codclientekit): asks whether to print
// all the cards of the list or only its current one.
void imprimirFichas(QWidget* parent, const SettlementContext& ctx, Dataset& cards);

}  // namespace SettlementPrints
