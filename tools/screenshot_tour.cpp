// Renders the program's windows to PNG files for review, offscreen: the login window, the main
// window, every screen the command list opens and the windows reached from those screens, each
// in a file named after its class (TfrmCadClientes.png) in the folder given.
//
//   screenshot_tour OUTDIR [--host H] [--port P] [--user U] [--database D]
//
// The server defaults to VENTORA_DB_HOST, _PORT, _USER and VENTORA_DB_NAME (else 127.0.0.1, 3306,
// root, dozodo); the password is read from VENTORA_DB_PASSWORD only. Meant for a database filled
// by `ventora-db demo`.

#include "app/Commands.h"
#include "app/Startup.h"
#include "app/TfrmFiliais.h"
#include "app/TfrmLogin.h"
#include "app/TfrmPrincipal.h"
#include "db/Database.h"
#include "db/Dataset.h"
#include "db/Session.h"
#include "db/SqlHelpers.h"
#include "db/Text.h"
#include "db/StartupConnection.h"
#include "registry/TfmrPesquisaRota.h"
#include "finance/TfrmInadiplencia.h"
#include "registry/TfrmBuscaFornecedor.h"
#include "registry/TfrmBuscaProduto.h"
#include "registry/TfrmImportacao.h"
#include "registry/TfrmProcMunicipios.h"
#include "registry/TfrmRecebeValor.h"
#include "registry/TfrmkitCliente.h"
#include "registry/TfrmpesquisaVeiculos.h"
#include "registry/TfrmprocuraRepre.h"
#include "settings/TfrmComissaoParam.h"
#include "settings/TfrmPerfis.h"
#include "settlement/SettlementTrip.h"
#include "settlement/TfrmCadastraCliente.h"
#include "settlement/TfrmPrestaContasDireto.h"
#include "settlement/TfrmPrestacaoDeContas.h"
#include "settlement/TfrmTrocaBuscaProduto.h"
#include "settlement/TfrmProcuraCliente.h"
#include "settlement/print/SettlementPrints.h"
#include "trips/TfrmVendedorViagem.h"
#include "trips/TfrmLancBloco.h"
#include "trips/TfrmLancBlocoAvulso.h"
#include "trips/TfrmprocuraViagem.h"
#include "trips/TfrmfichasCobrar.h"
#include "trips/PadPrints.h"
#include "report/PreviewWindow.h"
#include "ui/Messages.h"
#include "ui/Platform.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCommandLineParser>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QPixmap>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <cstdio>
#include <array>
#include <functional>
#include <optional>

