/*
 * Fills an empty database with a demo company's registries and operations. present looks for
 * departments 1 to 3, which fillSteps writes last, so a load that stopped half way never looks
 * finished. fillOnce refuses a database holding data of its own, then runs fillSteps in one
 * transaction when scale is at most kWholeLoadScale; with a larger scale it commits between steps.
 * fill runs the same steps with no transaction handling of its own. fillSteps writes fixed rows,
 * reads back the keys the server gave, and then adds sellers, routes, products, customers, a user
 * and each subsystem's step, reporting progress through the setProgress callback.
 */
#include "db/DemoData.h"
#include "db/DemoSupport.h"

#include "db/SqlHelpers.h"

#include <QDate>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace DemoData {
namespace {

// Nine random digits, then two check digits, each from a weighted sum mod 11. For 123456789,
// weights 10..2 give 210, remainder 1, digit 0; weights 11..2 over 1234567890 give 255, remainder
// 2, digit 9. The result is "123.456.789-09".
QString validCpf(QRandomGenerator& rng)
{
    QString d;
    for (int i = 0; i < 9; ++i)
        d += QChar('0' + rng.bounded(10));
    for (int n = 9; n <= 10; ++n) {
        int sum = 0;
        for (int i = 0; i < n; ++i)
            sum += d[i].digitValue() * (n + 1 - i);
        const int r = sum % 11;
        d += QChar('0' + (r < 2 ? 0 : 11 - r));
    }
    return d.left(3) + "." + d.mid(3, 3) + "." + d.mid(6, 3) + "-" + d.right(2);
}

// Names for the random people; name() picks one first name and two last names.
const char* kFirstNames[] = {"MARIA", "JOSE", "ANA", "JOAO", "ANTONIA", "FRANCISCO", "FRANCISCA", "CARLOS", "ADRIANA",
                             "PAULO", "JULIANA", "PEDRO", "MARCIA", "LUCAS", "FERNANDA", "RAIMUNDA", "SEBASTIAO", "LUZIA"};
const char* kLastNames[] = {"SILVA", "SANTOS", "OLIVEIRA", "SOUZA", "RODRIGUES", "FERREIRA", "ALVES", "PEREIRA", "LIMA",
                            "GOMES", "COSTA", "RIBEIRO", "MARTINS", "CARVALHO", "ARAUJO", "MELO", "BARBOSA", "CARDOSO"};
const char* kStreets[] = {"RUA DAS FLORES", "AV. BRASIL", "RUA SAO JOSE", "RUA SETE DE SETEMBRO", "TRAVESSA DA PAZ",
                          "RUA DO COMERCIO", "AV. GETULIO VARGAS", "RUA NOVA"};
const char* kDistricts[] = {"CENTRO", "SAO JOSE", "BOA VISTA", "JARDIM AMERICA", "VILA NOVA", "SANTA LUZIA"};
// A municipality: its code as stored in codmunicipio, its name and its state.
struct City {
    int id;
    const char* name;
    const char* uf;
};
const City kCities[] = {{2304400, "FORTALEZA", "CE"}, {2307304, "JUAZEIRO DO NORTE", "CE"}, {2303709, "CAUCAIA", "CE"},
                        {2408102, "NATAL", "RN"},     {2507507, "JOAO PESSOA", "PB"},       {2611606, "RECIFE", "PE"},
                        {2211001, "TERESINA", "PI"}};

// A product's name and sale price; the cost and suggested price are derived from that price.
struct Product {
    const char* name;
    double price;
};
const Product kProducts[] = {{"JOGO DE CAMA CASAL", 89.90}, {"TOALHA DE BANHO", 24.90}, {"LENCOL SOLTEIRO", 39.90},
                             {"PANO DE PRATO (KIT 3)", 12.50}, {"COBERTOR CASAL", 119.00}, {"TAPETE DE SALA", 75.00},
                             {"CORTINA VOIL", 59.90}, {"TRAVESSEIRO", 29.90}, {"EDREDOM SOLTEIRO", 99.00},
                             {"JOGO AMERICANO", 19.90}};

// The two last names are drawn independently, so they may repeat.
QString name(QRandomGenerator& rng)
{
    return QString::fromLatin1(kFirstNames[rng.bounded(int(std::size(kFirstNames)))]) + " "
           + QString::fromLatin1(kLastNames[rng.bounded(int(std::size(kLastNames)))]) + " "
           + QString::fromLatin1(kLastNames[rng.bounded(int(std::size(kLastNames)))]);
}

// The first column of every row of a select, as texts.
bool keysOf(QSqlDatabase& db, const QString& sql, QStringList* keys, QString* error)
{
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        // The message carries the statement after the server's text.
        if (error)
            *error = q.lastError().databaseText() + "\n" + sql;
        return false;
    }
    while (q.next())
        keys->append(q.value(0).toString());
    return true;
}

}  // namespace

