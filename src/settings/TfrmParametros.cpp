/*
 * Builds the parameters screen from constant tables: each entry of kCodes, kOptions, kValues and
 * choices() becomes a control bound to a column of the branch row (tblParametros) or the
 * system-wide row (tblParamGerais), and is placed on one of three tabs. Each code field gets its
 * own lookup dataset; mostraDescricoes opens them all after the rows are read, and confereCodigo
 * rechecks a code when the user types in its field and then leaves it, or saves. abreRegistros
 * must run before btnAlterarClick, which puts the rows in editing, while modoEdicao sets the pages
 * and buttons to match. btnSalvarClick checks pending codes, fills defaults, writes the three
 * cached rows together and then rereads them.
 */
#include "settings/TfrmParametros.h"

#include "db/AppConfig.h"
#include "db/Dataset.h"
#include "db/Session.h"
#include "db/Text.h"
#include "registry/TfrmCadastroContaGerencial.h"
#include "settings/TfrmComissaoParam.h"
#include "ui/DbWidgets.h"
#include "ui/FieldExitCheck.h"
#include "ui/Messages.h"
#include "ui/RecordPage.h"
#include "ui/RightsCheck.h"

#include <QAbstractButton>
#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <iterator>

namespace {

// The row a field edits: the branch's parameters (cadparametos) or the system-wide ones (paramgerais).
enum Linha { P, G };

// The refusals are held once and reached through CodeKind::message, so several kinds can share
// one: the Conta and Grupo kinds both point at kMsgConta.
const QString kMsgConta = QStringLiteral(
    "Não foi encontrada a conta desejada, por favor, verifique se digitou o código correto e tente de novo.");
const QString kMsgBanco = QStringLiteral(
    "Não foi encontrado o banco desejado, por favor, verifique se digitou o código correto e tente de novo.");
const QString kMsgMoeda = QStringLiteral(
    "Não foi encontrada a moeda desejada, por favor, verifique se digitou o código correto e tente de novo.");

// What a code field holds: the statement and condition its code is looked up with (and a third
// line where the kind of currency matters), the column shown beside it and the refusal.
struct CodeKind {
    const char* statement;
    const char* condition;
    // Null for most kinds; when set, it is added as a third line after the condition, so
    // currencies are also filtered by their tipo.
    const char* extra;
    const char* description;
    const QString* message;
};
// Indices into kKinds, in the same order as its entries. Numero comes after the last entry and
// marks a field with no lookup, so kKinds must never be indexed with it.
enum { Conta, Banco, MoedaDinheiro, MoedaVerba, Grupo, Numero };
// abreLookup joins statement, condition and the code, then extra if set: a Banco code of 12 gives
// the lines "select * from cadbanco " and "where codbanco=12".
const CodeKind kKinds[] = {
    {"select * from cadcontagerencial ", "where codconta=", nullptr, "descricao", &kMsgConta},
    {"select * from cadbanco ", "where codbanco=", nullptr, "banco", &kMsgBanco},
    {"select * from cadmoeda ", "where codmoeda=", "and tipo ='D'", "moeda", &kMsgMoeda},
    {"select * from cadmoeda ", "where codmoeda=", "and tipo ='VB'", "moeda", &kMsgMoeda},
    {"select * from cadgrupoconta ", "where CodGrupoConta=", nullptr, "Descricao", &kMsgConta},
};

// The fields of "Parâmetros Gerais", in the order shown: a code with its description beside it,
// or a plain number (Numero).
struct CodeField {
    const char* caption;
    Linha linha;
    const char* column;
    // One of the kinds in the enum above; Numero gives a plain number field with no description
    // beside it.
    int kind;
};
// Entries with linha P go down the left column and G down the right, each in table order. A column
// listed twice gets two edits bound to the same field, told apart by the copy number in their
// object names: the second "contaextra" entry makes edtcontaextra2, qrycontaextra2 and
// lblcontaextra2.
const CodeField kCodes[] = {
    {"Conta de comissão:", P, "contacomissao", Conta},
    {"Conta de Vales:", P, "contavale", Conta},
    {"Conta de Taxa Adm. Cartão:", P, "contaadmcartao", Conta},
    {"Conta de Juros Pagos:", P, "contajurospagos", Conta},
    {"Conta de Juros Recebidos:", P, "contajurosrecebidos", Conta},
    {"Conta de descontos Concedidos:", P, "contadescontosconcedidos", Conta},
    {"Conta de Adiantamendo de Fornecedores:", P, "contaadiantfornec", Conta},
    {"Conta de Inadimplência:", P, "containadimplencia", Conta},
    {"Compra de Mercadorias:", P, "contcompramercadoria", Conta},
    {"Conta Venda de Mercadoria:", P, "contavendamerc", Conta},
    {"Conta de Aproveitamento de Pontos CRM", P, "ContaCRM", Conta},
    {"Conta de Estorno de Crédito de Cliente:", P, "ContaEstornoCredito", Conta},
    {"Conta de Avarias de Mercadorias:", P, "ContaAvaria", Conta},
    {"Conta de Transferência de Numerário:", P, "ContaTransfNumerario", Conta},
    {"Conta de Despesa de Vales de Viagens:", P, "ContaDespesaValeViagem", Conta},
    {"Conta de Despesa de Viagem:", P, "ContaDespesaViagem", Conta},
    {"Conta de Desmonstração (Venda Consignada):", P, "ContaDemonstracao", Conta},
    {"Conta de Transferência de Mercadoria:", P, "ContaTransferencia", Conta},
    {"Banco do Cartão de Crédito:", P, "bancorecebimentocartao", Banco},
    {"Banco Recebe de Cartão de Crédito:", P, "bancorecebimentocartao", Banco},
    {"Banco Recebe Duplicata Bancária::", P, "BancoRecebimentoDuplicata", Banco},
    {"Código Moeda Dinheiro:", P, "moedadinheiro", MoedaDinheiro},
    {"Moeda Verba:", P, "moedaverba", MoedaVerba},
    {"Qt. Dias Entrega Serviço:", P, "qtdediasentregaservico", Numero},
    {"Conta Folha de Pagamento:", P, "CodContFolha", Conta},
    {"Conta de Conbustível:", G, "contacombustivel", Conta},
    {"Conta de Hospedagem:", G, "contahospedagem", Conta},
    {"Conta de Merenda:", G, "contamerenda", Conta},
    {"Conta de Almoço:", G, "contaalmoco", Conta},
    {"Conta de Janta:", G, "contajanta", Conta},
    {"Grupo Conta Viagem", G, "grupoContaViagem", Grupo},
    {"Conta de Carro:", G, "contacarro", Conta},
    {"Conta de Crédito:", G, "contacredito", Conta},
    {"Conta de Vale do Vendedor:", G, "contavalevendedor", Conta},
    {"Conta de Vale do Representante:", G, "contavalerepre", Conta},
    {"Conta de 2º Remessa:", G, "conta2remessa", Conta},
    {"Conta de Extra:", G, "contaextra", Conta},
    {"Conta de Extra:", G, "contaextra", Conta},
};

// The options of "Parâmetros Diversos", "S" ticked and "N" not; the number is part of the caption.
struct Option {
    const char* caption;
    Linha linha;
    const char* column;
};
// Laid out top to bottom in three columns. Two entries name "IncluiEstoque", so both check boxes
// edit the same field, and the second is named chkIncluiEstoque2.
const Option kOptions[] = {
    {"01 - Parcelar Pedidos na venda!", P, "parcelapedido"},
    {"02 - Mostrar Navegador WEB", P, "MostraSite"},
    {"03 - Usa a Montagem Nova", P, "UsaMontagemNova"},
    {"04 - Lança Contas Receber no Pedido", P, "LancContReceberPedido"},
    {"05 - Gera Estoque", P, "GeraEstoque"},
    {"06 - Usa Controle de Cheques", P, "UsaControlCheques"},
    {"07 - Controla Estoque", P, "ControlaEstoque"},
    {"08 - Venda para Ceará", P, "VendaCeara"},
    {"09 - Validar dodos NFe", P, "CriticaDadosNFe"},
    {"10 - Vender abaixo do Menor Preço", P, "permitevenderqqpreco"},
    {"11 - Vender para Clientes em Atraso", P, "VendeCliAtraso"},
    {"12 - Faturar Pedido com o Caixa do Dia Anterior Aberto", P, "FaturaPedidoCxAberto"},
    {"13 - Informa Vendedor no PDV", P, "informaVendedoPDV"},
    {"14 - Criticar o Cadastro de Clientes", P, "CriticaCadCli"},
    {"15 - Usa o limite de crédito na venda", P, "UsaLimCred"},
    {"16 - Verifica estoque na venda", P, "VerEstoque"},
    {"17 - Alterar valor unitário do produto na hora da venda", P, "AltPrecoUnitVenda"},
    {"18 - Bloquear Pedidos a prazo", P, "bloqueiapedido"},
    {"19 - Pedido tem Comissão", P, "temcomissao"},
    {"20 - Inclui Estoque na Produção", P, "IncluiEstoque"},
    {"21 - Revenda de Veículos", P, "RevendaVeiculos"},
    {"22 - Baixa Cheques Custodiados", P, "BaixaCHCustodia"},
    {"23 - Baixa Cheques Depositados", P, "BaixaCHDeposito"},
    {"24 - Baixa Cheques Pagos a Fornecedores", P, "BaixaCHPagFornec"},
    {"25 - Baixa Cheques no Encerramento do Caixa", P, "BaixaCHEncerramento"},
    {"26 - Baixa Cartão no Encerramento do Caixa", P, "BaixaCartEncerramento"},
    {"27 - Imprimir Pedido em Formato Matricial", P, "ImpMatricial"},
    {"28 - Imprimir Pedido em Formato de Cupom Não Fiscal", P, "ImpCupom"},
    {"29 - Imprimir Pedido em Formato Laser", P, "ImpLaser"},
    {"30 - Imprimir Pedido em Formato de Romaneio", P, "ImpRomaneio"},
    {"31 - Imprimir Pedido Com Fotos dos Produtos", P, "ImpComFotos"},
    {"32 - Imprimir Pedido Entrega", P, "ImpComEntrega"},
    {"33 - Permitir editar o valor no PDV", P, "EditarPDV"},
    {"34 - Vender com grade", P, "vendaEmGrade"},
    {"35 - Utilizar Pontuação para Clientes", P, "UtilizarPontos"},
    {"36 - Controla Estoque Mínimo", P, "IncluiEstoque"},
    {"37 - Envia e-mail do fechamento do caixa", P, "EnviaEmailCaixa"},
    {"38 - Imprimir Dados da Empresa no Cabeçalho do Pedido", P, "ImprCabecalho"},
    {"39 - Importa pedido do ECF", P, "Pedidos"},
    {"40 - Informar a Moeda no Pedido", P, "moedapedido"},
    {"41 - Cadastrar Automaticamente o Item na Hora da Entrada", P, "IncItemAutomatica"},
    {"42 - Verifica dados do PIS/Cofins na entrada de mercadoria", P, "VerPisCofins"},
    {"43 - Imprimir Pedidos por Ordem de Descrição", P, "OrdemDescricao"},
    {"44 - Bloquear todos os PEDIDOS DE VENDA", P, "BloquioPedido"},
    {"45 - Bloquear todos os PAGAMENTOS", P, "BloqueioPagamentos"},
    {"46 - Bloquear todos os PEDIDOS DE COMPRAS", P, "BloqueioPCompras"},
    {"47 - Editar data de Vendas", G, "editDtVenda"},
    {"48 - Modificar data de Quitação", G, "modDtQuitacao"},
    {"49 - Imprimir Devolução", G, "imprimeDevolucao"},
};

// The other fields, each under its caption in the page and group named.
enum Lugar { Diversos, Email, Financeiros };
// How an edit treats its text: Minusculas sets lower case, Senha hides the characters, and Pasta
// widens the field and, on Windows only, forces capitals.
enum Texto { Normal, Minusculas, Senha, Pasta };
struct ValueField {
    Lugar lugar;
    const char* caption;
    Linha linha;
    const char* column;
    Texto texto;
};
// Each entry goes into the grid of its lugar: Diversos beside the options, Email and Financeiros
// on "Diversos 2". Each column appears once here, so its copy number is always 1.
const ValueField kValues[] = {
    {Diversos, "Fotos dos Produtos:", P, "fotos", Pasta},
    {Diversos, "Cod. Cliente Líder:", P, "CodCliLider", Normal},
    {Diversos, "Prazo de atraso de títulos", P, "qtdiasatraso", Normal},
    {Diversos, "Perc. Vendas Clientes", G, "PercVendaCli", Normal},
    {Diversos, "Perc. Colocação Kits.", G, "PercColocacao", Normal},
    {Diversos, "Perc. Repasse", G, "PercRepasse", Normal},
    {Diversos, "Valor Vendas Clientes", G, "VlVendaCli", Normal},
    {Diversos, "Valor Perc. Repasse", G, "VlPerRepasse", Normal},
    {Diversos, "Valor Colocação", G, "qtColocação", Normal},
    {Email, "Usuário Email:", P, "UsernameEmail", Minusculas},
    {Email, "Senha Email:", P, "PasswordEmail", Senha},
    {Email, "Porta Email:", P, "PortaEmail", Normal},
    {Email, "Email:", P, "HostEmail", Minusculas},
    {Email, "SMTP:", P, "SMTPMail", Minusculas},
    {Email, "POP3:", P, "POPMail", Minusculas},
    {Financeiros, "% Juros:", P, "PercJuros", Normal},
    {Financeiros, "Valor Mora:", P, "VlMora", Normal},
    {Financeiros, "Vl. Multa:", P, "VlMulta", Normal},
    {Financeiros, "% Max. Desconto\npor Pedido", G, "MaxDescPed", Normal},
};

// The choices stored as codes.
struct Choice {
    Lugar lugar;
    const char* title;
    const char* column;
    QList<DbRadioGroup::Item> items;
    int columns;
};
// Built once, on the first call, as a function-local static. Each item pairs the caption shown
// with the code stored, and columns is the group's column count. All the groups edit the branch
// row.
const QList<Choice>& choices()
{
    static const QList<Choice> list{
        {Diversos, "Tipo de Pesquisa no Pedido:", "TipoPesqPedido",
         {{"Cód. Fabricante", "FABRICANTE"}, {"Cód. Interno", "INTERNO"}, {"Cód. Barras", "BARRAS"}, {"Referencia", "REFERENCIA"}}, 2},
        {Diversos, "Tipo de Pedido", "PedFabril", {{"Normal", "N"}, {"Fabril", "S"}, {"Ótica", "O"}}, 3},
        {Diversos, "Tipo de Impressão", "modelimpressao",
         {{"Modelo 01", "1"}, {"Modelo 02", "2"}, {"Moledo 03", "3"}, {"Modelo 04", "4"}}, 2},
        {Email, "Conexão SMTP:", "SSLEmail", {{"None", "N"}, {"Default", "D"}, {"SASL", "S"}}, 3},
    };
    return list;
}

// The table literals carry accented letters, so they are read as UTF-8.
QString u(const char* text) { return QString::fromUtf8(text); }

// Object names stay plain ASCII whatever the column is called.
QString controlName(const char* prefix, const char* column, int copy)
{
    // Adds the copy number only from the second copy on: copy 1 of "contaextra" with prefix "edt"
    // gives edtcontaextra, and copy 2 gives edtcontaextra2.
    return QLatin1String(prefix) + RemoveAcentos(u(column)) + (copy > 1 ? QString::number(copy) : QString());
}

QLabel* captionFor(const QString& caption, QWidget* control)
{
    auto* label = new QLabel(caption);
    // Setting the buddy links the caption to the control it names.
    label->setBuddy(control);
    return label;
}

}  // namespace

