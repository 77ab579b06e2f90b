#include "app/Commands.h"

#include "db/Database.h"
#include "db/Rights.h"
#include "finance/TfrmAuditoria.h"
#include "finance/TfrmBaixaContasReceber.h"
#include "finance/TfrmClientesInadiplentes.h"
#include "finance/TfrmRelClientes.h"
#include "finance/TfrmRelRotas.h"
#include "finance/TfrmVendaRepresentante.h"
#include "registry/TfrmCadBancos.h"
#include "registry/TfrmCadClientes.h"
#include "registry/TfrmCadFornecedor.h"
#include "registry/TfrmCadFunc.h"
#include "registry/TfrmCadProdutos.h"
#include "registry/TfrmCadRotas.h"
#include "registry/TfrmCadSecao.h"
#include "registry/TfrmCadVeiculos.h"
#include "registry/TfrmCadastoGrupoContas.h"
#include "registry/TfrmCadastroContaGerencial.h"
#include "registry/TfrmPromocoes.h"
#include "registry/TfrmImportacao.h"
#include "settings/TfrmCadUsuario.h"
#include "settings/TfrmCadastroEmpresa.h"
#include "settings/TfrmParametros.h"
#include "settlement/TfrmPrestaContaBloco.h"
#include "trips/TfrmCadLote.h"
#include "trips/TfrmCompraMercadoria.h"
#include "trips/TfrmLancarAvaria.h"
#include "trips/TfrmMontaKit.h"
#include "ui/CommandList.h"
#include "ui/RightsCheck.h"

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QSet>

// A screen joins the program here: its command goes into the command list (ui/CommandList.cpp),
// its screen into the table below.

namespace Commands {

namespace {

// The screen each command opens; a command of the list that is not here has nothing to run.
const QHash<QString, ScreenFactory>& screens()
{
    static const QHash<QString, ScreenFactory> table{
        {"OpEmpresa", makeScreen<TfrmCadastroEmpresa>},
        {"OpVendedorExterno", makeScreen<TfrmCadFunc>},
        {"OpUsuarios", makeScreen<TfrmCadUsuario>},
        {"OpVeiculos", makeScreen<TfrmCadVeiculos>},
        {"OpRotas", makeScreen<TfrmCadRotas>},
        {"OpParametros", makeScreen<TfrmParametros>},
        {"OpSecao", makeScreen<TfrmCadSecao>},
        {"OpGrupoContas", makeScreen<TfrmCadastoGrupoContas>},
        {"OpContasGer", makeScreen<TfrmCadastroContaGerencial>},
        {"OpAuditoria", makeScreen<TfrmAuditoria>},
        {"OpImportarClientes", makeScreen<TfrmImportaClientes>},
        {"OpImportarProdutos", makeScreen<TfrmImportaProdutos>},
        {"OpProdutos", makeScreen<TfrmCadProdutos>},
        {"OpClientes", makeScreen<TfrmCadClientes>},
        {"OpCadFornecedores", makeScreen<TfrmCadFornecedor>},
        {"OpBancos", makeScreen<TfrmCadBancos>},
        {"OpViagem", makeScreen<TfrmCadLote>},
        {"OpLancarAvaria", makeScreen<TfrmLancarAvaria>},
        {"OpContasReceber", makeScreen<TfrmBaixaContasReceber>},
        {"OpCompraMercadoria", makeScreen<TfrmCompraMercadoria>},
        {"OpPromocoes", makeScreen<TfrmPromocoes>},
        {"OpPrestContas", makeScreen<TfrmPrestaContaBloco>},
        {"OpMontKit", makeScreen<TfrmMontaKit>},
        {"OpVendas", makeScreen<TfrmRelRotas>},
        {"OpVendaRepresentante", makeScreen<TfrmVendaRepresentante>},
        {"OpRelacao", makeScreen<TfrmRelClientes>},
        {"OpCliInadiplentes", makeScreen<TfrmClientesInadiplentes>},
    };
    return table;
}

}  // namespace

const QList<Command>& all()
{
    static const QList<Command> list = [] {
        QList<Command> made;
        QSet<QString> named;
        for (const CommandEntry& e : CommandList::all()) {
            const QString name = QString::fromLatin1(e.name);
            made.append({name, QString::fromUtf8(e.caption), QString::fromLatin1(e.category), screens().value(name)});
            named.insert(name);
        }
        // A screen under a name the list lacks could never be opened: a slip caught on the first run.
        for (auto it = screens().cbegin(); it != screens().cend(); ++it)
            if (!named.contains(it.key()))
                qFatal("screen bound to %s, which is not in the command list", qPrintable(it.key()));
        return made;
    }();
    return list;
}

const Command* find(const QList<Command>& list, const QString& name)
{
    for (const Command& c : list)
        if (c.name == name)
            return &c;
    return nullptr;
}

const Command* find(const QString& name) { return find(all(), name); }

bool run(const Command& command, QWidget* owner)
{
    if (!command.open)
        return false;
    // However the command was started, a profile that may not use it opens nothing.
    if (!Rights::check(command.name))
        return false;
    // A screen whose opening queries failed would show as if there were no data: it does not open,
    // and of its failures only the first is shown (one lost connection fails every query).
    const Db::ErrorReporter reporter = Db::errorReporter();
    QString message, detail;
    Db::setErrorReporter([&](const QString& m, const QString& d) {
        if (message.isEmpty()) {
            message = m;
            detail = d;
        }
    });
    // A screen may free itself on close; the guard then reads null and nothing is freed twice.
    QPointer<QDialog> screen = command.open(owner);
    Db::setErrorReporter(reporter);
    if (!message.isEmpty()) {
        delete screen.data();
        Db::reportError(message, detail);
        return false;
    }
    if (!screen)
        return false;
    screen->exec();
    delete screen.data();
    return true;
}

}  // namespace Commands
