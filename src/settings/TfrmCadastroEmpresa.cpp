/*
 * Builds and runs the company register window. The list tab shows qryLista, which is every row of
 * cadempresa. The details tab is bound to qryEmpresa1, which holds at most one company and is
 * reopened by mostraEmpresa with a fresh query each time. Scrolling the list reloads qryEmpresa1
 * unless it is being edited, and each scroll of qryEmpresa1 redraws the logo from the picture
 * folder named in qryParametros. modoEdicao switches the buttons, locks the list tab and picks the
 * tab to show; each editing action first opens the record and calls modoEdicao(true) only if the
 * dataset accepted the change of state.
 */
#include "settings/TfrmCadastroEmpresa.h"

#include "db/Dataset.h"
#include "db/Session.h"
#include "db/SqlHelpers.h"
#include "db/Text.h"
#include "ui/DataGrid.h"
#include "ui/DbWidgets.h"
#include "ui/FieldExitCheck.h"
#include "ui/FormUtils.h"
#include "ui/Messages.h"
#include "ui/Platform.h"
#include "ui/RecordPage.h"
#include "ui/RegistryLook.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The fields of "Dados da Empresa": caption, column, kind, case, mask, width, and the cell
// (row, column, span) of the page's grid.
const QList<PageField>& companyFields()
{
    constexpr auto E = PageField::Edit;
    constexpr auto N = DbEdit::CharCase::Normal;
    // Built once on the first call and handed out by reference, so every window gets the same list
    // from buildPage.
    static const QList<PageField> fields{
        {"CNPJ:", "cnpj", E, N, {}, 0, 0, 0, 1},
        {"Incrição Estadual:", "ie", E, N, {}, 0, 0, 1, 1},
        {"Inscrição Municipal:", "ie_municipal", E, N, {}, 0, 0, 2, 1},
        {"Inscrição Sibst. Tributária", "ie_subst_tributaria", E, N, {}, 0, 0, 3, 1},
        {"Razão Social:", "razaosocial", E, kUpper, {}, 0, 1, 0, 2},
        {"Nome Fantasia:", "fantasia", E, kUpper, {}, 0, 1, 2, 2},
        {"Endereço:", "endereco", E, kUpper, {}, 0, 2, 0, 2},
        {"Número", "numero", E, kUpper, {}, 0, 2, 2, 1},
        {"Complemento:", "complemento", E, kUpper, {}, 0, 2, 3, 1},
        {"Bairro:", "bairro", E, kUpper, {}, 0, 3, 0, 1},
        {"Cidade:", "cidade", E, kUpper, {}, 0, 3, 1, 1},
        {"UF", "uf", E, kUpper, {}, 0, 3, 2, 1},
        {"CEP:", "cep", E, N, {}, 0, 3, 3, 1},
        {"Telefone:", "telefone", E, N, {}, 0, 4, 0, 1},
        {"Telefone2 :", "telefone2", E, N, {}, 0, 4, 1, 1},
        {"Fax:", "fax", E, N, {}, 0, 4, 2, 1},
        {"E-mail:", "email", E, kLower, {}, 0, 4, 3, 1},
        {"Mensagem OS:", "mensagem", E, kUpper, {}, 0, 5, 0, 2},
        {"SUFRAMA:", "suframa", E, N, {}, 0, 5, 2, 1},
        {"CNAE", "CNAE", E, N, {}, 0, 5, 3, 1},
    };
    return fields;
}

// Positions (from 1) of the fourteen digits in "99.999.999/9999-99", the two check digits last.
constexpr int kCnpjDigits[14] = {1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 15, 17, 18};

// The CNPJ written the way the field keeps it ("99.999.999/9999-99"): fourteen bare digits are put
// in that form, anything else is left as typed.
QString formatCnpj(const QString& typed)
{
    // Only a trimmed run of exactly fourteen digits is reformatted, e.g. " 12345678000190" becomes
    // "12.345.678/0001-90"; anything else, such as "12.345678000190", fails the pattern and comes
    // back exactly as typed, spaces included.
    const QString t = typed.trimmed();
    static const QRegularExpression bare(QStringLiteral("^[0-9]{14}$"));
    if (!bare.match(t).hasMatch())
        return typed;
    return t.left(2) + '.' + t.mid(2, 3) + '.' + t.mid(5, 3) + '/' + t.mid(8, 4) + '-' + t.mid(12, 2);
}