TfrmParametros::TfrmParametros(QWidget* parent)
    : TfrmModelo(parent)
{
    setObjectName(QStringLiteral("frmParametros"));
    setWindowTitle(QStringLiteral("Parâmetros"));

    qryEmpresa = new Dataset(this);
    qryEmpresa->setObjectName(QStringLiteral("qryEmpresa"));
    qryEmpresa->setSql(QStringLiteral("select * from cadempresa"));
    tblParametros = new Dataset(this);
    tblParametros->setObjectName(QStringLiteral("tblParametros"));
    tblParametros->setSql(QStringLiteral("select * from cadparametos"));
    // Each of the three rows is written back to its own table, keyed by the column given.
    // qryEmpresa has no update target; it only fills the combo and supplies filial_.
    tblParametros->setUpdateTarget(QStringLiteral("cadparametos"), QStringLiteral("codfilial"));
    tblEmpresa = new Dataset(this);
    tblEmpresa->setObjectName(QStringLiteral("tblEmpresa"));
    tblEmpresa->setSql(QStringLiteral("select * from cadempresa"));
    tblEmpresa->setUpdateTarget(QStringLiteral("cadempresa"), QStringLiteral("codempresa"));
    tblParamGerais = new Dataset(this);
    tblParamGerais->setObjectName(QStringLiteral("tblParamGerais"));
    tblParamGerais->setSql(QStringLiteral("select * from paramgerais"));
    tblParamGerais->setUpdateTarget(QStringLiteral("paramgerais"), QStringLiteral("id"));
    // The three rows are held until "Salvar" writes them together.
    for (Dataset* d : {tblParametros, tblEmpresa, tblParamGerais})
        d->setCachedUpdates(true);
    // Maps an entry's Linha to the dataset its control binds to: P to the branch row, anything
    // else to the system-wide row.
    const auto row = [this](Linha linha) { return linha == P ? tblParametros : tblParamGerais; };

    // ---- header
    auto* lblCnpj = new DbText;
    lblCnpj->setObjectName(QStringLiteral("lblCNPJ"));
    lblCnpj->bind(tblEmpresa, QStringLiteral("cnpj"));
    auto* lblFilial = new DbText;
    lblFilial->setObjectName(QStringLiteral("lblFilial"));
    lblFilial->bind(tblEmpresa, QStringLiteral("Apelido"));
    // Branch selection is not offered: the parameters edited are the first company's.
    cbFilial = new DbLookupCombo;
    cbFilial->setObjectName(QStringLiteral("cbFilial"));
    cbFilial->setList(qryEmpresa, QStringLiteral("codempresa"), QStringLiteral("Apelido"));
    cbFilial->setEnabled(false);
    cbFilial->setMinimumWidth(120);
    barLayout()->addWidget(captionFor(QStringLiteral("CNPJ:"), lblCnpj));
    barLayout()->addWidget(lblCnpj);
    barLayout()->addSpacing(8);
    barLayout()->addWidget(captionFor(QStringLiteral("Filial:"), lblFilial));
    barLayout()->addWidget(lblFilial);
    barLayout()->addSpacing(8);
    barLayout()->addWidget(captionFor(QStringLiteral("Selecione a Filial:"), cbFilial));
    barLayout()->addWidget(cbFilial);
    // The indices below count only the named entries, so botoes[0] is btnAlterar even though the
    // first entry is null, and botoes[4] is btnSair.
    const QList<QPushButton*> botoes = addBarButtons(Panel1, barLayout(), {
        {nullptr, nullptr},
        {"btnAlterar", "&Editar [F2]"},
        {"btnSalvar", "&Salvar [F5]"},
        {"btnCancelar", "&Cancelar [F6]"},
        {"btnComissao", "Comissão Parâmetrizada"},
        {nullptr, nullptr},
        {"btnSair", "Sair [ESC]"},
    });
    btnAlterar = botoes[0];
    btnSalvar = botoes[1];
    btnCancelar = botoes[2];
    btnComissao = botoes[3];
    btnSair = botoes[4];
    btnSair->setToolTip(QStringLiteral("SAIR [ESC]"));

    pgcParametros = new QTabWidget;
    pgcParametros->setObjectName(QStringLiteral("pgcParametros"));
    auto* tsGerais = new QWidget;
    tsGerais->setObjectName(QStringLiteral("tsParametrosGerais"));
    auto* tsDiversos = new QWidget;
    tsDiversos->setObjectName(QStringLiteral("tsParametrosDiversos"));
    auto* tsDiversos2 = new QWidget;
    tsDiversos2->setObjectName(QStringLiteral("tsDiversos2"));
    pgcParametros->addTab(tsGerais, QStringLiteral("Parâmetros Gerais"));
    pgcParametros->addTab(tsDiversos, QStringLiteral("Parâmetros Diversos"));
    pgcParametros->addTab(tsDiversos2, QStringLiteral("Diversos 2"));
    // These pages are the widgets that modoEdicao enables and disables as a whole.
    paginas_ = {tsGerais, tsDiversos, tsDiversos2};

    // ---- "Parâmetros Gerais": a column of each row's codes, each with its description
    tsGerais->setToolTip(QStringLiteral("Clique com o botão direito do mouse para cadastrar alguma conta gerencial"));
    // With this policy, a right-click anywhere on the page shows the page's actions as its menu.
    tsGerais->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* cadastrarConta = new QAction(QStringLiteral("Cadastrar Conta Gerencial"), tsGerais);
    cadastrarConta->setObjectName(QStringLiteral("actCadastrarConta"));
    tsGerais->addAction(cadastrarConta);
    connect(cadastrarConta, &QAction::triggered, this, &TfrmParametros::abreContasGerenciais);

    // Indexed by Linha: P (0) fills the left grid and G (1) the right.
    QGridLayout* colunas[2] = {new QGridLayout, new QGridLayout};
    QHash<QString, int> copies;
    for (const CodeField& f : kCodes) {
        QGridLayout* grid = colunas[f.linha];
        const int line = grid->rowCount();
        // Counts the entries seen so far for the same column, so the first gets 1 and a repeat
        // gets 2.
        const int copy = ++copies[u(f.column)];
        auto* edit = new DbEdit;
        edit->setObjectName(controlName("edt", f.column, copy));
        edit->setFixedWidth(70);
        edit->bind(row(f.linha), u(f.column));
        grid->addWidget(captionFor(u(f.caption), edit), line, 0);
        grid->addWidget(edit, line, 1);
        // Number fields stop here, so no lookup, description or CodeControl is made for them, and
        // kKinds is never indexed with Numero.
        if (f.kind == Numero)
            continue;
        auto* lookup = new Dataset(this);
        lookup->setObjectName(controlName("qry", f.column, copy));
        auto* descricao = new DbText;
        descricao->setObjectName(controlName("lbl", f.column, copy));
        descricao->setMinimumWidth(190);
        descricao->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        descricao->bind(lookup, u(kKinds[f.kind].description));
        grid->addWidget(descricao, line, 2);
        // codigos_ follows kCodes order with the Numero entries left out. The lambdas capture the
        // index rather than a reference, because QList::append may move the elements; the index
        // stays valid as long as entries are only appended.
        codigos_.append({edit, f.kind, lookup});
        const int index = int(codigos_.size()) - 1;
        // textEdited fires only for the user's own edits, not for text set by code, so loading a
        // row never marks a field as typed.
        connect(edit, &QLineEdit::textEdited, this, [this, index] { codigos_[index].typed = true; });
        // Runs confereCodigo when the user leaves the field and hands its result to
        // FieldExitCheck. Fields the user did not type in pass straight through.
        FieldExitCheck::attach(edit, [this, index] { return confereCodigo(codigos_[index]); });
    }
    auto* gerais = new QHBoxLayout(tsGerais);
    for (QGridLayout* grid : colunas) {
        grid->setVerticalSpacing(2);
        grid->setColumnStretch(2, 1);
        // Stretch on the empty row after the last one keeps the fields packed at the top of each
        // column.
        grid->setRowStretch(grid->rowCount(), 1);
        gerais->addLayout(grid, 1);
    }

    // ---- "Parâmetros Diversos": the options, then the other fields and the choices
    auto* opcoes = new QGridLayout;
    opcoes->setVerticalSpacing(1);
    // Rounds up so three columns hold every option: 49 options give (49 + 2) / 3 = 17 rows, so
    // columns of 17, 17 and 15.
    const int porColuna = (int(std::size(kOptions)) + 2) / 3;
    QHash<QString, int> optionCopies;
    int n = 0;
    for (const Option& o : kOptions) {
        auto* check = new DbCheckBox(u(o.caption));
        check->setObjectName(controlName("chk", o.column, ++optionCopies[u(o.column)]));
        check->bind(row(o.linha), u(o.column));
        // Fills a column before moving on: n = 17 goes to row 0 of column 1, and n = 48 to row 14
        // of column 2.
        opcoes->addWidget(check, n % porColuna, n / porColuna);
        ++n;
    }
    QGridLayout* lugares[3] = {new QGridLayout, new QGridLayout, new QGridLayout};
    for (const ValueField& v : kValues) {
        auto* edit = new DbEdit;
        edit->setObjectName(controlName("edt", v.column, 1));
        switch (v.texto) {
        case Minusculas: edit->setCharCase(DbEdit::CharCase::Lower); break;
        case Senha: edit->setEchoMode(QLineEdit::Password); break;
        // Falls through to the width setting on every platform; only the capitals depend on
        // Windows.
        case Pasta:
#ifdef Q_OS_WIN
            // Windows does not tell file names by case: the folder is kept in capitals as ever.
            edit->setCharCase(DbEdit::CharCase::Upper);
#endif
            edit->setMinimumWidth(260);
            break;
        case Normal: break;
        }
        edit->bind(row(v.linha), u(v.column));
        QGridLayout* grid = lugares[v.lugar];
        const int line = grid->rowCount();
        grid->addWidget(captionFor(u(v.caption), edit), line, 0);
        grid->addWidget(edit, line, 1);
    }
    for (const Choice& c : choices()) {
        auto* group = new DbRadioGroup(u(c.title), c.items, c.columns);
        group->setObjectName(controlName("rg", c.column, 1));
        group->bind(tblParametros, u(c.column));
        QGridLayout* grid = lugares[c.lugar];
        // Each group spans both the caption and edit columns, below the plain fields of its place.
        grid->addWidget(group, grid->rowCount(), 0, 1, 2);
    }
    // The options take three parts of the width and the other fields one.
    auto* diversos = new QHBoxLayout(tsDiversos);
    diversos->addLayout(opcoes, 3);
    auto* outros = new QVBoxLayout;
    outros->addLayout(lugares[Diversos]);
    outros->addStretch(1);
    diversos->addLayout(outros, 1);

    // ---- "Diversos 2": the e-mail account and the financial parameters
    auto* email = new QGroupBox(QStringLiteral("Email"));
    auto* emailLayout = new QVBoxLayout(email);
    emailLayout->addLayout(lugares[Email]);
    auto* btnRestaurarPadrao = new QPushButton(QStringLiteral("Restaurar Padrão"));
    btnRestaurarPadrao->setObjectName(QStringLiteral("btnRestaurarPadrao"));
    // With auto-default off, pressing Enter in an e-mail field does not trigger the restore.
    btnRestaurarPadrao->setAutoDefault(false);
    emailLayout->addWidget(btnRestaurarPadrao, 0, Qt::AlignLeft);
    auto* financeiros = new QGroupBox(QStringLiteral("Parâmetros Financeiros:"));
    financeiros->setLayout(lugares[Financeiros]);
    auto* diversos2 = new QHBoxLayout(tsDiversos2);
    auto* coluna2 = new QVBoxLayout;
    coluna2->addWidget(email);
    coluna2->addStretch(1);
    auto* coluna3 = new QVBoxLayout;
    coluna3->addWidget(financeiros);
    coluna3->addStretch(1);
    diversos2->addLayout(coluna2, 1);
    diversos2->addLayout(coluna3, 1);

    // The tabs fill the form's content panel under the header bar.
    auto* content = new QVBoxLayout(Panel2);
    content->addWidget(pgcParametros);

    connect(btnAlterar, &QAbstractButton::clicked, this, &TfrmParametros::btnAlterarClick);
    connect(btnSalvar, &QAbstractButton::clicked, this, &TfrmParametros::btnSalvarClick);
    connect(btnCancelar, &QAbstractButton::clicked, this, &TfrmParametros::btnCancelarClick);
    connect(btnComissao, &QAbstractButton::clicked, this, &TfrmParametros::btnComissaoClick);
    connect(btnRestaurarPadrao, &QAbstractButton::clicked, this, &TfrmParametros::btnRestaurarPadraoClick);
    connect(btnSair, &QAbstractButton::clicked, this, &QWidget::close);
    // The WhileEnabled gate ties each key to its button's enabled state as modoEdicao sets it, so
    // Escape does nothing while editing.
    functionKeys()
        .setGate(FunctionKeys::Gate::WhileEnabled)
        .map(Qt::Key_F2, btnAlterar)
        .map(Qt::Key_F5, btnSalvar)
        .map(Qt::Key_F6, btnCancelar)
        .map(Qt::Key_Escape, btnSair);

    // The rows must be open before btnAlterarClick checks them, so the screen opens already
    // editing. If they could not be read, it opens browsing instead.
    abreRegistros();
    btnAlterarClick();
    pgcParametros->setCurrentIndex(0);
    resize(1100, 700);
}

