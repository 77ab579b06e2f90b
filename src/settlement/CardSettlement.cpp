#include "settlement/CardSettlement.h"

#include "db/Database.h"
#include "db/FixedPoint.h"
#include "db/Session.h"
#include "db/SqlHelpers.h"
#include "db/Text.h"
#include "db/Transaction.h"
#include "settings/CommissionBands.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace CardSettlement {

using FixedPoint::kCents;
using FixedPoint::kTenThousandths;

namespace {

QString money(qint64 cents) { return FixedPoint::toSql(cents, kCents); }
QString measure(qint64 units) { return FixedPoint::toSql(units, kTenThousandths); }
QString code(int value) { return SomenteNumeros(QString::number(value)); }

// The lines of one receivable of the pad; the paid part and the remainder differ in the amount,
// the dates and the commission only.
QString receivable(const Payment& p, qint64 amount, const QString& vencimento, const QString& quitacao)
{
    const CollectionCard& c = p.card;
    return QStringList{
        "insert into contasreceber set",
        "parcela = @parcela",
        ",codcli = " + code(c.codcli),
        ",vltotal = " + money(p.vendido),
        ",vlliq = " + money(amount),
        ",dtfaturamento = current_date",
        ",dtvencimento = " + vencimento,
        ",dtquitacao = " + quitacao,
        ",moeda = 1",
        ",historico = " + sqlText("PAGAMENTO DO BLOCO: " + QString::number(c.codbloco)),
        ",codusur = " + SomenteNumeros(Session::CodUsuarioLogado),
        ",nomeusur = " + sqlText(Session::LoginUsuarioLogado),
        ",codconta = " + SomenteNumeros(p.codconta),
        ",vlcomissaocliente = " + money(comissaoSobre(amount, p.percent)),
        ",numficha = " + code(c.numficha),
        ",dtlancamento = current_date",
        ",codbloco = " + code(c.codbloco),
        ",codlote = " + code(c.codlote),
        // The card's seller and the trip's chief: the receivables list joins both, and a row
        // without them would be invisible there.
        ",codfunc = " + code(c.codrepresentante),
        ",codchefe = (select CodFunc from cadlote where codlote = " + code(c.codlote) + ")",
        ",CodFilial = " + SomenteNumeros(Session::CodFilialAtual),
    }.join('\n');
}

}  // namespace

QDate vencimentoRestante(const QDate& dia) { return dia.addMonths(1); }

SoldResult vendido(const QString& typed, qint64 qt, qint64 punit, qint64 vlliq)
{
    SoldResult result;
    const std::optional<QString> number = readAmount(typed);
    const std::optional<qint64> s = number ? FixedPoint::parse(*number, kTenThousandths) : std::nullopt;
    if (!s) {
        result.refusal = SoldRefusal::NotANumber;
        return result;
    }
    if (*s < 0) {
        result.refusal = SoldRefusal::Negative;
        return result;
    }
    if (*s > qt) {
        result.refusal = SoldRefusal::AboveCarried;
        return result;
    }
    LineSale& sale = result.sale;
    sale.qtvendido = *s;
    if (*s == qt) {
        // Sold whole: the line's own total, nothing given back.
        sale.vlvendido = vlliq;
    } else {
        sale.qtdevolvido = qt - *s;
        sale.vldevolvido = FixedPoint::multiply(punit, kTenThousandths, qt - *s, kTenThousandths, kCents);
        sale.vlvendido = FixedPoint::multiply(punit, kTenThousandths, *s, kTenThousandths, kCents);
    }
    return result;
}

QString refusalMessage(SoldRefusal refusal)
{
    switch (refusal) {
    case SoldRefusal::NotANumber:
        return QStringLiteral("Informe a quantidade vendida em números.");
    case SoldRefusal::Negative:
        return QStringLiteral("A quantidade vendida não pode ser negativa.");
    case SoldRefusal::AboveCarried:
        return QStringLiteral("A quantidade vendida é maior que a quantidade do bloco.");
    case SoldRefusal::None:
        break;
    }
    return {};
}