// Folder and file name joined; a folder written without its closing separator still works.
QString inFolder(const QString& folder, const QString& fileName)
{
    // An empty folder gives the bare file name; "C:\Fotos" with "logo.bmp" gives
    // "C:\Fotos/logo.bmp", while "C:\Fotos\" gives "C:\Fotos\logo.bmp".
    if (folder.isEmpty() || folder.endsWith('/') || folder.endsWith('\\'))
        return folder + fileName;
    return folder + '/' + fileName;
}

}  // namespace

TfrmCadastroEmpresa::TfrmCadastroEmpresa(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    // The dialog deletes itself once closed, so a caller must not use its pointer after close.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("frmCadastroEmpresa"));
    setWindowTitle(QStringLiteral("Cadastro da Empresa"));

    qryLista = new Dataset(this);
    qryLista->setObjectName(QStringLiteral("qryLista"));
    qryLista->setSql(QStringList{"select * from cadempresa", "order by codempresa"});
    qryEmpresa1 = new Dataset(this);
    qryEmpresa1->setObjectName(QStringLiteral("qryEmpresa1"));
    // Its SQL is set only by mostraEmpresa; until then it is not active, which the end of the
    // constructor checks.
    qryEmpresa1->setUpdateTarget(QStringLiteral("cadempresa"), QStringLiteral("codempresa"));
    qryParametros = new Dataset(this);
    qryParametros->setObjectName(QStringLiteral("qryParametros"));
    qryParametros->setSql(QStringLiteral("select * from cadparametos"));
    qryEu = new Dataset(this);
    // No SQL here: btnExcluirClick gives it the delete statement it runs.
    qryEu->setObjectName(QStringLiteral("qryEu"));

    auto* barra = new QFrame;
    barra->setObjectName(QStringLiteral("Panel1"));
    barra->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    barra->setFixedHeight(41);
    auto* barLayout = new QHBoxLayout(barra);
    barLayout->setContentsMargins(4, 3, 4, 3);
    botoes = addRecordButtons(barra, barLayout);
    botoes.sair->setToolTip(QStringLiteral("SAIR [ESC]"));
    // Esc presses Sair through teclas, and keyPressEvent offers every key to teclas before
    // anything else.
    teclas.setGate(FunctionKeys::Gate::WhileEnabled).map(Qt::Key_Escape, botoes.sair);

    pgcEmpresa = new QTabWidget;
    pgcEmpresa->setObjectName(QStringLiteral("pgcEmpresa"));
    tsDados = new QWidget;
    tsDados->setObjectName(QStringLiteral("tsDados"));
    tsLista = new QWidget;
    tsLista->setObjectName(QStringLiteral("tsLista"));
    pgcEmpresa->addTab(tsDados, QStringLiteral("Dados da Empresa"));
    pgcEmpresa->addTab(tsLista, QStringLiteral("Lista"));

    auto* campos = new QGridLayout;
    campos->setVerticalSpacing(2);
    // buildPage returns the controls keyed by column name. The casts rely on cnpj and razaosocial
    // being Edit fields in companyFields, and the "mensagem" lookup relies on that column being
    // listed there.
    const QHash<QString, QWidget*> controles = buildPage(campos, qryEmpresa1, companyFields());
    edtCNPJ = static_cast<DbEdit*>(controles.value(QStringLiteral("cnpj")));
    edtRazaoSocial = static_cast<DbEdit*>(controles.value(QStringLiteral("razaosocial")));
    controles.value(QStringLiteral("mensagem"))->setToolTip(QStringLiteral("Esta mensagem devertá conter até 50 caracteres"));
    auto* chkAliquota = new DbCheckBox(QStringLiteral("Usa Alíquotas Específicas"));
    chkAliquota->setObjectName(QStringLiteral("chkAliqEspecifica"));
    chkAliquota->bind(qryEmpresa1, QStringLiteral("AliqEspecifica"));
    campos->addWidget(chkAliquota, 12, 0, 1, 2);
    campos->setRowStretch(13, 1);
    for (int c = 0; c < 4; ++c)
        campos->setColumnStretch(c, 1);

    auto* logo = new QGroupBox(QStringLiteral("Logo Marca"));
    imgLogo = new QLabel;
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setAccessibleName(QStringLiteral("Logo Marca"));
    // Fixed at 180×140; mostraLogo scales each picture to this size less 4 pixels each way.
    imgLogo->setFixedSize(180, 140);
    imgLogo->setAlignment(Qt::AlignCenter);
    imgLogo->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    btnProcurarImagem = new QPushButton(QStringLiteral("Procurar Imagem"));
    btnProcurarImagem->setObjectName(QStringLiteral("btnProcurarImagem"));
    btnProcurarImagem->setAutoDefault(false);
    auto* logoLayout = new QVBoxLayout(logo);
    logoLayout->addWidget(imgLogo);
    logoLayout->addWidget(btnProcurarImagem);
    logoLayout->addStretch(1);

    auto* dados = new QHBoxLayout(tsDados);
    dados->addLayout(campos, 1);
    dados->addWidget(logo);

    edtBusca = new QLineEdit;
    edtBusca->setObjectName(QStringLiteral("edtBusca"));
    setUpperCase(edtBusca);
    auto* busca = new QLabel(QStringLiteral("Busca de Empresa"));
    busca->setBuddy(edtBusca);
    DBGrid1 = new DataGrid;
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setAccessibleName(QStringLiteral("Empresas"));
    DBGrid1->setDataset(qryLista);
    DBGrid1->setColumns({
        {"CÓDIGO", "codempresa", {}, 60},
        {"CNPJ", "cnpj", {}, 130},
        {"RAZÃO SOCIAL", "razaosocial", {}, 220},
        {"FANTASIA", "fantasia", {}, 160},
        {"CIDADE", "cidade", {}, 120},
        {"UF", "uf", {}, 35},
        {"TELEFONE", "telefone", {}, 100},
    });
    auto* lista = new QVBoxLayout(tsLista);
    auto* linhaBusca = new QHBoxLayout;
    linhaBusca->addWidget(busca);
    linhaBusca->addWidget(edtBusca, 1);
    lista->addLayout(linhaBusca);
    lista->addWidget(DBGrid1, 1);

    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);
    frame->addWidget(barra);
    frame->addWidget(pgcEmpresa, 1);

    // The lambda hands edtCNPJExit's result to FieldExitCheck each time the CNPJ edit is left.
    FieldExitCheck::attach(edtCNPJ, [this] { return edtCNPJExit(); });
    // The details page follows the list's current row, but only outside editing: reopening
    // qryEmpresa1 during an edit would replace the row being changed. An empty list shows the
    // empty record.
    connect(qryLista, &Dataset::afterScroll, this, [this] {
        if (!qryEmpresa1->isEditing())
            mostraEmpresa(qryLista->isEmpty() ? QVariant() : qryLista->value(QStringLiteral("codempresa")));
    });
    connect(qryEmpresa1, &Dataset::afterScroll, this, &TfrmCadastroEmpresa::mostraLogo);
    // Both the widget gaining focus and the one losing it are checked, so DestacaCampoAtivo also
    // runs when focus leaves this window for another.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if ((now && now->window() == this) || (old && old->window() == this))
            DestacaCampoAtivo(this);
    });
    connect(edtBusca, &QLineEdit::textChanged, this, &TfrmCadastroEmpresa::edtBuscaChange);
    connect(DBGrid1, &DataGrid::rowDoubleClicked, this, &TfrmCadastroEmpresa::DBGrid1DblClick);
    connect(botoes.novo, &QAbstractButton::clicked, this, &TfrmCadastroEmpresa::btnNovoClick);
    connect(botoes.editar, &QAbstractButton::clicked, this, &TfrmCadastroEmpresa::btnAlterarClick);
    connect(botoes.salvar, &QAbstractButton::clicked, this, &TfrmCadastroEmpresa::btnSalvarClick);
    connect(botoes.cancelar, &QAbstractButton::clicked, this, &TfrmCadastroEmpresa::btnCancelarClick);
    connect(botoes.excluir, &QAbstractButton::clicked, this, &TfrmCadastroEmpresa::btnExcluirClick);
    connect(btnProcurarImagem, &QAbstractButton::clicked, this, &TfrmCadastroEmpresa::btnProcurarImagemClick);
    connect(botoes.sair, &QAbstractButton::clicked, this, &QWidget::close);

    // Opened before the list: a scroll of the list leads through mostraEmpresa to mostraLogo,
    // which reads the folder from qryParametros.
    qryParametros->open();
    qryLista->open();
    // When no scroll has opened qryEmpresa1 yet, for example because the table is empty, it is
    // opened on the empty result so the page's controls have a row set.
    if (!qryEmpresa1->isActive())
        mostraEmpresa(QVariant());
    modoEdicao(false);
    pgcEmpresa->setCurrentWidget(tsLista);
    resize(900, 480);
}

