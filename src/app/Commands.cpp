#include "app/Commands.h"

#include "db/Rights.h"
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
#include "registry/TfrmPromocoes.h"
#include "registry/TfrmCadastoGrupoContas.h"
#include "registry/TfrmCadastroContaGerencial.h"
#include "registry/TfrmImportacao.h"
#include "settings/TfrmCadUsuario.h"
#include "settings/TfrmCadastroEmpresa.h"
#include "settings/TfrmParametros.h"
#include "trips/TfrmCadLote.h"
#include "trips/TfrmCompraMercadoria.h"
#include "settlement/TfrmPrestaContaBloco.h"
#include "trips/TfrmLancarAvaria.h"
#include "trips/TfrmMontaKit.h"

#include "db/Database.h"

#include <QDialog>
#include <QPointer>

// A screen joins the program here: include it and put makeScreen<TfrmX> in its command's line.

namespace Commands {

const QList<Command>& all()
{
    // name, caption, category, screen
    static const QList<Command> list{
        {"OpEmpresa", "EMPRESA", "CADASTROS", makeScreen<TfrmCadastroEmpresa>},                       // TfrmCadastroEmpresa
        {"OpVendedorExterno", "VENDEDOR EXTERNO", "CADASTROS", makeScreen<TfrmCadFunc>},      // TfrmCadFunc
        {"OpUsuarios", "USUARIOS", "CADASTROS", makeScreen<TfrmCadUsuario>},                     // TfrmCadUsuario
        {"OpVeiculos", "VEÍCULOS", "CADASTROS", makeScreen<TfrmCadVeiculos>},                     // TfrmCadVeiculos
        {"OpRotas", "ROTAS", "CADASTROS", makeScreen<TfrmCadRotas>},                           // TfrmCadRotas
        {"OpParametros", "PARÂMETROS", "CADASTROS", makeScreen<TfrmParametros>},                 // TfrmParametros
        {"OpMais", "MAIS", "CADASTROS", nullptr},                             // a menu, no screen
        {"OpSecao", "SEÇÃO", "CADASTROS", makeScreen<TfrmCadSecao>},                           // TfrmCadSecao
        {"OpGrupoContas", "GRUPO DE CONTAS", "CADASTROS", makeScreen<TfrmCadastoGrupoContas>},           // TfrmCadastoGrupoContas
        {"OpContasGer", "CONTAS GERENCIAIS", "CADASTROS", makeScreen<TfrmCadastroContaGerencial>},           // TfrmCadastroContaGerencial
        {"OpImportarClientes", "Importar clientes...", "CADASTROS", makeScreen<TfrmImportaClientes>},
        {"OpImportarProdutos", "Importar produtos...", "CADASTROS", makeScreen<TfrmImportaProdutos>},
        {"OpProdutos", "PRODUTOS", "CADASTROS", makeScreen<TfrmCadProdutos>},                     // TfrmCadProdutos
        {"OpClientes", "CLIENTES", "CADASTROS", makeScreen<TfrmCadClientes>},  // TfrmCadClientes
        {"OpCadFornecedores", "CADASTRO DE FORNECEDORES", "CADASTROS", makeScreen<TfrmCadFornecedor>},  // TfrmCadFornecedor
        {"OpBancos", "BANCOS", "CADASTROS", makeScreen<TfrmCadBancos>},                         // TfrmCadBancos
        {"OpViagem", "VIAGEM", "OPERACOES", makeScreen<TfrmCadLote>},            // TfrmCadLote
        {"OpLancarAvaria", "LANÇAR AVARIA", "OPERACOES", makeScreen<TfrmLancarAvaria>},  // TfrmLancarAvaria
        {"OpContasReceber", "BAIXAR CONTAS A RECEBE", "OPERACOES", makeScreen<TfrmBaixaContasReceber>},  // TfrmBaixaContasReceber
        {"OpCompraMercadoria", "COMPRA DE MERCADORIA", "OPERACOES", makeScreen<TfrmCompraMercadoria>},  // TfrmCompraMercadoria
        {"OpPromocoes", "PROMOÇÕES", "OPERACOES", makeScreen<TfrmPromocoes>},                   // TfrmPromocoes
        {"OpPrestContas", "PRESTAÇÃO DE CONTAS", "OPERACOES", makeScreen<TfrmPrestaContaBloco>},  // TfrmPrestaContaBloco
        {"OpMontKit", "MONTAGEM DE KITS", "OPERACOES", makeScreen<TfrmMontaKit>},  // TfrmMontaKit
        {"OpVendas", "VENDAS POR ROTAS", "RELATORIOS", makeScreen<TfrmRelRotas>},  // TfrmRelRotas
        {"OpVendaRepresentante", "VENDAS POR REPRESENTANTE", "RELATORIOS", makeScreen<TfrmVendaRepresentante>},  // TfrmVendaRepresentante
        {"OpRelacao", "RELAÇÃO DE CLIENTES", "RELATORIOS", makeScreen<TfrmRelClientes>},  // TfrmRelClientes
        {"OpCliInadiplentes", "CLIENTES INADIPLENTES", "RELATORIOS", makeScreen<TfrmClientesInadiplentes>},  // TfrmClientesInadiplentes
        {"OpAtualizar", "ATUALIZAR SISTEMA", "UTILITARIOS", nullptr},         // no action
    };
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