qint64 comissaoSobre(qint64 amount, qint64 percent)
{
    // cents × (percent in 1/10000) / 100 → cents: divide by 10^6.
    return FixedPoint::divideRounded(__int128(amount) * percent, 1000000);
}

Commission comissao(qint64 vendido)
{
    Commission result;
    result.due = vendido;
    const CommissionBands::Commission band = CommissionBands::forSoldValue(FixedPoint::toDouble(vendido, kCents));
    result.failed = band.failed;
    if (!band.found)
        return result;
    result.found = true;
    result.percent = FixedPoint::fromValue(QVariant(band.percent), kTenThousandths).value_or(0);
    result.commission = comissaoSobre(vendido, result.percent);
    result.due = vendido - result.commission;
    return result;
}

bool lancar(const Payment& p)
{
    QStringList statements{
        // The next instalment of the pad, read under lock: a second machine paying on the same pad
        // waits here and then numbers after this one.
        "select @parcela := ifnull(max(cast(parcela as unsigned)), 0) + 1 from contasreceber where codbloco = "
            + code(p.card.codbloco) + " for update",
        receivable(p, p.pago, QStringLiteral("current_date"), sqlDate(p.dataPagamento)),
    };
    if (p.restante > 0)
        statements << receivable(p, p.restante, sqlDate(p.vencimento), QStringLiteral("null"));
    return Db::runInTransaction(statements);
}

bool excluirParcela(int codbloco, const Entry& e)
{
    if (e.parcela.trimmed().isEmpty())
        return Db::runInTransaction(QStringList{"delete from contasreceber where codrec = " + SomenteNumeros(e.codrec.toString())});
    return Db::runInTransaction(QStringList{
        "delete from contasreceber where codbloco = " + code(codbloco) + " and parcela = " + sqlText(e.parcela.trimmed())
            + " and CodLote <=> " + (e.codlote.isNull() ? QStringLiteral("null") : SomenteNumeros(e.codlote.toString()))
            + " and dtlancamento <=> " + sqlDate(e.dtlancamento),
    });
}

bool gravaVendido(int codblocoitens, const LineSale& s)
{
    return Db::runInTransaction(QStringList{
        "update cadblocoitens set qtvendido = " + measure(s.qtvendido) + ", qtdevolvido = " + measure(s.qtdevolvido)
            + ", VlVendido = " + money(s.vlvendido) + ", VlDevolvido = " + money(s.vldevolvido)
            + " where codblocoitens = " + code(codblocoitens),
    });
}

std::optional<int> adicionaTroca(const Exchange& e)
{
    const CollectionCard& c = e.card;
    const QString sql = QStringList{
        "insert into cadblocoitens set",
        "codbloco = " + code(c.codbloco),
        ",codprod = " + code(e.codprod),
        ",codcli = " + code(c.codcli),
        ",qt = " + measure(e.quantidade),
        ",codfunc = " + code(c.codrepresentante),
        ",punit = " + measure(e.preco),
        ",vlliq = " + money(FixedPoint::multiply(e.quantidade, kTenThousandths, e.preco, kTenThousandths, kCents)),
        ",qtvendido = 0",
        ",qtdevolvido = 0",
        ",codlote = " + code(c.codlote),
        ",numficha = " + code(c.numficha),
        ",prsugerido = " + (e.prsugerido ? measure(*e.prsugerido) : QStringLiteral("null")),
    }.join('\n');
    QSqlQuery q(Db::connection());
    if (!q.exec(sql)) {
        Db::reportError(q.lastError().databaseText().isEmpty() ? q.lastError().text() : q.lastError().databaseText());
        return std::nullopt;
    }
    return q.lastInsertId().toInt();
}

}  // namespace CardSettlement