namespace {

// Windows reached other than by a command of the main window, opened as their opener opens them.
// A screen that brings a search dialog or a sub-screen adds a line here.
struct ExtraShot {
    // Label printed on the terminal when open gives back no window.
    const char* what;
    // Builds the window with the main window as owner; gives null when the demo data it needs is
    // absent, which main counts as a failure.
    std::function<QWidget*(QWidget* owner)> open;
    // Also one picture per page of its page control `PageControl1`, named "<class>-<page>.png".
    bool perPage = false;
};
// The kit list of the first customer holding a kit (else of the first customer), as the customer
// list's "Lançar Pagamentos" opens it.
TfrmkitCliente* firstCustomerKits(QWidget* owner)
{
    QSqlQuery q(Db::connection());
    // The left join keeps customers without kits; sorting on "codclientekit is null" puts
    // customers with a kit first (false sorts before true), then the lowest kit code, then the
    // lowest customer code, so a customer holding a kit wins whenever one exists.
    if (!q.exec("select c.codcli, c.cliente, c.cpf from cadcliente c left join clientekit k on k.codcli = c.codcli"
                " order by k.codclientekit is null, k.codclientekit, c.codcli limit 1")
        || !q.next())
        return nullptr;
    // The customer code is passed on as its QVariant, the name and CPF as strings.
    return new TfrmkitCliente(q.value(0), q.value(1).toString(), q.value(2).toString(), owner);
}

// The trip on the road that set out last: its code, route and chief.
std::optional<std::array<int, 3>> tripOnTheRoad()
{
    QSqlQuery q(Db::connection());
    // An arrival date of today or later counts as still on the road; the latest departure wins,
    // and on a tie the highest trip code.
    if (!q.exec("select codlote, codrota, CodFunc from cadlote where dtchegada >= current_date"
                " order by dtsaida desc, codlote desc limit 1")
        || !q.next())
        return std::nullopt;
    // Array order is trip code, route, chief, which is how the callers read indexes 0, 1 and 2.
    return std::array<int, 3>{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt()};
}

// The trip that came back last, as the settlement selection lists it.
std::optional<SettlementTrip> tripBack()
{
    QSqlQuery q(Db::connection());
    // Only trips whose arrival is before today. The if uses nome when the apelido is one character
    // long; a null apelido becomes 0 through ifnull, whose length is also 1, so a missing apelido
    // gives the name too.
    if (!q.exec("select l.codlote, l.CodFunc, l.codrota, l.lote, r.Descricao, v.descricao, l.placa,"
                " if(length(ifnull(f.apelido, 0)) = 1, f.nome, f.apelido), l.dtsaida, l.dtchegada"
                " from cadlote l join cadrotavenda r on r.CodRotaVenda = l.codrota"
                " join cadveiculo v on v.codveiculo = l.codveiculo join cadfunc f on f.codfunc = l.CodFunc"
                " where l.dtchegada < current_date order by l.dtchegada desc, l.codlote desc limit 1")
        || !q.next())
        return std::nullopt;
    // Filled in the column order of the select above, index 0 to 9.
    SettlementTrip t;
    t.codlote = q.value(0).toInt();
    t.codfunc = q.value(1).toInt();
    t.codrota = q.value(2).toInt();
    t.lote = q.value(3).toString();
    t.rota = q.value(4).toString();
    t.veiculo = q.value(5).toString();
    t.placa = q.value(6).toString();
    t.funcionario = q.value(7).toString();
    t.dtsaida = q.value(8).toDate();
    t.dtchegada = q.value(9).toDate();
    return t;
}

// A collection card of a trip back, settled with a payment and a remainder when there is one.
std::optional<CollectionCard> settledCard()
{
    QSqlQuery q(Db::connection());
    // Among cards of trips already back, the card whose block has the most receivables rows comes
    // first, then the latest arrival, then the lowest kit row.
    if (!q.exec("select k.codbloco, k.codcli, k.codrepresentante, k.CodLote, k.numficha, c.cliente from clientekit k"
                " join cadcliente c on c.codcli = k.codcli join cadlote l on l.codlote = k.CodLote"
                " where l.dtchegada < current_date order by (select count(*) from contasreceber r"
                " where r.codbloco = k.codbloco) desc, l.dtchegada desc, k.codclientekit limit 1")
        || !q.next())
        return std::nullopt;
    CollectionCard card;
    card.codbloco = q.value(0).toInt();
    card.codcli = q.value(1).toInt();
    card.codrepresentante = q.value(2).toInt();
    card.codlote = q.value(3).toInt();
    card.numficha = q.value(4).toInt();
    card.cliente = q.value(5).toString();
    return card;
}

// The customer import with a small sheet of good and refused rows opened.
QWidget* customerImport(QWidget* owner)
{
    // Static so the folder and the sheet in it outlive this call while the screen reads them; the
    // folder goes only when the program ends.
    static QTemporaryDir dir;
    QFile f(dir.filePath("clientes.csv"));
    if (!f.open(QIODevice::WriteOnly))
        return nullptr;
    // A semicolon-separated sheet with its header row first and six customer rows written as raw
    // bytes, mixing formatted and bare CPF numbers and leaving some columns empty.
    f.write("Nome;CPF;C\xC3\xB3" "digo;Cidade;UF;Telefone;Vendedor\n"
            "MARIA DAS DORES;529.982.247-25;;Recife;PE;(81) 3333-0101;\n"
            "JOS\xC3\x89 PEREIRA;111.444.777-35;;S\xC3\xA3o Paulo;SP;(11) 4444-0202;\n"
            "CARLOS SOUZA;123.456.789-00;;Recife;PE;;\n"
            "ANA LIMA;;;Atl\xC3\xA2ntida;XX;;\n"
            "BEATRIZ COSTA;52998224725;;Olinda;PE;;\n"
            "PAULO ROCHA;98765432100;;Caruaru;PE;;NINGU\xC3\x89M\n");
    // Closed before the screen opens the file, so all the bytes written are on disk when it reads
    // them.
    f.close();
    auto* screen = new TfrmImportaClientes(owner);
    // Loads the sheet at once so the picture shows its rows.
    screen->abrePlanilha(f.fileName());
    return screen;
}

// Walked in this order by main after the command screens; each window is shot and then deleted.
const ExtraShot kExtraShots[] = {
    {"customer import", customerImport},
    {"branch list", [](QWidget* owner) -> QWidget* { return new TfrmFiliais(owner); }},
    {"product search", [](QWidget* owner) -> QWidget* { return new TfrmBuscaProduto(owner); }},
    {"supplier search", [](QWidget* owner) -> QWidget* { return new TfrmBuscaFornecedor(owner); }},
    {"employee search", [](QWidget* owner) -> QWidget* { return new TfrmprocuraRepre(owner); }},
    {"vehicle search", [](QWidget* owner) -> QWidget* { return new TfrmpesquisaVeiculos(owner); }},
    {"route search", [](QWidget* owner) -> QWidget* { return new TfmrPesquisaRota(owner); }},
    {"trip sellers", [](QWidget* owner) -> QWidget* {
         const auto trip = tripOnTheRoad();
         // Trip code and chief of the trip on the road, with an empty third argument.
         return trip ? new TfrmVendedorViagem((*trip)[0], (*trip)[2], {}, owner) : nullptr;
     }},
    {"trip cards", [](QWidget* owner) -> QWidget* {
         const auto trip = tripOnTheRoad();
         if (!trip)
             return nullptr;
         auto* cards = new TfrmfichasCobrar((*trip)[0], (*trip)[1], {}, owner);
         // Runs the search at once so the picture shows the trip's cards instead of an empty list.
         cards->pesquisar();
         return cards;
     }},
    {"block entry", [](QWidget* owner) -> QWidget* { return new TfrmLancBloco(owner); }},
    {"trip search", [](QWidget* owner) -> QWidget* { return new TfrmprocuraViagem(owner); }},
    {"loose pad", [](QWidget* owner) -> QWidget* {
         const auto trip = tripBack();
         // Opened for the trip that came back last; without one the entry counts as missing data.
         return trip ? new TfrmLancBlocoAvulso(trip->codlote, owner) : nullptr;
     }},
    {"trip settlement", [](QWidget* owner) -> QWidget* {
         const auto trip = tripBack();
         // The trailing true asks main for one more picture per tab of PageControl1.
         return trip ? new TfrmPrestaContasDireto(*trip, owner) : nullptr;
     },
     true},
    {"card settlement", [](QWidget* owner) -> QWidget* {
         const auto card = settledCard();
         // Needs a card of a trip back; without one no window is opened.
         return card ? new TfrmPrestacaoDeContas(*card, owner) : nullptr;
     }},
    {"exchange product search", [](QWidget* owner) -> QWidget* { return new TfrmTrocaBuscaProduto(owner); }},
    {"customer search", [](QWidget* owner) -> QWidget* { return new TfrmProcuraCliente({}, owner); }},
    {"field registration", [](QWidget* owner) -> QWidget* { return new TfrmCadastraCliente(nullptr, owner); }},
    {"commission bands", [](QWidget* owner) -> QWidget* { return new TfrmComissaoParam(owner); }},
    {"profiles and rights", [](QWidget* owner) -> QWidget* { return new TfrmPerfis(owner); }},
    {"municipality search", [](QWidget* owner) -> QWidget* { return new TfrmProcMunicipios(owner); }},
    {"customer kits", [](QWidget* owner) -> QWidget* { return firstCustomerKits(owner); }},
    {"defaulter's receivables", [](QWidget* owner) -> QWidget* {
         QSqlQuery q(Db::connection());
         // The customer with the most unpaid receivables, those with a null dtquitacao, and the
         // lowest customer code on a tie.
         if (!q.exec("select r.codcli from contasreceber r join cadcliente c on c.codcli = r.codcli"
                     " where r.dtquitacao is null group by r.codcli order by count(*) desc, r.codcli limit 1")
             || !q.next())
             return nullptr;
         return new TfrmInadiplencia(q.value(0), owner);
     }},
    {"payment receipt", [](QWidget* owner) -> QWidget* {
         TfrmkitCliente* kits = firstCustomerKits(owner);  // freed with the main window
         // The receipt works on the kit list's kits and is owned by that list; when the list is
         // empty or absent no receipt is made and the null is reported as missing data.
         return kits && !kits->kits()->isEmpty() ? new TfrmRecebeValor(kits->kits(), kits) : nullptr;
     }},
};

// Nobody answers: boxes are noted on the terminal and take their default button.
class NotedMessages : public Messages::Service {
public:
    // Every box is answered with its default button without waiting, so a screen that asks goes on
    // with that button.
    Messages::Button show(const Messages::Box& box) override
    {
        std::fprintf(stderr, "  message: %s\n", qPrintable(box.text));
        return box.defaultButton;
    }
    // Prompts are logged and answered with no value.
    std::optional<QString> input(const Messages::Input& in) override
    {
        std::fprintf(stderr, "  input: %s\n", qPrintable(in.prompt));
        return std::nullopt;
    }
};

// Nothing is started, fetched or chosen.
class InertPlatform : public Platform::Service {
public:
    // Every file dialog gives an empty name and every program start, download and internet check
    // gives false, so no screen waits on the user or reaches outside during the tour.
    QString openFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
    bool startProgram(const QString&, const QStringList&) override { return false; }
    bool download(const QString&, const QString&) override { return false; }
    bool hasInternet() override { return false; }
};

// Three rounds of deferred deletes and event processing, so windows deleted with deleteLater are
// gone and events posted in reply to earlier ones are handled before a picture is taken.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// Counts pictures not written and windows not opened; any nonzero count makes main return 1.
int g_failures = 0;

// Shows the window, lets it settle and writes its picture; the file is named after its class.
void shoot(QWidget* w, const QString& folder, const QString& suffix = {})
{
    w->show();
    settle();
    // Class name plus the optional suffix, so a tab page of TfrmPrestaContasDireto becomes
    // "TfrmPrestaContasDireto-<tab text>.png".
    const QString file = QDir(folder).filePath(QString::fromLatin1(w->metaObject()->className()) + suffix + ".png");
    if (w->grab().save(file)) {
        // Written paths go to stdout and warnings to stderr, so the list of pictures can be read
        // apart from the notes.
        std::printf("%s\n", qPrintable(file));
        // Each screen is meant to show demo data: a list left empty is named, for the demo to fill.
        for (QAbstractItemView* v : w->findChildren<QAbstractItemView*>())
            if (v->isVisible() && v->model() && v->model()->rowCount() == 0)
                std::fprintf(stderr, "  %s: %s shows no rows\n", w->metaObject()->className(), qPrintable(v->objectName()));
    } else {
        // A picture that cannot be saved is counted, and the tour goes on with the next window.
        std::fprintf(stderr, "could not write %s\n", qPrintable(file));
        ++g_failures;
    }
}

// The first page of a report in its preview window, as Preview-<name>.png.
void shootPreview(const Printable* doc, const char* name, const QString& folder,
                  PreviewWindow::Zoom zoom = PreviewWindow::Zoom::FitWidth)
{
    // A report that was not built is only noted on the terminal; it does not count as a failure.
    if (!doc) {
        std::fprintf(stderr, "  preview %s: not built\n", name);
        return;
    }
    PreviewWindow window(*doc);
    // A fixed size, so every preview picture has the same dimensions.
    window.resize(1000, 760);
    window.setZoom(zoom);
    window.show();
    // Always the first page, whatever the report's length.
    window.showPage(0);
    settle();
    const QString file = QDir(folder).filePath(QString("Preview-%1.png").arg(QString::fromLatin1(name)));
    if (window.grab().save(file)) {
        std::printf("%s\n", qPrintable(file));
    } else {
        std::fprintf(stderr, "could not write %s\n", qPrintable(file));
        ++g_failures;
    }
}

void shootPreview(const std::optional<TextDocument>& doc, const char* name, const QString& folder)
{
    // An empty optional becomes null, which the pointer version reports as not built; a filled one
    // is passed by address for the length of this call.
    shootPreview(doc ? &*doc : nullptr, name, folder);
}

void shootPreview(const std::optional<BandedReport>& doc, const char* name, const QString& folder,
                  PreviewWindow::Zoom zoom = PreviewWindow::Zoom::FitWidth)
{
    // Same as the text overload, passing the zoom on.
    shootPreview(doc ? &*doc : nullptr, name, folder, zoom);
}

// The settlement printouts of the trip that came back last.
void shootSettlementPreviews(const QString& folder)
{
    // Without a trip back none of the settlement printouts are shot, and that does not count as a
    // failure.
    const auto trip = tripBack();
    if (!trip) {
        std::fprintf(stderr, "  settlement previews: no trip back\n");
        return;
    }
    using namespace SettlementPrints;
    // One printing time shared by all printouts of this run.
    const Impresso agora = Impresso::agora();
    // The trip's code text, used both by the printouts and inside the queries below.
    const QString t = trip->code();
    shootPreview(prestacaoContas(t, trip->funcionario, trip->rota, agora), "PrestacaoDeContas", folder);
    QSqlQuery q(Db::connection());
    // The expense group comes from the first row of paramgerais; it stays empty when the query
    // fails or finds no row.
    const QString grupo = q.exec("select grupoContaViagem from paramgerais limit 1") && q.next() ? q.value(0).toString() : QString();
    shootPreview(despesas(t, trip->funcionario, trip->rota, grupo, agora), "Despesas", folder);
    shootPreview(comissao(t, trip->rota, agora), "Comissao", folder);
    // The first block of the trip that has a customer, lowest kit then lowest card number; without
    // one the customer card preview is left out.
    if (q.exec("select b.codbloco, b.codcli, f.Apelido from cadbloco b left join cadfunc f on f.codfunc = b.codfunc"
               " where b.codlote = " + t + " and b.codcli > 0 order by b.codkit, b.numficha limit 1")
        && q.next())
        shootPreview(fichaCliente(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), trip->rota, agora),
                     "Ficha", folder);
    shootPreview(detalhesBloco(agora), "DetalhesDoBloco", folder);
    // The cards of this trip; when it has none, the first three kit rows of any trip are used so
    // the collection cards preview still has content.
    QStringList cards;
    if (q.exec("select codclientekit from clientekit where CodLote = " + t + " order by codclientekit"))
        while (q.next())
            cards << q.value(0).toString();
    if (cards.isEmpty() && q.exec("select codclientekit from clientekit order by codclientekit limit 3"))
        while (q.next())
            cards << q.value(0).toString();
    shootPreview(fichasCobranca(cards, false), "Fichas", folder);
}

