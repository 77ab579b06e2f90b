/*
 * Lays one customer's totals out on the report body as text placed at fixed columns. Each print
 * call puts a field at a column of the current line, and advance moves to the next line. The
 * column numbers below are what keep the values lined up under their captions.
 */
#include "finance/RelClientesBlock.h"

#include "db/Format.h"
#include "report/BodyLines.h"
#include "ui/PrintValues.h"

namespace {

// Masks the amount with a thousands separator and two decimals, then pads it with padLeft before
// printRight lines it up against its column.
QString valor(double v) { return padLeft(formatFloat(QStringLiteral("##,##0.00"), v)); }

}  // namespace

void imprimeBlocoCliente(BodyLines& body, const ClienteTotais& c)
{
    body.print(1, c.codcli);
    // The name ends one blank before the CPF's column.
    body.print(10, c.cliente.left(70 - 10 - 1));
    body.print(70, c.cpf);
    body.advance();
    body.print(1, QStringLiteral("VL.KIT....:"));
    body.printRight(25, valor(c.vlkit));
    body.print(60, QStringLiteral("VL.VENDIDO:"));
    body.printRight(85, valor(c.vlvendido));
    body.advance();
    body.print(1, QStringLiteral("VL.REPASSE:"));
    body.printRight(25, valor(c.vlrepasse));
    body.print(60, QStringLiteral("VL.FALTA..:"));
    body.printRight(85, valor(c.vlfalta));
    body.advance();
    // Only the separator is conditional. The advance below runs in every case, so each block moves
    // the body down four lines whether or not its separator is printed.
    if (LinhaImpressao < 87 || LinhaImpressao == 89)
        body.print(1, SeparadorTraco96);
    body.advance();
}
