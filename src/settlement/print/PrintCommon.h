#pragma once

#include "report/BodyLines.h"
#include "report/TextDocument.h"
#include "settlement/print/SettlementPrints.h"

#include <QStringList>
#include <memory>

class Dataset;

// Pieces shared by the settlement printouts.
namespace SettlementPrints::detail {

// The font roles of the settlement printouts, as font-selection codes.
enum Papel {
    Titulo = 41,
    Cabecalho = 33,
    CabecalhoColuna = 65,
    Corpo = 64,
    Totais = 32,
    Pequeno = 128,
    DadosFicha = 256,
    TotaisFicha = 257,
    TotalDespesas = 17,
};
inline TextStyle papel(Papel p) { return fontCode(int(p)); }

TextPageSetup pagina(const QString& title, int lines, int linesPerInch, int cpi, double marginMm);

QString textoPagina(int page);                 // "PÁGINA: n de &page&"
QString impressoEm(const Impresso& impresso);  // "IMPRESSO EM: ..."
QString impressoPor(const Impresso& impresso); // "IMPRESSO POR: ..."

// A query read whole; nothing when the server refused it (its error box shown).
std::unique_ptr<Dataset> ler(const QStringList& sql);

// A value formatted by the mask, padded to 10 for right alignment.
QString valor(const QVariant& v, const QString& mask);

// The text cut so that, in its pitch, it ends one blank before `toColumn` of the document.
QString cortado(const QString& text, double fromColumn, double toColumn, TextStyle style, int documentCpi);

}  // namespace SettlementPrints::detail