void TfrmParametros::abreRegistros()
{
    qryEmpresa->open();
    // The branch is the first company row read; it is null when cadempresa has no rows.
    filial_ = qryEmpresa->isEmpty() ? QVariant() : qryEmpresa->value(QStringLiteral("codempresa"));
    tblParametros->open();
    // Without a row of that branch the first row is edited, whatever its branch.
    if (!filial_.isNull())
        tblParametros->locate(QStringLiteral("codfilial"), filial_);
    tblEmpresa->open();
    if (!filial_.isNull())
        tblEmpresa->locate(QStringLiteral("codempresa"), filial_);
    tblParamGerais->open();
    // Shows the branch in the disabled combo; a null filial_ is passed as it is.
    cbFilial->selectKey(filial_);
    // Runs after the rows are open, because it reads each code field's value from its row.
    mostraDescricoes();
}

void TfrmParametros::modoEdicao(bool editando)
{
    // Save and Cancel are enabled only while editing, and Edit and Exit only while browsing, so
    // the user leaves editing only through Save or Cancel.
    btnSalvar->setEnabled(editando);
    btnCancelar->setEnabled(editando);
    btnAlterar->setEnabled(!editando);
    btnSair->setEnabled(!editando);
    for (QWidget* pagina : std::as_const(paginas_))
        pagina->setEnabled(editando);
}

