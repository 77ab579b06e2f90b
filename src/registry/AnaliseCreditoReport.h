#pragma once

#include "report/TextDocument.h"

#include <QDate>
#include <QString>
#include <QVariant>

class Dataset;

// The figures of the summary. A figure without a row (a supplier with nothing in that set) is
// printed as zero.
struct ResumoCredito {
    QVariant totalCompras;
    QVariant totalAberto;
    QVariant totalAtraso;
    QVariant totalQuitado;   // the settled payables' amounts
    QVariant maximoAtraso;   // days
    QVariant qtdeAtrasados;
};

// "Análise de Crédito do Fornecedor": 66 lines by 96 columns, accents removed. The open payables
// (lines due today or earlier in red), the settled ones unless only the open ones are asked for,
// and the summary. The rows come with dtvencimento, dtlancamento or dtpagamento, dias, descricao
// and valor, in the order printed. A block that runs past the page goes on at the top of the next
// one under its column titles again. The document comes back finished.
TextDocument analiseCreditoFornecedor(const QString& fornecedor, const Dataset& abertos, const Dataset& quitados,
                                      bool somenteAbertos, const ResumoCredito& resumo, const QDate& emissao);
