/*
 * Supplies the settlement printouts with their common parts. `pagina` builds a page setup of fixed
 * 96 columns with accents removed, and three functions give the heading texts for the page number
 * and the print stamp. `ler` runs a query and hands back the open dataset, or null on failure.
 * `valor` formats values through ten-thousandths, and `cortado` cuts text to fit a span of columns
 * at a given pitch.
 */
#include "settlement/print/PrintCommon.h"

#include "db/Dataset.h"
#include "db/Format.h"
#include "db/Session.h"
#include "report/ListReport.h"

#include <QTime>
#include <cmath>

namespace SettlementPrints {

Impresso Impresso::agora() { return {Session::LoginUsuarioLogado, QDateTime::currentDateTime()}; }

namespace detail {

TextPageSetup pagina(const QString& title, int lines, int linesPerInch, int cpi, double marginMm)
{
    TextPageSetup setup;
    setup.title = title;
    setup.lines = lines;
    setup.columns = 96;
    setup.linesPerInch = linesPerInch;
    setup.cpi = cpi;
    setup.marginMm = marginMm;
    setup.removeAccents = true;
    return setup;
}

QString textoPagina(int page) { return QStringLiteral("PÁGINA: ") + QString::number(page) + " de &page&"; }

QString impressoEm(const Impresso& impresso)
{
    return QStringLiteral("IMPRESSO EM: ") + formatDate(impresso.em.date()) + " "
        + impresso.em.time().toString(QStringLiteral("hh:mm:ss"));
}

QString impressoPor(const Impresso& impresso) { return QStringLiteral("IMPRESSO POR: ") + impresso.por; }

std::unique_ptr<Dataset> ler(const QStringList& sql)
{
    auto ds = std::make_unique<Dataset>();
    ds->setSql(sql);
    // On failure the dataset is destroyed and null returned; the callers turn that into an empty
    // optional.
    if (!ds->open())
        return nullptr;
    return ds;
}

QString valor(const QVariant& v, const QString& mask)
{
    // Converting through ten-thousandths means printed values are rounded the same way as the
    // totals built from `emDecimosDeMilesimo`.
    return padLeft(formatDecimosDeMilesimo(emDecimosDeMilesimo(v), mask));
}

QString cortado(const QString& text, double fromColumn, double toColumn, TextStyle style, int documentCpi)
{
    const int cpi = style.cpi > 0 ? style.cpi : documentCpi;
    // A style cpi of 0 falls back to the document's pitch. From 20 to 60 at 17 cpi on a 12 cpi
    // page: floor(40·17/12) = 56, minus one blank, gives 55 characters. A span too small for even
    // one character is clamped to 0, giving an empty string.
    const int caber = int(std::floor((toColumn - fromColumn) * cpi / documentCpi)) - 1;
    return text.left(qMax(0, caber));
}

}  // namespace detail
}  // namespace SettlementPrints