void TfrmParametros::abreLookup(CodeControl& c, const QString& code)
{
    const CodeKind& kind = kKinds[c.kind];
    // The code is passed through SomenteNumeros before it is added to the condition.
    QStringList sql{u(kind.statement), u(kind.condition) + SomenteNumeros(code)};
    if (kind.extra)
        sql << u(kind.extra);
    c.lookup->setSql(sql);
    // Reopening replaces the row found for the previous code, so the description follows the last
    // code looked up.
    c.lookup->open();
}

void TfrmParametros::mostraDescricoes()
{
    for (CodeControl& c : codigos_) {
        // Values loaded from the rows count as checked until the user edits them again.
        c.typed = false;
        const QVariant code = c.edit->dataset()->value(c.edit->field());
        // An empty code closes the lookup, which leaves the description beside it blank.
        if (code.isNull())
            c.lookup->close();
        else
            abreLookup(c, code.toString());
    }
}

bool TfrmParametros::confereCodigo(CodeControl& c)
{
    // A field the user went through without typing keeps what it had.
    if (!c.typed)
        return true;
    const QString typed = c.edit->text().trimmed();
    const QString& message = *kKinds[c.kind].message;
    if (!typed.isEmpty())
        abreLookup(c, typed);
    else
        c.lookup->close();
    // An empty field and a code with no row are both refused. typed stays true after a refusal, so
    // btnSalvarClick checks the field again.
    if (typed.isEmpty() || c.lookup->isEmpty()) {
        Messages::show({QStringLiteral("Atenção!"), message, Messages::Icon::Error});
        return false;
    }
    c.typed = false;
    return true;
}