TfrmCadastroEmpresa::~TfrmCadastroEmpresa()
{
    // The children still die after this; focus changes are none of the window's business then.
    disconnect(qApp, nullptr, this, nullptr);
}

void TfrmCadastroEmpresa::keyPressEvent(QKeyEvent* event)
{
    if (teclas.press(event->key()))
        return;
    // Enter let through by a control presses no default button; Esc only through "Sair".
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmCadastroEmpresa::closeEvent(QCloseEvent* event)
{
    // The close box acts as "Sair": not while a company is being edited.
    if (event->spontaneous() && !botoes.sair->isEnabled()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TfrmCadastroEmpresa::showEvent(QShowEvent* event)
{
    // placed_ makes fixSizeAndCentre run on the first show only, so a window shown again keeps its
    // size and place.
    if (!placed_) {
        placed_ = true;
        fixSizeAndCentre(this);
    }
    QDialog::showEvent(event);
}

void TfrmCadastroEmpresa::mostraEmpresa(const QVariant& codempresa)
{
    // The "0=1" condition returns the table's columns with no rows, so the page stays bound and
    // append has a row set. A code goes through SomenteNumeros before it is written into the SQL.
    qryEmpresa1->setSql(codempresa.isNull() ? QStringLiteral("select * from cadempresa where 0=1")
                                            : "select * from cadempresa where codempresa = " + SomenteNumeros(codempresa.toString()));
    qryEmpresa1->open();
}

void TfrmCadastroEmpresa::mostraLogo()
{
    const QString nome = qryEmpresa1->value(QStringLiteral("logotipo")).toString();
    const QString pasta = qryParametros->value(QStringLiteral("fotos")).toString();
    // logotipo holds only a file name; the folder comes from the current row of qryParametros. An
    // empty name, or a file QPixmap cannot load, leaves the frame empty.
    const QPixmap figura = nome.isEmpty() ? QPixmap() : QPixmap(inFolder(pasta, nome));
    if (figura.isNull())
        imgLogo->clear();
    else
        imgLogo->setPixmap(figura.scaled(imgLogo->size() - QSize(4, 4), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void TfrmCadastroEmpresa::modoEdicao(bool editando)
{
    if (editando)
        botoes.setEditing(true);
    else
        botoes.desabilitabotoes();
    // While editing, the list is disabled so no other company can be picked; the afterScroll
    // handler also checks the editing state.
    tsLista->setEnabled(!editando);
    // btnProcurarImagemClick checks the dataset state again, so the button state is not the only
    // guard.
    btnProcurarImagem->setEnabled(editando);
    pgcEmpresa->setCurrentWidget(editando ? tsDados : tsLista);
}

bool TfrmCadastroEmpresa::edtCNPJExit()
{
    // Checked while a company is being edited; leaving it for "Cancelar" is always allowed.
    if (!qryEmpresa1->isEditing() || QApplication::focusWidget() == botoes.cancelar.data())
        return true;
    const QString typed = edtCNPJ->text();
    const QString cnpj = formatCnpj(typed);
    if (cnpj != typed)
        qryEmpresa1->setValue(QStringLiteral("cnpj"), cnpj);

    // Read at the fixed positions of the usual form: a position without a digit cannot be read.
    QString digits;
    // Example: "123" has three characters, so position 4 reads a null QChar and the message names
    // no character; "12.ABC.678/0001-90" fails at position 4 on the "A". The separators at
    // positions 3, 7, 11 and 16 are never read.
    for (int position : kCnpjDigits) {
        const QChar c = position <= cnpj.size() ? cnpj.at(position - 1) : QChar();
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            Messages::error(conversionErrorMessage(c.isNull() ? QString() : QString(c), false));
            return false;
        }
        digits += c;
    }
    // cnpjValido gets exactly fourteen digits, in their order in the form, with the check digits
    // last.
    if (!cnpjValido(digits)) {
        Messages::plain(QStringLiteral("Existe um erro do CNPJ informado"));
        return false;
    }
    return true;
}

void TfrmCadastroEmpresa::edtBuscaChange(const QString& text)
{
    // An empty search removes the filter and the whole list shows again.
    if (text.isEmpty()) {
        qryLista->clearFilter();
        return;
    }
    // By name: the legal name or the trade name.
    const auto razao = Dataset::likeFilter(*qryLista, QStringLiteral("razaosocial"), text);
    const auto fantasia = Dataset::likeFilter(*qryLista, QStringLiteral("fantasia"), text);
    // The two like-filters are captured by value, so the predicate keeps working after this method
    // returns; a row passes if either name matches.
    qryLista->setFilter([razao, fantasia](const Dataset& d, int row) { return razao(d, row) || fantasia(d, row); });
}

void TfrmCadastroEmpresa::DBGrid1DblClick()
{
    // No reload here: the afterScroll handler has already put the current row's company on the
    // details page, so this only switches tab and allows Excluir.
    if (qryEmpresa1->isEditing() || qryLista->isEmpty())
        return;
    pgcEmpresa->setCurrentWidget(tsDados);
    botoes.excluir->setEnabled(true);
}

void TfrmCadastroEmpresa::btnNovoClick()
{
    // The empty record is opened first, so append starts from a row set holding no other company;
    // if append fails the window stays out of editing.
    mostraEmpresa(QVariant());
    if (!qryEmpresa1->append())
        return;
    modoEdicao(true);
    edtCNPJ->setFocus();
}

void TfrmCadastroEmpresa::btnAlterarClick()
{
    if (qryLista->isEmpty())
        return;
    // The row is read again from the database before edit, so editing starts from the stored
    // values rather than from what the list loaded earlier.
    mostraEmpresa(qryLista->value(QStringLiteral("codempresa")));
    if (!qryEmpresa1->edit())
        return;
    modoEdicao(true);
    edtRazaoSocial->setFocus();
}

void TfrmCadastroEmpresa::btnSalvarClick()
{
    // A row the database refuses stays in editing, with its message.
    if (!qryEmpresa1->post())
        return;
    // Read after post, so the key located below is the key of the row just saved.
    const QVariant codempresa = qryEmpresa1->value(QStringLiteral("codempresa"));
    modoEdicao(false);
    // The list is refreshed after editing ends, so the afterScroll handler is free to reload the
    // page; locate then brings the list, and with it the page, to the saved company.
    qryLista->refresh();
    qryLista->locate(QStringLiteral("codempresa"), codempresa);
}

void TfrmCadastroEmpresa::btnCancelarClick()
{
    qryEmpresa1->cancel();
    modoEdicao(false);
    // The page again shows the stored company of the list's current row, or the empty record when
    // the list is empty.
    mostraEmpresa(qryLista->isEmpty() ? QVariant() : qryLista->value(QStringLiteral("codempresa")));
}

void TfrmCadastroEmpresa::btnExcluirClick()
{
    if (qryLista->isEmpty())
        return;
    // This code and the current branch both go through SomenteNumeros, so they are compared in the
    // same form.
    const QString codempresa = SomenteNumeros(qryLista->value(QStringLiteral("codempresa")).toString());
    // Every screen stamps the current branch on what it saves: it must go on existing.
    if (codempresa == SomenteNumeros(Session::CodFilialAtual)) {
        Messages::warning(QStringLiteral("A empresa da filial atual não pode ser excluída."));
        return;
    }
    if (!Messages::question(QStringLiteral("Excluir Empresa?")))
        return;
    qryEu->setSql("delete from cadempresa where codempresa = " + codempresa);
    // If the statement fails, the list, the buttons and the tab are left as they were.
    if (!qryEu->execSql())
        return;
    qryLista->refresh();
    // Excluir stays off until a company is picked again by double-click.
    botoes.excluir->setEnabled(false);
    pgcEmpresa->setCurrentWidget(tsLista);
}

void TfrmCadastroEmpresa::btnProcurarImagemClick()
{
    if (!qryEmpresa1->isEditing())
        return;
    // Only .bmp files are offered; a cancelled dialog or a path that is not a file ends here with
    // the record unchanged.
    const QString escolhida = Platform::service().openFileName(QStringLiteral("Procurar Imagem"), QString(),
                                                               QStringLiteral("Bitmaps (*.bmp)"));
    const QFileInfo arquivo(escolhida);
    if (escolhida.isEmpty() || !arquivo.isFile())
        return;
    // The folder is read now: a change saved in the parameters counts at once.
    qryParametros->refresh();
    const QString pasta = qryParametros->value(QStringLiteral("fotos")).toString();
    if (pasta.trimmed().isEmpty()) {
        Messages::warning(QStringLiteral("Informe a pasta das fotos (Fotos dos Produtos:) nos parâmetros do sistema."));
        return;
    }
    const QString destino = inFolder(pasta, arquivo.fileName());
    // A file already in the folder under that name is not overwritten: the user is told, and that
    // file becomes the logo. Only a failed copy leaves the record unchanged.
    if (QFile::exists(destino)) {
        Messages::show({QStringLiteral("Atenção!"), QStringLiteral("Esta foto já existe."), Messages::Icon::Error});
    } else if (!QFile::copy(arquivo.filePath(), destino)) {
        Messages::error(QStringLiteral("Não foi possível copiar a imagem para %1").arg(destino));
        return;
    }
    // Only the file name is stored; mostraLogo joins it with the folder each time, so the logo is
    // looked up in whatever folder the parameters name.
    qryEmpresa1->setValue(QStringLiteral("logotipo"), arquivo.fileName());
    mostraLogo();
}
