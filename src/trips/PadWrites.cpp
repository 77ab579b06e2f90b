#include "trips/PadWrites.h"

#include "db/Database.h"
#include "db/Session.h"
#include "db/SqlHelpers.h"
#include "db/Text.h"
#include "db/Transaction.h"

#include <QCoreApplication>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace PadWrites {

namespace {

// A number or date read from the database as SQL takes it again; NULL stays NULL. Decimals arrive
// as exact text (the connection reads them with high precision), so nothing is rounded on the way.
QString literal(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return QStringLiteral("null");
    if (v.metaType().id() == QMetaType::QDate)
        return sqlDate(v.toDate());
    const QString text = v.toString().trimmed();
    bool ok = false;
    text.toDouble(&ok);
    return ok ? text : QStringLiteral("null");
}

// A refusal that is not the server's: the unit ends with this message.
bool refuse(Db::Work& unit, const char* message)
{
    return unit.fail(QSqlError(QString(), QCoreApplication::translate("PadWrites", message), QSqlError::StatementError));
}

// What a pad copies from its kit: its value and line count; its lines are copied by the server.
struct Kit {
    QString vltotal = QStringLiteral("null");
    QString qtitens = QStringLiteral("null");
    QString descricao;
    int lines = 0;
};

// Reads the kit and locks it with its lines until the transaction ends, so the pads take the
// value and the lines of one and the same kit even while someone edits it.
bool readKit(Db::Work& unit, QSqlQuery& q, const QString& codkit, Kit* kit, bool* found)
{
    if (!unit.run(q, "select * from cadkit where codkit = " + codkit + " lock in share mode"))
        return false;
    *found = q.next();
    if (*found) {
        kit->vltotal = literal(q.value(QStringLiteral("vltotal")));
        kit->qtitens = literal(q.value(QStringLiteral("qtitens")));
        kit->descricao = q.value(QStringLiteral("descricao")).toString();
    }
    if (!unit.run(q, "select count(*) from (select codkititens from cadkititens where codkit = " + codkit
                + " lock in share mode) linhas"))
        return false;
    kit->lines = q.next() ? q.value(0).toInt() : 0;
    return true;
}

// One series of pads of a kit for a trip, numbered from the first number on, each with the kit's
// lines. The caller holds the lock on the trip's pads of that kit, and keys only grow, so the
// pads of the trip and kit at or after the first key of an insert are the ones it wrote.
struct Series {
    QString codlote;
    QString codkit;
    QString descricao;
    QString saida;
    QString previsao;
    int first = 1;
    int count = 0;
    // The trip's route and return date: the sales by route read them from each pad.
    QString codrota = QStringLiteral("null");
    QString volta = QStringLiteral("null");
};

// The trip's route and return (its arrival; the pads' planned return when it has none), as the
// pads of a series carry them.
bool readTrip(Db::Work& unit, QSqlQuery& q, Series* s)
{
    if (!unit.run(q, "select codrota, dtchegada from cadlote where codlote = " + s->codlote))
        return false;
    if (q.next()) {
        s->codrota = literal(q.value(0));
        if (!q.value(1).isNull())
            s->volta = sqlDate(q.value(1).toDate());
    }
    if (s->volta == QLatin1String("null"))
        s->volta = s->previsao;
    return true;
}

bool writeSeries(Db::Work& unit, QSqlQuery& q, const Series& s, const Kit& kit, const std::function<void(int)>& written,
    int* lastKey = nullptr)
{
    const QString usuario = sqlText(Session::LoginUsuarioLogado.left(15));
    const QString codusur = SomenteNumeros(Session::CodUsuarioLogado);
    const QString descricao = sqlText(s.descricao.left(50));
    const int padsPerStatement = qBound(1, kLinesPerStatement / qMax(1, kit.lines), kPadsPerStatement);

    for (int done = 0; done < s.count;) {
        const int batch = qMin(padsPerStatement, s.count - done);
        QStringList pads;
        pads.reserve(batch);
        // One pass of arg(): a "%" in the kit's description is never read as a place of its own.
        for (int i = 0; i < batch; ++i)
            pads << QStringLiteral("(%1,%2,%2,%3,%4,%5,%6,%7,%7,%8,%9,%10,%11,%12)")
                        .arg(descricao, s.codlote, s.saida, s.previsao, codusur, usuario, kit.vltotal, kit.qtitens,
                            QString::number(s.first + done + i), s.codkit, s.codrota, s.volta);
        if (!unit.run(q, "insert into cadbloco (descricao, codviagem, codlote, dtsaida, dtprevisao, codusur, usuario, totalkit,"
                " vltotal, qtkits, numficha, codkit, codrota, dtvolta) values "
                    + pads.join(',')))
            return false;
        const QString ofTheBatch = " where b.codviagem = " + s.codlote + " and b.codkit = " + s.codkit
            + " and b.codbloco >= " + SomenteNumeros(q.lastInsertId().toString());
        if (!unit.run(q, "select b.codbloco from cadbloco b" + ofTheBatch + " order by b.codbloco"))
            return false;
        QStringList keys;
        while (q.next())
            keys << q.value(0).toString();
        if (keys.size() != batch) {
            return refuse(unit, "Os blocos gravados não puderam ser lidos de volta.");
        }
        if (lastKey)
            *lastKey = keys.last().toInt();
        if (kit.lines > 0) {
            if (!unit.run(q, "insert into cadblocoitens (codbloco, codlote, codprod, qt, punit, vlliq, perccomissao, prsugerido)"
                    " select b.codbloco, b.codlote, i.codprod, i.qt, i.punit, i.vlliq, i.perccomissao, i.punitsugestao"
                    " from cadbloco b join cadkititens i on i.codkit = b.codkit"
                        + ofTheBatch + " order by b.codbloco, i.codkititens"))
                return false;
            if (q.numRowsAffected() != batch * kit.lines) {
                return refuse(unit, "Os itens do kit mudaram durante a geração.");
            }
        }
        done += batch;
        if (written)
            written(batch);
    }
    return true;
}

}  // namespace