// nullopt when the count cannot be read, as opposed to false for "not there".
std::optional<bool> present(QSqlDatabase& db, QString* error)
{
    QSqlQuery q(db);
    if (!q.exec("select count(*) from caddepartamento where coddepto in (1, 2, 3)") || !q.next()) {
        if (error)
            *error = q.lastError().databaseText().isEmpty() ? q.lastError().text() : q.lastError().databaseText();
        return std::nullopt;
    }
    return q.value(0).toInt() > 0;
}

namespace {

// One callback shared by every load; it is empty until setProgress sets it.
std::function<void(const QString&)>& progressReport()
{
    static std::function<void(const QString&)> report;
    return report;
}

// The demo's rows, each subsystem a step; between steps `checkpoint` may commit what is written.
bool fillSteps(QSqlDatabase& db, int scale, QString* error, const std::function<bool(QString*)>& checkpoint);

}  // namespace

void setProgress(std::function<void(const QString& step)> report) { progressReport() = std::move(report); }

// Does nothing when no callback is set.
void reportProgress(const QString& step)
{
    if (progressReport())
        progressReport()(step);
}

Outcome fillOnce(QSqlDatabase& db, int scale, QString* error)
{
    const std::optional<bool> there = present(db, error);
    if (!there)
        return Outcome::Failed;
    if (*there)
        return Outcome::AlreadyThere;
    {
        QSqlQuery q(db);
        // Any customer, product or trip without the demo's departments means data this load must
        // not mix with.
        if (!q.exec("select exists (select 1 from cadcliente) or exists (select 1 from cadprod)"
                    " or exists (select 1 from cadlote)")
            || !q.next()) {
            if (error)
                *error = q.lastError().databaseText().isEmpty() ? q.lastError().text() : q.lastError().databaseText();
            return Outcome::Failed;
        }
        if (q.value(0).toInt() != 0) {
            if (error)
                *error = "the database holds customers, products or trips but not the demo's departments"
                         " (data of its own, or a demo load that stopped half way)";
            return Outcome::Refused;
        }
    }
    // Rolls back and fails; an empty message keeps the error the step already wrote.
    const auto failed = [&](const QString& message) {
        if (error && !message.isEmpty())
            *error = message;
        db.rollback();
        return Outcome::Failed;
    };
    if (!db.transaction())
        return failed(db.lastError().text());
    // A large load commits each step, so no transaction grows past what the server holds well; a
    // small one stays all or nothing.
    const bool whole = scale <= kWholeLoadScale;
    // Counts checkpoint commits, so a failure can say that part of the load stays.
    int committed = 0;
    const auto checkpoint = [&](QString* e) {
        // A whole load ignores checkpoints and stays one transaction until the final commit.
        if (whole)
            return true;
        // Commits the steps so far and opens the transaction for the next ones.
        if (!db.commit() || !db.transaction()) {
            if (e)
                *e = db.lastError().text();
            return false;
        }
        ++committed;
        return true;
    };
    if (!fillSteps(db, scale, error, checkpoint)) {
        if (committed > 0 && error)
            *error += "\nthe steps committed before stay in the database: load the demo into a new database";
        return failed({});
    }
    if (!db.commit())
        return failed(db.lastError().text());
    return Outcome::Written;
}

// No transaction is opened here: what is written commits or rolls back with the caller's.
bool fill(QSqlDatabase& db, int scale, QString* error)
{
    return fillSteps(db, scale, error, [](QString*) { return true; });
}

