#pragma once

#include <QString>

class BodyLines;

// One customer of the customer list printout ("Relação de Clientes"): what the customer's kits
// add up to.
struct ClienteTotais {
    QString codcli;
    QString cliente;
    QString cpf;
    double vlkit = 0;
    double vlvendido = 0;
    double vlrepasse = 0;
    double vlfalta = 0;
};

// Prints the customer's block of four lines from LinhaImpressao, each followed by an advance: code,
// name and CPF; kit and sold values; passed-on and missing values; a separator. The separator is
// left out on lines 87 and 88, so the 21st block of a page ends on line 89 with its separator and
// no block is split by the page break.
void imprimeBlocoCliente(BodyLines& body, const ClienteTotais& cliente);