QString kitCodes(const QList<KitRow>& rows)
{
    QStringList codes;
    for (const KitRow& r : rows) {
        const QString code = QString::number(SomenteNumeros(r.codigo).toLongLong());
        if (!codes.contains(code))
            codes << code;
    }
    return codes.join(',');
}

Outcome generate(const Run& run, const Progress& progress)
{
    const QString codlote = QString::number(SomenteNumeros(run.codlote).toLongLong());
    const QString kits = kitCodes(run.rows);
    int total = 0;
    for (const KitRow& r : run.rows)
        total += qMax(0, r.quantidade);

    bool linked = false;
    const bool ok = Db::runInTransaction([&](Db::Work& unit) {
        QSqlQuery q(unit.db());
        int made = 0;
        if (progress)
            progress(0, total);
        if (!kits.isEmpty()) {
            // The pads this run replaces, locked until it ends: no other copy links, adds or
            // removes one of them meanwhile.
            const QString ofTheRun = " from cadbloco where codviagem = " + codlote + " and codkit in (" + kits + ")";
            if (!unit.run(q, "select codbloco, codcli" + ofTheRun + " for update"))
                return false;
            while (q.next())
                linked = linked || q.value(1).toLongLong() > 0;
            if (linked)
                return false;
            if (!unit.run(q, "delete from cadblocoitens where codbloco in (select codbloco" + ofTheRun + ")")
                || !unit.run(q, "delete" + ofTheRun))
                return false;
        }
        for (const KitRow& row : run.rows) {
            if (row.quantidade <= 0)
                continue;
            const QString codkit = QString::number(SomenteNumeros(row.codigo).toLongLong());
            Kit kit;
            bool found = false;
            if (!readKit(unit, q, codkit, &kit, &found))
                return false;
            Series s{codlote, codkit, row.descricao, sqlDate(run.saida), sqlDate(run.previsao), 1, row.quantidade};
            if (!readTrip(unit, q, &s) || !writeSeries(unit, q, s, kit,
                    [&](int written) {
                        made += written;
                        if (progress)
                            progress(made, total);
                    }))
                return false;
        }
        return true;
    });
    if (ok)
        return Outcome::Done;
    return linked ? Outcome::Linked : Outcome::Failed;
}

bool addLoosePad(int codlote, int codkit, int* codbloco)
{
    const QString t = QString::number(codlote);
    const QString k = QString::number(codkit);
    return Db::runInTransaction([&](Db::Work& unit) {
        QSqlQuery q(unit.db());
        // The kit's last pad in the trip, locked with the rest of the kit's pads so that two
        // copies adding a pad at once do not both take the next number.
        if (!unit.run(q, "select numficha, dtsaida, dtprevisao from cadbloco where codlote = " + t + " and codkit = " + k
                    + " order by codbloco desc limit 1 for update"))
            return false;
        Series s{t, k, {}, {}, {}, 1, 1};
        if (q.next()) {
            s.first = q.value(0).toInt() + 1;
            s.saida = sqlDate(q.value(1).toDate());
            s.previsao = sqlDate(q.value(2).toDate());
        } else {
            if (!unit.run(q, "select dtchegada from cadlote where codlote = " + t))
                return false;
            s.saida = sqlDate(QDate::currentDate());
            s.previsao = q.next() ? sqlDate(q.value(0).toDate()) : QStringLiteral("null");
        }
        Kit kit;
        bool found = false;
        if (!readKit(unit, q, k, &kit, &found))
            return false;
        if (!found) {
            return refuse(unit, "Kit não localizado.");
        }
        s.descricao = kit.descricao;
        return readTrip(unit, q, &s) && writeSeries(unit, q, s, kit, {}, codbloco);
    });
}

}  // namespace PadWrites
