#include "registry/ContasGerenciaisReport.h"

#include "db/Dataset.h"
#include "db/Format.h"
#include "report/BodyLines.h"
#include "ui/PrintValues.h"

TextDocument relacaoContasGerenciais(const Dataset& contas, const QString& login, const QDateTime& impressoEm)
{
    TextPageSetup setup;
    setup.title = QStringLiteral("Relação de Contas Gerenciais");
    setup.lines = 88;
    setup.columns = 96;
    // 88 lines at 8 lines per inch fit 11 inches.
    setup.linesPerInch = 8;
    setup.cpi = 12;
    setup.removeAccents = true;
    TextDocument doc(setup);

    // Formatted once, so every page shows the same print time.
    const QString quando = formatDate(impressoEm.date()) + " " + impressoEm.time().toString(QStringLiteral("hh:mm:ss"));
    doc.setPageHeading([quando, login](TextDocument& d, int page) {
        d.printCentred(1, 48, QStringLiteral("Relação de Contas Gerenciais"));
        d.printRight(1, 90, "Página " + QString::number(page) + " de &page&");
        d.printRight(2, 90, "Impresso em: " + quando);
        d.printRight(3, 90, "Impresso por: " + login);
        // These title columns are the same as the field columns in campos below, so each title
        // sits over its values.
        const std::pair<int, const char*> titulos[] = {{1, "Código"},  {10, "Descrição"}, {50, "Grupo"},
                                                       {60, "Despesa"}, {70, "Fixa"},      {80, "Conta Contábil"}};
        for (const auto& [coluna, titulo] : titulos)
            d.print(4, coluna, QString::fromUtf8(titulo));
        d.print(5, 1, SeparadorTraco96);
    });

    const std::pair<int, const char*> campos[] = {{1, "codconta"}, {10, "descricao"}, {50, "codgrupoconta"},
                                                  {60, "despesa"},  {70, "Fixa"},      {80, "CodContaN4"}};
    BodyLines body(doc, 6, 88);
    for (int row = 0; row < contas.recordCount(); ++row) {
        // The page turns before a line that has no room, never after the last one: a list that
        // fills its last page exactly gets no empty page behind it.
        if (row > 0)
            body.advance();
        for (const auto& [coluna, campo] : campos)
            body.print(coluna, contas.displayText(row, contas.fieldIndex(QString::fromLatin1(campo))));
    }
    doc.finish();
    return doc;
}