void TfrmParametros::btnAlterarClick()
{
    // Rows that could not be read cannot be edited: the screen stays browsing, so it can be left.
    if (!tblParametros->isActive() || !tblEmpresa->isActive() || !tblParamGerais->isActive()) {
        modoEdicao(false);
        return;
    }
    // A branch with no parameters row gets a new one keyed by filial_, or by the session's branch
    // as a number when no company row exists.
    if (tblParametros->isEmpty())
        tblParametros->append({{"codfilial", filial_.isNull() ? QVariant(SomenteNumeros(Session::CodFilialAtual).toInt()) : filial_}});
    else
        tblParametros->edit();
    // The company row is edited only when one exists; no company row is ever created here.
    if (!tblEmpresa->isEmpty())
        tblEmpresa->edit();
    // The system-wide row is created by the first "Salvar" when there is none.
    if (tblParamGerais->isEmpty())
        tblParamGerais->append();
    else
        tblParamGerais->edit();
    modoEdicao(true);
}

void TfrmParametros::btnSalvarClick()
{
    // A code typed in the field that still has the focus has not been looked up yet.
    for (CodeControl& c : codigos_) {
        // The save stops at the first refused code and moves to the first tab, where every code
        // field lives, with the focus on that field.
        if (c.typed && !confereCodigo(c)) {
            pgcParametros->setCurrentIndex(0);
            c.edit->setFocus();
            return;
        }
    }
    // An empty number of days is saved as 0.
    if (tblParametros->value(QStringLiteral("qtdediasentregaservico")).isNull())
        tblParametros->setValue(QStringLiteral("qtdediasentregaservico"), 0);
    // File names are appended to the folder as they are: it must end with its separator.
    const QString fotos = tblParametros->value(QStringLiteral("fotos")).toString().trimmed();
    // Adds the separator the folder already uses: "C:\fotos" becomes "C:\fotos\", "/srv/fotos"
    // becomes "/srv/fotos/", and a folder with no separator gets "/".
    if (!fotos.isEmpty() && !fotos.endsWith('/') && !fotos.endsWith('\\'))
        tblParametros->setValue(QStringLiteral("fotos"), fotos + (fotos.contains('\\') ? '\\' : '/'));
    // The three rows go together: a refusal of any of them writes none, and the screen stays in
    // editing with the database's message.
    if (!Dataset::applyUpdates({tblParametros, tblEmpresa, tblParamGerais})) {
        btnAlterarClick();
        return;
    }
    // Rereading the rows also refreshes every description from the saved codes.
    abreRegistros();
    modoEdicao(false);
    Messages::information(QStringLiteral("Alterações salvas com sucesso."));
}

