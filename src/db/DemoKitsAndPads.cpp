#include "db/DemoData.h"
#include "db/DemoSupport.h"

#include "db/SqlHelpers.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <utility>
#include <QVariant>

namespace DemoData {

namespace {

// A kit: its description and the section its products come from (empty: every section).
struct KitModel {
    const char* descricao;
    const char* secao;
};
const KitModel kKits[] = {{"KIT COMPLETO CAMA MESA E BANHO", ""}, {"KIT JOGOS DE CAMA", "JOGOS DE CAMA"},
                          {"KIT TOALHAS", "TOALHAS"}, {"KIT TAPETES E CORTINAS", "TAPETES E CORTINAS"}};

// The pads a trip carries: the complete kit and one kit of a section, taken in turn.
constexpr int kCompletos = 12;
constexpr int kDaSecao = 8;
// Pads are made for the latest trips only: a few hundred at small scales, and at large ones 3.6 a
// scale step (a trip's twenty pads carry 152 lines, and their settlement two receivables a pad
// or so), so that scale 10000 gives over five million pad lines and, with the trips' deposits,
// a million receivables.
int viagensComBlocos(int scale) { return qMax(300, scale * 18 / 5); }

}  // namespace

// Kits made of the first products of each section, one to three pieces a line at the product's
// prices; every trip (the latest few hundred at large scales) carries 12 pads of the complete kit
// and 8 of a section's kit, numbered per kit, each with its kit's lines (those of trips still on
// the road here, the others as they are settled).
bool fillKitsAndPads(QSqlDatabase& db, int scale, QString* error)
{
    QList<int> kits;
    for (const KitModel& k : kKits) {
        if (!run(db,
                "insert into cadkit (descricao, dtkit, codusuario, usuario) values (" + sqlText(QString::fromUtf8(k.descricao))
                    + ", current_date, 1, 'ADMIN')",
                error))
            return false;
        QSqlQuery q(db);
        if (!q.exec("select last_insert_id()") || !q.next()) {
            *error = q.lastError().databaseText();
            return false;
        }
        const int codkit = q.value(0).toInt();
        kits << codkit;
        const QString secao = QString::fromUtf8(k.secao);
        if (!run(db,
                QStringLiteral("insert into cadkititens (codkit, codprod, qt, punit, vlliq, punitsugestao, perccomissao,"
                               " codusuario, usuario) select %1, p.codprod, 1 + p.codprod mod 3, p.punit,"
                               " (1 + p.codprod mod 3) * p.punit, p.psugestao, p.percomis, 1, 'ADMIN' from cadprod p"
                               " join cadsecao s on s.codsecao = p.codsecao where %2 order by p.codprod limit %3")
                    .arg(codkit)
                    .arg(secao.isEmpty() ? QStringLiteral("1 = 1") : "s.secao = " + sqlText(secao))
                    .arg(secao.isEmpty() ? 10 : 4),
                error))
            return false;
    }
    if (!run(db,
            "update cadkit k set qtitens = (select count(*) from cadkititens i where i.codkit = k.codkit),"
            " vltotal = (select sum(vlliq) from cadkititens i where i.codkit = k.codkit)",
            error))
        return false;

    struct Trip {
        int codlote;
        QString saida, previsao;
    };
    QList<Trip> trips;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("select codlote, dtsaida, dtchegada from cadlote order by codlote desc limit %1")
                    .arg(viagensComBlocos(scale)))) {
        *error = q.lastError().databaseText();
        return false;
    }
    while (q.next())
        trips.append({q.value(0).toInt(), sqlDate(q.value(1).toDate()), sqlDate(q.value(2).toDate())});
    if (trips.isEmpty() || kits.size() < 2)
        return true;

    struct KitValues {
        QString descricao, vltotal, qtitens;
    };
    QHash<int, KitValues> values;
    if (!q.exec("select codkit, descricao, ifnull(vltotal, 0), ifnull(qtitens, 0) from cadkit")) {
        *error = q.lastError().databaseText();
        return false;
    }
    while (q.next())
        values.insert(q.value(0).toInt(), {q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});

    // Older trips first, so pad codes grow with the departure date.
    BatchInsert pads(db, "insert into cadbloco (descricao, codviagem, codlote, codkit, numficha, dtsaida, dtprevisao,"
                         " codusur, usuario, totalkit, vltotal, qtkits) values ",
        "pads", qint64(trips.size()) * (kCompletos + kDaSecao));
    for (int t = int(trips.size()) - 1; t >= 0; --t) {
        const Trip& trip = trips[t];
        const int daSecao = kits[1 + trip.codlote % (int(kits.size()) - 1)];
        for (const auto& [codkit, quantidade] : {std::pair{kits[0], kCompletos}, std::pair{daSecao, kDaSecao}}) {
            const KitValues& k = values.value(codkit);
            for (int n = 1; n <= quantidade; ++n) {
                const QString row = QStringLiteral("(%1, %2, %2, %3, %4, %5, %6, 1, 'ADMIN', %7, %7, %8)")
                                        .arg(sqlText(k.descricao))
                                        .arg(trip.codlote)
                                        .arg(codkit)
                                        .arg(n)
                                        .arg(trip.saida, trip.previsao, k.vltotal, k.qtitens);
                if (!pads.add(row, error))
                    return false;
            }
        }
    }
    if (!pads.flush(error))
        return false;
    // The pads of trips that came back get their lines as they are settled (fillSettlement): written
    // once with their figures, millions of lines at large scales, rather than written and updated.
    reportProgress("pad lines");
    return run(db,
        "insert into cadblocoitens (codbloco, codlote, codprod, qt, punit, vlliq, perccomissao, prsugerido)"
        " select b.codbloco, b.codlote, i.codprod, i.qt, i.punit, i.vlliq, i.perccomissao, i.punitsugestao"
        " from cadbloco b join cadkititens i on i.codkit = b.codkit join cadlote l on l.codlote = b.codlote"
        " where not (l.dtchegada < current_date) order by b.codbloco, i.codkititens",
        error);
}

}  // namespace DemoData
