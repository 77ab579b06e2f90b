/*
 * Holds the one static table behind CommandList::all, built on the first call and returned by
 * reference, so every reader sees the same entries in the same order. Each entry pairs a command
 * name with its caption and the category that groups it by tab.
 */
#include "ui/CommandList.h"

namespace CommandList {

// A function-local static: it is built once on the first call, which C++11 makes thread-safe, and
// never rebuilt, so the returned reference stays valid for the whole run. Readers get entries in
// this order, so inserting one here moves every entry after it.
const QList<CommandEntry>& all()
{
    // name, caption, category
    static const QList<CommandEntry> list{
        {"OpEmpresa", "EMPRESA", "CADASTROS"},
        {"OpVendedorExterno", "VENDEDOR EXTERNO", "CADASTROS"},
        {"OpUsuarios", "USUARIOS", "CADASTROS"},
        {"OpVeiculos", "VEÍCULOS", "CADASTROS"},
        {"OpRotas", "ROTAS", "CADASTROS"},
        {"OpParametros", "PARÂMETROS", "CADASTROS"},
        {"OpMais", "MAIS", "CADASTROS"},  // a menu, no screen
        {"OpSecao", "SEÇÃO", "CADASTROS"},
        {"OpGrupoContas", "GRUPO DE CONTAS", "CADASTROS"},
        {"OpContasGer", "CONTAS GERENCIAIS", "CADASTROS"},
        {"OpAuditoria", "AUDITORIA", "CADASTROS"},
        {"OpImportarClientes", "Importar clientes...", "CADASTROS"},
        {"OpImportarProdutos", "Importar produtos...", "CADASTROS"},
        {"OpProdutos", "PRODUTOS", "CADASTROS"},
        {"OpClientes", "CLIENTES", "CADASTROS"},
        {"OpCadFornecedores", "CADASTRO DE FORNECEDORES", "CADASTROS"},
        {"OpBancos", "BANCOS", "CADASTROS"},
        {"OpViagem", "VIAGEM", "OPERACOES"},
        {"OpLancarAvaria", "LANÇAR AVARIA", "OPERACOES"},
        {"OpContasReceber", "BAIXAR CONTAS A RECEBE", "OPERACOES"},
        {"OpCompraMercadoria", "COMPRA DE MERCADORIA", "OPERACOES"},
        {"OpPromocoes", "PROMOÇÕES", "OPERACOES"},
        {"OpPrestContas", "PRESTAÇÃO DE CONTAS", "OPERACOES"},
        {"OpMontKit", "MONTAGEM DE KITS", "OPERACOES"},
        {"OpVendas", "VENDAS POR ROTAS", "RELATORIOS"},
        {"OpVendaRepresentante", "VENDAS POR REPRESENTANTE", "RELATORIOS"},
        {"OpRelacao", "RELAÇÃO DE CLIENTES", "RELATORIOS"},
        {"OpCliInadiplentes", "CLIENTES INADIPLENTES", "RELATORIOS"},
        {"OpAtualizar", "ATUALIZAR SISTEMA", "UTILITARIOS"},  // no action
    };
    return list;
}

}  // namespace CommandList