void TfrmParametros::btnCancelarClick()
{
    abreRegistros();
    modoEdicao(false);
}

void TfrmParametros::btnComissaoClick()
{
    // The QPointer becomes null if the dialog is destroyed while it runs, and deleting a null
    // pointer does nothing.
    QPointer<TfrmComissaoParam> comissao = new TfrmComissaoParam(this);
    comissao->exec();
    delete comissao.data();
}

void TfrmParametros::btnRestaurarPadraoClick()
{
    // The account the installer configured; only the port and the connection kind are fixed.
    const struct {
        const char* column;
        QString value;
    } padrao[] = {
        {"UsernameEmail", AppConfig::value(QStringLiteral("email/username"))},
        {"PasswordEmail", AppConfig::value(QStringLiteral("email/password"))},
        {"HostEmail", AppConfig::value(QStringLiteral("email/sender"))},
        {"PortaEmail", QStringLiteral("587")},
        {"SMTPMail", AppConfig::value(QStringLiteral("email/smtp"))},
        {"SSLEmail", QStringLiteral("D")},
    };
    for (const auto& p : padrao)
        tblParametros->setValue(u(p.column), p.value);
}

void TfrmParametros::abreContasGerenciais()
{
    // The same screen as the main window's command, under the same right.
    if (!Rights::check(QStringLiteral("OpContasGer")))
        return;
    // Opened as a modal child and deleted on return, in the same way as the commission screen.
    QPointer<TfrmCadastroContaGerencial> contas = new TfrmCadastroContaGerencial(this);
    contas->exec();
    delete contas.data();
}