namespace {

bool fillSteps(QSqlDatabase& db, int scale, QString* error, const std::function<bool(QString*)>& checkpoint)
{
    // A fixed seed makes every load make the same random choices.
    QRandomGenerator rng(20261213);
    QStringList fixed = {
        "insert into cadsecao (secao, OrdemTabela, codepto, codfilial) values ('JOGOS DE CAMA', 1, 1, 1),"
        " ('TOALHAS', 2, 2, 1), ('TAPETES E CORTINAS', 3, 3, 1)",
        "insert into cadveiculo (descricao, marca, modelo, placa, cor, anofab, ano, situacao, combustivel, codfilial) values"
        " ('VAN SPRINTER', 'MERCEDES-BENZ', 'SPRINTER 415', 'PMX1A23', 'BRANCA', '2019', '2020', 'Na Empresa', 'DIESEL', 1),"
        " ('KOMBI', 'VOLKSWAGEN', 'KOMBI 1.4', 'HVK4B56', 'BRANCA', '2012', '2013', 'Na Empresa', 'FLEX', 1),"
        " ('STRADA', 'FIAT', 'STRADA WORKING', 'OSA7C89', 'PRATA', '2021', '2021', 'Na Empresa', 'FLEX', 1)",
        "insert into cadbanco (banco, agencia, contacorrente, numbanco, caixa, codfilial) values"
        " ('CAIXA DA EMPRESA', '', '', '', 'S', 1), ('BANCO DO BRASIL', '1234-5', '98765-4', '001', 'N', 1),"
        " ('CAIXA ECONOMICA FEDERAL', '0456', '00012345-6', '104', 'N', 1)",
        "insert into cadgrupoconta (CodGrupoConta, descricao, codfilial) values (1, 'DESPESAS DE VIAGEM', 1),"
        " (2, 'RECEITAS', 1), (3, 'DESPESAS ADMINISTRATIVAS', 1)",
        "insert into cadcontagerencial (descricao, codgrupoconta, despesa, Fixa, codfilial) values"
        " ('COMBUSTIVEL', 1, 'S', 'N', 1), ('HOSPEDAGEM', 1, 'S', 'N', 1), ('MERENDA', 1, 'S', 'N', 1),"
        " ('ALMOCO', 1, 'S', 'N', 1), ('JANTA', 1, 'S', 'N', 1), ('VENDA DE MERCADORIA', 2, 'N', 'N', 1),"
        " ('ALUGUEL', 3, 'S', 'S', 1), ('AVARIAS DE MERCADORIAS', 3, 'S', 'N', 1)",
    };
    for (const QString& s : fixed)
        if (!run(db, s, error))
            return false;
    // Rows name one another by the keys the server gave, read back: a cluster node hands out keys
    // in steps of the number of nodes, never assume 1, 2, 3.
    QStringList vehicles;
    // The three vehicles in key order; the chiefs take them in that order.
    if (!keysOf(db, "select codveiculo from cadveiculo where placa in ('PMX1A23', 'HVK4B56', 'OSA7C89') order by codveiculo",
                &vehicles, error))
        return false;
    QStringList sections;
    // The three newest matching sections, ordered by OrdemTabela, so index 0 is JOGOS DE CAMA, 1
    // TOALHAS and 2 TAPETES E CORTINAS.
    if (!keysOf(db,
            "select codsecao from (select codsecao, OrdemTabela from cadsecao where secao in ('JOGOS DE CAMA', 'TOALHAS',"
            " 'TAPETES E CORTINAS') order by codsecao desc limit 3) s order by OrdemTabela",
            &sections, error))
        return false;
    if (sections.size() != 3) {
        if (error)
            *error = "the demo's sections were not found";
        return false;
    }

    // Sellers: three chiefs and nine sellers, each chief with a vehicle.
    BatchInsert sellers(db, "insert into cadfunc (nome, Apelido, funcao, cpf, cidade, Uf, dtcadastro, dtadmissao, sexo,"
                            " recebecomissao, Motorista, ativo, tipovendedor, Revenda, supervisor, perccomiss,"
                            " codveiculo, codfilial) values ");
    // Rows 0 to 2 are chiefs with a 5% commission, a vehicle key (or 0 if fewer vehicles came
    // back) and the driver flag; the nine others take 10% and no vehicle.
    for (int i = 0; i < 12; ++i) {
        const bool chief = i < 3;
        const QString n = name(rng);
        const QString row = QStringLiteral("(%1, %2, %3, %4, 'FORTALEZA', 'CE', current_date, '2020-02-01', 'M', 'S', %5,"
                                           " 'S', 'E', 'N', %6, %7, %8, 1)")
                                .arg(sqlText(n), sqlText(n.section(' ', 0, 0) + (chief ? " CHEFE" : "")),
                                     sqlText(chief ? "CHEFE DE EQUIPE" : "VENDEDOR EXTERNO"), sqlText(validCpf(rng)),
                                     sqlText(chief ? "S" : "N"), sqlText(chief ? "S" : "N"),
                                     chief ? "5.0000" : "10.0000", chief ? vehicles.value(i, "0") : QStringLiteral("0"));
        if (!sellers.add(row, error))
            return false;
    }
    if (!sellers.flush(error))
        return false;
    // The twelve sellers just written, the three chiefs first.
    QStringList seller;
    // The twelve newest keys in ascending order, so seller[0..2] are the chiefs and seller[3..11]
    // the sellers.
    if (!keysOf(db, "select codfunc from (select codfunc from cadfunc order by codfunc desc limit 12) s order by codfunc",
                &seller, error))
        return false;
    if (seller.size() != 12) {
        if (error)
            *error = "the demo's sellers were not found";
        return false;
    }
    const QStringList routes = {"('SERTAO CENTRAL - QUIXADA / QUIXERAMOBIM', %1, 'S', 1)",
                                "('CARIRI - JUAZEIRO / CRATO / BARBALHA', %1, 'S', 1)",
                                "('LITORAL OESTE - CAUCAIA / PARAIPABA', %1, 'S', 1)"};
    // Each route is led by one chief, seller[r].
    for (int r = 0; r < routes.size(); ++r)
        if (!run(db, "insert into cadrotavenda (Descricao, CodVendedor, Ativo, codfilial) values " + routes[r].arg(seller[r]),
                 error))
            return false;

    BatchInsert products(db, "insert into cadprod (descricao, Referencia, ean13, codsecao, pcompra, MarkUp, punit, percomis,"
                             " psugestao, pcusto, qtestoque, quota, codfilial) values ");
    // Each scale step repeats the ten products. From scale 2 up, the description gets the step's
    // number, and the reference is REF plus a five-digit number: step 2, product 3 gives REF00204.
    for (int s = 0; s < scale; ++s) {
        for (int i = 0; i < int(std::size(kProducts)); ++i) {
            const Product& p = kProducts[i];
            // Cost is 55% of the price and the suggested price 130% of it; stock is a random 20 to
            // 399.
            const double cost = p.price * 0.55;
            const QString desc = scale == 1 ? QString::fromLatin1(p.name) : QStringLiteral("%1 %2").arg(p.name).arg(s + 1);
            const QString row = QStringLiteral("(%1, %2, '', %3, %4, 81.8182, %5, 10.0000, %6, %4, %7, 0, 1)")
                                    .arg(sqlText(desc), sqlText(QStringLiteral("REF%1").arg(s * 100 + i + 1, 5, 10, QChar('0'))))
                                    .arg(sections[i % 3])
                                    .arg(cost, 0, 'f', 2)
                                    .arg(p.price, 0, 'f', 2)
                                    .arg(p.price * 1.3, 0, 'f', 2)
                                    .arg(rng.bounded(20, 400));
            if (!products.add(row, error))
                return false;
        }
    }
    if (!products.flush(error))
        return false;

    // A hundred customers a scale step, spread over a few municipalities and the nine sellers;
    // internal codes are the state followed by a running number, as the registry generates them.
    reportProgress(QStringLiteral("%1 products").arg(10 * scale));
    BatchInsert customers(db, "insert into cadcliente (codintcli, cliente, cpf, endereco, numero, bairro, cidade, uf, cep,"
                              " codmunicipio, codpais, pais, tel1, dtcadastro, dtnascimento, CodFunc, codfilial) values ",
                          "customers", 100 * scale);
    QHash<QString, int> perState;
    const QDate today = QDate::currentDate();
    for (int i = 0; i < 100 * scale; ++i) {
        const City& c = kCities[rng.bounded(int(std::size(kCities)))];
        // Internal code: the state and a running number per state, so the third customer in CE is
        // CE3.
        const int number = ++perState[QString::fromLatin1(c.uf)];
        const QString row =
            QStringLiteral("(%1, %2, %3, %4, %5, %6, %7, %8, %9, %10, 1058, 'BRASIL', %11, %12, %13, %14, 1)")
                .arg(sqlText(QStringLiteral("%1%2").arg(c.uf).arg(number)), sqlText(name(rng)), sqlText(validCpf(rng)),
                     sqlText(QString::fromLatin1(kStreets[rng.bounded(int(std::size(kStreets)))])),
                     sqlText(QString::number(rng.bounded(1, 2000))),
                     sqlText(QString::fromLatin1(kDistricts[rng.bounded(int(std::size(kDistricts)))])),
                     sqlText(QString::fromLatin1(c.name)), sqlText(QString::fromLatin1(c.uf)),
                     sqlText(QStringLiteral("60%1-000").arg(rng.bounded(100, 999))))
                .arg(c.id)
                .arg(sqlText(QStringLiteral("(85) 9%1-%2").arg(rng.bounded(1000, 9999)).arg(rng.bounded(1000, 9999))),
                     sqlDate(today.addDays(-rng.bounded(0, 1500))), sqlDate(QDate(1950 + rng.bounded(0, 50), 1 + rng.bounded(12), 1 + rng.bounded(28))))
                .arg(seller[3 + rng.bounded(9)]);
        if (!customers.add(row, error))
            return false;
    }
    if (!customers.flush(error))
        return false;

    // A second user linked to a seller; the password is set through the users screen.
    if (!run(db, "insert into cadusuario (login, senha, perfil, depto, CodFunc, status, codfilial)"
                   " select 'VENDAS', '', 1, 'VENDAS', " + seller[3] + ", 'S', 1 from dual"
                   " where not exists (select 1 from cadusuario where login = 'VENDAS')", error))
        return false;

    // The operations on top of the registries, each subsystem in its own file, in the order
    // they build on one another.
    // Each step is entered by one of the office's users at a workstation: the audit names them as
    // it names the program's users.
    const struct {
        const char* name;
        bool (*fill)(QSqlDatabase&, int, QString*);
        const char* user;
        const char* station;
    } steps[] = {{"trips", fillTrips, "VENDAS", "EXPEDICAO-01"},
                 {"kits and pads", fillKitsAndPads, "VENDAS", "EXPEDICAO-01"},
                 {"purchases and damage", fillStock, "ADMIN", "ESCRITORIO-01"},
                 {"settlement", fillSettlement, "VENDAS", "EXPEDICAO-01"},
                 {"receivables", fillFinance, "ADMIN", "ESCRITORIO-01"},
                 {"trip expenses", fillTripExpenses, "ADMIN", "ESCRITORIO-01"},
                 {"collection cards", fillTripCards, "VENDAS", "EXPEDICAO-01"}};
    for (const auto& step : steps) {
        // Before each step a large load commits what came before, so a failure keeps the earlier
        // steps.
        if (!checkpoint(error))
            return false;
        reportProgress(QString::fromLatin1(step.name));
        const QString user = sqlText(QString::fromLatin1(step.user));
        // Session variables name the step's user key, login and workstation for the audit, before
        // the step writes.
        if (!run(db, "set @ventora_codusur = (select min(codusur) from cadusuario where login = " + user + "),"
                     " @ventora_login = " + user + ", @ventora_estacao = " + sqlText(QString::fromLatin1(step.station)),
                 error)
            || !step.fill(db, scale, error))
            return false;
    }
    // The audit variables are cleared, so later statements on this connection are not credited to
    // the last step's user.
    if (!run(db, "set @ventora_codusur = null, @ventora_login = null, @ventora_estacao = null", error))
        return false;
    // Last, so that a load which stopped half way never reads as the demo being there.
    return checkpoint(error)
        && run(db, "insert into caddepartamento (coddepto, departamento) values (1, 'CAMA'), (2, 'MESA E BANHO'),"
                   " (3, 'DECORACAO')",
            error);
}

}  // namespace

}  // namespace DemoData