// Block entry's pad printouts for the trip and kit of the first pad made.
void shootPadPreviews(const QString& folder)
{
    QSqlQuery q(Db::connection());
    // The first pad made, lowest codbloco; the left join keeps it when its trip's route is
    // missing, leaving the route description null.
    if (!q.exec("select b.codviagem, b.codkit, k.descricao, r.Descricao from cadbloco b"
                " join cadkit k on k.codkit = b.codkit join cadlote l on l.codlote = b.codviagem"
                " left join cadrotavenda r on r.CodRotaVenda = l.codrota order by b.codbloco limit 1")
        || !q.next()) {
        std::fprintf(stderr, "  pad previews: no pads\n");
        return;
    }
    const PadListRow row{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()};
    shootPreview(TfrmRelKit(row).start(), "TfrmRelKit", folder);
    shootPreview(TfrmContratoBrutos(row).build(), "TfrmContratoBrutos", folder);
    shootPreview(TfrmPrestacaoContas(row).build(), "TfrmPrestacaoContas", folder);
    // Wrapped in an optional so the text document overload takes it.
    shootPreview(std::optional<TextDocument>(fichasCadastro(row.rota, 1, 1)), "FichasCadastro", folder);

    // A kit of 53 lines, as offices assemble them: made for the pictures in a transaction that is
    // rolled back, so the database stays as it was.
    QSqlDatabase db = Db::connection();
    // Without a transaction nothing is inserted and the 53-line pictures are left out.
    if (!db.transaction()) {
        std::fprintf(stderr, "  53-line kit: no transaction\n");
        return;
    }
    PadListRow grande = row;
    grande.descricao = QStringLiteral("KIT DE 53 PEÇAS");
    // Products enough for the kit: copies of the demo's, numbered.
    QString ultimo;
    // The chain stops at its first failing step. ultimo is the highest product code before the
    // copies, so products above it are exactly the new ones. The cross join with the numbers 1 to
    // 10 gives each demo product up to ten numbered copies, cut at 53 in order of copy number then
    // product: six demo products give 60 candidates, 53 inserted; fewer than six give fewer than
    // 53. last_insert_id supplies the new kit's code, the first pad of the same trip is copied as
    // one card of that kit, and each new product goes in as one item at its unit price.
    const bool made = q.exec("select coalesce(max(codprod), 0) from cadprod") && q.next()
        && !(ultimo = q.value(0).toString()).isEmpty()
        && q.exec("insert into cadprod (descricao, Referencia, punit, psugestao, percomis, pcusto, codsecao, codfilial)"
                  " select concat(p.descricao, ' ', n.n), concat(coalesce(p.Referencia, ''), '-', n.n), p.punit,"
                  " p.psugestao, p.percomis, p.pcusto, p.codsecao, p.codfilial from cadprod p cross join (select 1 n"
                  " union all select 2 union all select 3 union all select 4 union all select 5 union all select 6"
                  " union all select 7 union all select 8 union all select 9 union all select 10) n"
                  " order by n.n, p.codprod limit 53")
        && q.exec("insert into cadkit (descricao, qtitens, dtkit, codusuario, usuario) values ('KIT DE 53 PEÇAS', 53,"
               " current_date, 1, 'ADMIN')")
        && q.exec("select last_insert_id()") && q.next() && !(grande.codkit = q.value(0).toString()).isEmpty()
        && q.exec("insert into cadbloco (descricao, codviagem, codlote, codkit, numficha, dtsaida, dtprevisao, codusur,"
                  " usuario, totalkit, vltotal, qtkits) select 'KIT DE 53 PEÇAS', codviagem, codlote, " + grande.codkit
                  + ", 1, dtsaida, dtprevisao, codusur, usuario, 0, 0, 1 from cadbloco where codviagem = "
                  + SomenteNumeros(row.codviagem) + " order by codbloco limit 1")
        && q.exec("insert into cadblocoitens (codbloco, codlote, codprod, qt, punit, vlliq, perccomissao, prsugerido)"
                  " select b.codbloco, b.codlote, p.codprod, 1, p.punit, p.punit, p.percomis, p.psugestao from cadprod p"
                  " join cadbloco b on b.codkit = " + grande.codkit + " where p.codprod > " + ultimo
                  + " order by p.codprod");
    // When any step failed, the database's last error is printed instead of the pictures.
    if (made) {
        // The whole sheet: that everything fits is what the pictures show.
        const auto inteira = PreviewWindow::Zoom::FitPage;
        // Fit to page so the whole sheet of the 53-line kit is in one picture.
        shootPreview(TfrmRelKit(grande).build(), "TfrmRelKit-53", folder, inteira);
        shootPreview(TfrmContratoBrutos(grande).build(), "TfrmContratoBrutos-53", folder, inteira);
        shootPreview(TfrmPrestacaoContas(grande).build(), "TfrmPrestacaoContas-53", folder, inteira);
    } else {
        std::fprintf(stderr, "  53-line kit: %s\n", qPrintable(q.lastError().text()));
    }
    // Rolled back whether or not the kit was made, so the copied products, the kit, the pad and
    // its items all go; the pictures were taken before this.
    db.rollback();
}

