#include "trips/TripSearch.h"

#include "db/SqlHelpers.h"

namespace TripSearch {

namespace {

// Per choice: the table joined, the column searched, the join condition and the date filtered.
struct Choice {
    const char* caption;
    const char* table;
    const char* column;
    const char* join;
    const char* date;
};

const Choice kChoices[] = {
    {"Viagem", "", " cadlote.lote ", "", " cadlote.dtsaida "},
    {"Representate", " ,cadfunc ", " cadfunc.nome ", " and cadlote.codfunc = cadfunc.codfunc ", " cadlote.dtsaida "},
    {"Veículo", " ,cadveiculo ", " cadveiculo.descricao ", " and cadlote.codveiculo = cadveiculo.codveiculo ",
        " cadlote.dtsaida "},
    {"Rota", " ,cadrotavenda ", " cadrotavenda.Descricao ", " and cadlote.codrota = cadrotavenda.CodRotaVenda ",
        " cadlote.dtsaida "},
    {"Dt. Saída", "", " cadlote.lote ", "", " cadlote.dtsaida "},
    {"Dt. Chegada", "", " cadlote.lote ", "", " cadlote.dtchegada "},
};

}  // namespace

QStringList filterCaptions()
{
    QStringList out;
    for (const Choice& c : kChoices)
        out << QString::fromUtf8(c.caption);
    return out;
}

QString sql(int filter, const QString& typed, const QDate& first, const QDate& last)
{
    const Choice& c = kChoices[qBound(0, filter, int(std::size(kChoices)) - 1)];
    // Joined tables bring columns of the same names (placa, obs, descricao): the trip's come
    // first, and the first of two columns of one name is the one read.
    return " select * from cadlote " + QString::fromUtf8(c.table) + " where " + QString::fromUtf8(c.column) + " like "
        + sqlLike(typed) + " " + QString::fromUtf8(c.join) + " and " + QString::fromUtf8(c.date)
        + " between " + sqlDate(first) + " and " + sqlDate(last) + " and cadlote.dtconclusao is null ";
}

}  // namespace TripSearch