void loginAsFirstUser()
{
    QSqlQuery q(Db::connection());
    // The lowest user code becomes the session user; with no user row, or a failed query, the
    // session fields are left as they were.
    if (q.exec("select codusur, login, perfil from cadusuario order by codusur limit 1") && q.next()) {
        Session::CodUsuarioLogado = q.value(0).toString();
        Session::LoginUsuarioLogado = q.value(1).toString();
        Session::PerfilUsuarioLogado = q.value(2).toString();
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // Offscreen unless the environment already names a platform; it must be set before
    // QApplication is built.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QCommandLineParser args;
    args.setApplicationDescription("Renders the program's windows to PNG files named after their classes.");
    args.addHelpOption();
    args.addPositionalArgument("outdir", "folder for the pictures");
    // Each default comes from its environment variable, else the literal; a value given on the
    // command line overrides both.
    const QCommandLineOption host("host", "database server", "host", qEnvironmentVariable("VENTORA_DB_HOST", "127.0.0.1"));
    const QCommandLineOption port("port", "server port", "port", qEnvironmentVariable("VENTORA_DB_PORT", "3306"));
    const QCommandLineOption user("user", "database user", "user", qEnvironmentVariable("VENTORA_DB_USER", "root"));
    const QCommandLineOption database("database", "database name", "name", qEnvironmentVariable("VENTORA_DB_NAME", "dozodo"));
    args.addOptions({host, port, user, database});
    args.process(app);
    if (args.positionalArguments().size() != 1)
        args.showHelp(2);
    const QString folder = args.positionalArguments().first();
    // mkpath also succeeds when the folder already exists, so a reused folder gets its pictures
    // overwritten.
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(folder));
        return 1;
    }

    Startup::applyLook(app);
    // Installed before any window opens, so no box waits for an answer and no file dialog or
    // program blocks the tour.
    Messages::install(std::make_unique<NotedMessages>());
    Platform::install(std::make_unique<InertPlatform>());
    Messages::installDatabaseErrorBox();
    StartupConnection::registerAfterConnectStep();

    ConnectionParams p;
    p.host = args.value(host);
    p.port = args.value(port).toInt();
    p.user = args.value(user);
    // The password has no command-line option and comes only from the environment; unset, it is
    // empty.
    p.password = qEnvironmentVariable("VENTORA_DB_PASSWORD");
    p.database = args.value(database);
    Db::configure(p);
    QString error;
    // Ends with exit code 1 and the reason when the connection cannot be opened, before any window
    // is built.
    if (!Db::open(&error)) {
        std::fprintf(stderr, "cannot connect: %s\n", qPrintable(error));
        return 1;
    }

    {
        // Scoped so the login window is destroyed before the session is set and the main window
        // built.
        TfrmLogin login;
        // A filled user name, so the picture shows the field in use.
        login.ValorNome->setText("ADMIN");
        shoot(&login, folder);
    }
    loginAsFirstUser();

    TfrmPrincipal main;
    main.resize(1280, 720);
    shoot(&main, folder);  // showing it fixes the current branch

    // Only commands reported runnable are opened; each screen is shot, deleted and the events
    // settled before the next opens.
    for (const Command& c : Commands::all()) {
        if (!c.runnable())
            continue;
        QDialog* screen = c.open(&main);
        shoot(screen, folder);
        delete screen;
        settle();
    }
    // The extra windows come after the commands, so they open with the session and branch already
    // set by the main window.
    for (const ExtraShot& extra : kExtraShots) {
        QWidget* w = extra.open(&main);
        if (!w) {
            std::fprintf(stderr, "  %s: not opened (no demo data for it)\n", extra.what);
            ++g_failures;
            continue;
        }
        shoot(w, folder);
        // Only perPage entries look for the tab widget; a missing PageControl1 leaves just the
        // single picture. Each tab is selected in turn and shot with "-" and its tab text added to
        // the file name.
        if (auto* pages = extra.perPage ? w->findChild<QTabWidget*>(QStringLiteral("PageControl1")) : nullptr) {
            for (int i = 0; i < pages->count(); ++i) {
                pages->setCurrentIndex(i);
                shoot(w, folder, "-" + pages->tabText(i));
            }
        }
        // Deletes only the window opened; an owner made on the way, such as the kit list behind
        // the receipt, stays with the main window.
        delete w;
        settle();
    }
    // The report previews come last; only unwritten pictures from them add to the failure count.
    shootSettlementPreviews(folder);
    shootPadPreviews(folder);
    // Exit code 0 only when every picture was written and every extra window opened.
    return g_failures == 0 ? 0 : 1;
}
