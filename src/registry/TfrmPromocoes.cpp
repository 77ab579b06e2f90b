/*
 * Keeps the promotions register: tblPromocoes reads all of cadpromocoes and is the row edited on
 * the Detalhes tab, while qryPromocoes holds the Listagem search, filtered by description and by a
 * date range on the start or end date. Choosing a list row locates the same code in tblPromocoes
 * and shows it in Detalhes; saving or deleting runs the search again. The two picture boxes follow
 * tblPromocoes through its afterScroll and stateChanged signals. Choosing a picture copies or
 * converts it into a bitmap named from the clock in the configured photo folder and stores that
 * path in the row. relogio supplies the current time for the default date range and for the file
 * names; when none is given, the system clock is used.
 */
#include "registry/TfrmPromocoes.h"

#include "db/Dataset.h"
#include "db/Format.h"
#include "db/Parameters.h"
#include "db/SqlHelpers.h"
#include "ui/DataGrid.h"
#include "ui/DbWidgets.h"
#include "ui/FormUtils.h"
#include "ui/Messages.h"
#include "ui/Platform.h"
#include "ui/RecordPage.h"
#include "ui/RegistryLook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

using F = PageField;

// caption, field, kind, case, mask, width, row, column, span
const QList<PageField> kCamposDetalhes = {
    {"Código", "codpromocao", F::Display, {}, {}, 70, 0, 0},
    {"Descrição:", "descricao", F::Edit, kUpper, {}, 420, 0, 1, 3},
    {"Data de Início:", "dtinicio", F::Date, {}, {}, 110, 1, 0},
    {"Data De Término", "dtfim", F::Date, {}, {}, 110, 1, 1},
    {"Observação:", "obs", F::Edit, kUpper, {}, 420, 2, 0, 4},
    {"Frase da Biblia", "frase_biblia", F::Edit, kUpper, {}, 420, 3, 0, 4},
};

// The list grid shows the search result, with both picture file name columns alongside the text
// columns.
const QList<GridColumn> kColunasLista = {
    {"Código", "codpromocao", {}, 60},
    {"Descrição", "descricao", {}, 260},
    {"Dt. Início", "dtinicio", {}, 80},
    {"Dt. de Término", "dtfim", {}, 100},
    {"Aberta", "aberta", {}, 50},
    {"imagem", "imagem", {}, 60},
    {"nome_imagem_frente", "nome_imagem_frente", {}, 200},
    {"nome_imagem_fundo", "nome_imagem_fundo", {}, 200},
    {"Observação", "obs", {}, 200},
};

// The column of each "Filtrar por data de:" option, in the order of its buttons.
const QStringList kCamposData = {" dtinicio ", " dtfim "};

// These two names are both the columns holding the picture paths and the keys escolheImagem
// compares to choose its dialog title.
const QString kFrente = QStringLiteral("nome_imagem_frente");
const QString kFundo = QStringLiteral("nome_imagem_fundo");

// The picture folder as a prefix of file names: it ends with a separator.
QString pastaDeFotos()
{
    // An empty setting leaves an empty prefix, so the picture files then go to the current
    // directory.
    QString pasta = Parameters::cadparametos(QStringLiteral("fotos")).toString();
    // "C:\fotos" becomes "C:\fotos/"; a folder that already ends in either separator is left as it
    // is.
    if (!pasta.isEmpty() && !pasta.endsWith('/') && !pasta.endsWith('\\'))
        pasta += '/';
    return pasta;
}

void mostraArquivo(QLabel* box, const QString& arquivo)
{
    // An empty name and a file that cannot be loaded both clear the box, so no earlier picture is
    // left showing.
    const QPixmap imagem = arquivo.isEmpty() ? QPixmap() : QPixmap(arquivo);
    if (imagem.isNull()) {
        box->clear();
        return;
    }
    // Scaled into the box's fixed size, keeping proportions: an 840x260 picture in the 420x260 box
    // becomes 420x130.
    box->setPixmap(imagem.scaled(box->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

}  // namespace

TfrmPromocoes::TfrmPromocoes(QWidget* parent, Relogio relogioDado)
    : TfrmModelo(parent)
    , relogio(relogioDado ? std::move(relogioDado) : Relogio([] { return QDateTime::currentDateTime(); }))
{
    setObjectName(QStringLiteral("frmPromocoes"));
    setWindowTitle(QStringLiteral("Promoções"));

    // The bar's last button is replaced by the exit button, with its own name and caption.
    QList<BarButton> barra = kRecordBarWithKeys;
    barra.last() = {"btnSair", "Sair [ESC]"};
    botoes = addRecordButtons(Panel1, barLayout(), barra);

    tblPromocoes = new Dataset(this);
    tblPromocoes->setObjectName(QStringLiteral("tblPromocoes"));
    tblPromocoes->setUpdateTarget(QStringLiteral("cadpromocoes"), QStringLiteral("codpromocao"));
    qryPromocoes = new Dataset(this);
    qryPromocoes->setObjectName(QStringLiteral("qryPromocoes"));

    pgcPromocoes = new QTabWidget;
    pgcPromocoes->setObjectName(QStringLiteral("pgcPromocoes"));
    tsDetalhes = new QWidget;
    tsDetalhes->setObjectName(QStringLiteral("tsDetalhes"));
    tsListagem = new QWidget;
    tsListagem->setObjectName(QStringLiteral("tsListagem"));
    pgcPromocoes->addTab(tsDetalhes, QStringLiteral("Detalhes"));
    pgcPromocoes->addTab(tsListagem, QStringLiteral("Listagem"));
    auto* content = new QVBoxLayout(Panel2);
    content->setContentsMargins(4, 4, 4, 4);
    content->addWidget(pgcPromocoes);

    // The whole table is read once here; listaEscolhida reads it again when a chosen code is not
    // in it.
    tblPromocoes->setSql(QStringLiteral("select * from cadpromocoes"));
    tblPromocoes->open();

    buildDetalhes(tsDetalhes);
    buildListagem(tsListagem);

    connect(botoes.novo, &QAbstractButton::clicked, this, &TfrmPromocoes::btnNovoClick);
    connect(botoes.editar, &QAbstractButton::clicked, this, &TfrmPromocoes::btnAlterarClick);
    connect(botoes.salvar, &QAbstractButton::clicked, this, &TfrmPromocoes::btnSalvarClick);
    connect(botoes.cancelar, &QAbstractButton::clicked, this, &TfrmPromocoes::btnCancelarClick);
    connect(botoes.excluir, &QAbstractButton::clicked, this, &TfrmPromocoes::btnExcluirClick);
    connect(botoes.sair, &QAbstractButton::clicked, this, &QWidget::close);
    functionKeys().mapRecordButtons(botoes);
    // The boxes follow the promotion shown, also when a change is discarded.
    connect(tblPromocoes, &Dataset::afterScroll, this, &TfrmPromocoes::mostraImagens);
    connect(tblPromocoes, &Dataset::stateChanged, this, &TfrmPromocoes::mostraImagens);

    // The list starts with the last 120 days up to today, measured by relogio.
    const QDate hoje = relogio().date();
    edtDataInicial->setText(formatDate(hoje.addDays(-120)));
    edtDataFinal->setText(formatDate(hoje));
    // The search runs before editando(false), so the form opens browsing on the list tab with the
    // result already shown.
    pesquisar();
    editando(false);
    pgcPromocoes->setCurrentWidget(tsListagem);
    resize(900, 560);
    // Draws the boxes for whichever row open() left current.
    mostraImagens();
}

void TfrmPromocoes::buildDetalhes(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(1);
    layout->addLayout(grid);
    buildPage(grid, tblPromocoes, kCamposDetalhes);
    grid->setColumnStretch(4, 1);  // the fields keep their widths; the room left stays at the right

    auto* imagens = new QGridLayout;
    // One entry per picture: the member that receives the box, its names, the member for its
    // button, and the box's fixed size.
    const struct {
        QLabel** box;
        const char* nome;
        const char* legenda;
        QPushButton** botao;
        const char* nomeBotao;
        const char* textoBotao;
        QSize tamanho;
    } caixas[] = {
        {&imgFrente, "imgFrente", "Imagem da frente", &btnImagemFrente, "btnImagemFrente", "Selecionar Imagem da Frente",
         {420, 260}},
        {&imgFundo, "imgFundo", "Imagem do fundo", &btnImagemFundo, "btnImagemFundo", "Selecionar Imagem do Fundo",
         {300, 260}},
    };
    // Box in row 0 and its button in row 1, one column per picture; column 2 stretches, so the
    // spare width stays at the right.
    int coluna = 0;
    for (const auto& c : caixas) {
        *c.box = new QLabel;
        (*c.box)->setObjectName(QString::fromLatin1(c.nome));
        (*c.box)->setAccessibleName(QString::fromLatin1(c.legenda));
        (*c.box)->setFixedSize(c.tamanho);
        (*c.box)->setFrameShape(QFrame::Box);
        (*c.box)->setAlignment(Qt::AlignCenter);
        *c.botao = new QPushButton(QString::fromLatin1(c.textoBotao));
        (*c.botao)->setObjectName(QString::fromLatin1(c.nomeBotao));
        (*c.botao)->setAutoDefault(false);
        imagens->addWidget(*c.box, 0, coluna);
        imagens->addWidget(*c.botao, 1, coluna);
        ++coluna;
    }
    imagens->setColumnStretch(2, 1);
    layout->addLayout(imagens);
    layout->addStretch(1);

    connect(btnImagemFrente, &QPushButton::clicked, this, [this] { escolheImagem(kFrente); });
    connect(btnImagemFundo, &QPushButton::clicked, this, [this] { escolheImagem(kFundo); });
}

void TfrmPromocoes::buildListagem(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    auto* painel = new QGridLayout;
    layout->addLayout(painel);

    edtPesquisa = new QLineEdit;
    edtPesquisa->setObjectName(QStringLiteral("edtPesquisa"));
    setUpperCase(edtPesquisa);
    placeWithCaption(painel, QStringLiteral("Pesquisa"), edtPesquisa, 0, 0);

    auto* datas = new QHBoxLayout;
    edtDataInicial = new DbDateEdit;
    edtDataInicial->setObjectName(QStringLiteral("edtDataInicial"));
    edtDataInicial->setAccessibleName(QStringLiteral("Data inicial"));
    edtDataFinal = new DbDateEdit;
    edtDataFinal->setObjectName(QStringLiteral("edtDataFinal"));
    edtDataFinal->setAccessibleName(QStringLiteral("Data final"));
    for (DbDateEdit* data : {edtDataInicial, edtDataFinal}) {
        data->setFixedWidth(110);
        datas->addWidget(data);
    }
    auto* porData = new QWidget;
    porData->setLayout(datas);
    datas->setContentsMargins(0, 0, 0, 0);
    // The caption names the first date; the second carries its own accessible name.
    placeWithCaption(painel, QStringLiteral("Por Data:"), porData, 0, 1)->setBuddy(edtDataInicial);

    // The option values 0 and 1 are indexes into kCamposData.
    rgFiltrarData = new DbRadioGroup(QStringLiteral("Filtrar por data de:"), {{"Inicio", 0}, {"Fim", 1}}, 2);
    rgFiltrarData->setObjectName(QStringLiteral("rgFiltrarData"));
    rgFiltrarData->setItemIndex(0);
    // The group spans the caption row and the edit row of the panel.
    painel->addWidget(rgFiltrarData, 0, 2, 2, 1);
    painel->setColumnStretch(0, 1);

    grdPromocoes = new DataGrid;
    grdPromocoes->setObjectName(QStringLiteral("grdPromocoes"));
    grdPromocoes->setAccessibleName(QStringLiteral("Promoções"));
    grdPromocoes->setDataset(qryPromocoes);
    grdPromocoes->setColumns(kColunasLista);
    keepEnter(grdPromocoes);
    layout->addWidget(grdPromocoes, 1);

    // A new "Filtrar por data de:" counts from the next search.
    connect(edtPesquisa, &QLineEdit::textChanged, this, &TfrmPromocoes::pesquisar);
    connect(edtDataInicial, &DbDateEdit::dayChosen, this, &TfrmPromocoes::pesquisar);
    connect(edtDataFinal, &DbDateEdit::dayChosen, this, &TfrmPromocoes::pesquisar);
    connect(grdPromocoes, &DataGrid::rowDoubleClicked, this, &TfrmPromocoes::listaEscolhida);
    connect(grdPromocoes, &DataGrid::enterPressed, this, &TfrmPromocoes::listaEscolhida);
}

void TfrmPromocoes::pesquisar()
{
    // Both dates must parse; a date that does not shows the conversion error and leaves the
    // previous result in the list.
    QDate periodo[2];
    const DbDateEdit* edits[2] = {edtDataInicial, edtDataFinal};
    for (int i = 0; i < 2; ++i) {
        periodo[i] = parseDate(edits[i]->text());
        if (!periodo[i].isValid()) {
            Messages::error(conversionErrorMessage(edits[i]->text(), true));
            return;
        }
    }
    // With no option chosen itemIndex is negative and qMax turns it into 0, the start date.
    const QString campo = kCamposData.value(qMax(0, rgFiltrarData->itemIndex()));
    qryPromocoes->close();
    // Both ends of the range are included by between, and the description is filtered through
    // sqlLike of the search text.
    qryPromocoes->setSql("select * from  cadpromocoes where " + campo + " between " + sqlDate(periodo[0]) + " and "
                         + sqlDate(periodo[1]) + " and descricao like " + sqlLike(edtPesquisa->text()));
    qryPromocoes->open();
}

void TfrmPromocoes::editando(bool on)
{
    on ? botoes.habilitabotoes() : botoes.desabilitabotoes();
    // The Detalhes page is enabled only while editing, so its fields cannot be changed while
    // browsing.
    tsDetalhes->setEnabled(on);
}

void TfrmPromocoes::mostraImagens()
{
    // recNo below 0 means no row is current, and both boxes are then cleared.
    const bool temLinha = tblPromocoes->isActive() && tblPromocoes->recNo() >= 0;
    mostraArquivo(imgFrente, temLinha ? tblPromocoes->text(kFrente) : QString());
    mostraArquivo(imgFundo, temLinha ? tblPromocoes->text(kFundo) : QString());
}

void TfrmPromocoes::listaEscolhida()
{
    // While a promotion is being edited the list shows, but does not replace it.
    if (tblPromocoes->isEditing() || !qryPromocoes->isActive() || qryPromocoes->recNo() < 0)
        return;
    const QVariant codigo = qryPromocoes->value(QStringLiteral("codpromocao"));
    // A promotion saved on another machine since the table was read is found after a re-read.
    if (!tblPromocoes->locate(QStringLiteral("codpromocao"), codigo)
        && !(tblPromocoes->refresh() && tblPromocoes->locate(QStringLiteral("codpromocao"), codigo)))
        return;
    mostraImagens();
    pgcPromocoes->setCurrentWidget(tsDetalhes);
}

void TfrmPromocoes::btnNovoClick()
{
    // The page is enabled before append and before the focus moves, since a disabled widget cannot
    // take focus.
    editando(true);
    pgcPromocoes->setCurrentWidget(tsDetalhes);
    tblPromocoes->append();
    // Focus goes to the widget named edtdescricao when the page has one; otherwise it stays where
    // it was.
    if (QWidget* primeiro = tsDetalhes->findChild<QWidget*>(QStringLiteral("edtdescricao")))
        primeiro->setFocus();
}

void TfrmPromocoes::btnAlterarClick()
{
    // Each check stops the method before the buttons change, so a failed edit leaves the screen
    // browsing.
    if (!tblPromocoes->isActive() || tblPromocoes->recNo() < 0 || !tblPromocoes->edit())
        return;  // no promotion shown: nothing to edit
    editando(true);
    pgcPromocoes->setCurrentWidget(tsDetalhes);
}

void TfrmPromocoes::btnSalvarClick()
{
    // The buttons go back to browsing only once the promotion is written.
    if (!tblPromocoes->isEditing() || !tblPromocoes->post())
        return;
    editando(false);
    // The search runs again so that the list shows the saved promotion when it falls within the
    // filter.
    pesquisar();
}

void TfrmPromocoes::btnCancelarClick()
{
    // The row goes back to its stored values, and the stateChanged connection redraws the boxes.
    tblPromocoes->cancel();
    editando(false);
}

void TfrmPromocoes::btnExcluirClick()
{
    // The buttons return to browsing whether or not a row is removed, and the result of remove is
    // not checked.
    editando(false);
    if (tblPromocoes->isActive() && tblPromocoes->recNo() >= 0)
        tblPromocoes->remove();
    pesquisar();
}

void TfrmPromocoes::escolheImagem(const QString& campo)
{
    // Outside an edit the picture buttons do nothing.
    if (!tblPromocoes->isEditing())
        return;
    const QString escolhido = Platform::service().openFileName(
        campo == kFrente ? QStringLiteral("Selecionar Imagem da Frente") : QStringLiteral("Selecionar Imagem do Fundo"),
        QString(), QStringLiteral("Imagens (*.bmp *.jpg *.jpeg);;Todos os arquivos (*)"));
    if (escolhido.isEmpty())
        return;  // the dialog was cancelled

    // Named from relogio to the second, and always ending in .bmp, whatever the chosen file was.
    const QString nome = relogio().toString(QStringLiteral("ddMMyyyy_hhmmss")) + ".bmp";
    const QString pasta = pastaDeFotos();
    if (!QDir(pasta).exists()) {
        // The folder path is shown as a plain message before mkpath creates it; the result of
        // mkpath is not checked.
        Messages::plain(pasta);
        QDir().mkpath(pasta);
    }
    const QString destino = pasta + nome;

    // A bitmap is kept as it is; anything else must be a JPEG, which becomes a bitmap.
    const bool bitmap = QFileInfo(escolhido).suffix().compare(QLatin1String("bmp"), Qt::CaseInsensitive) == 0;
    QImageReader leitor(escolhido, bitmap ? QByteArrayLiteral("bmp") : QByteArrayLiteral("jpeg"));
    // With detection off, a file whose format differs from the one its suffix implies fails to
    // read instead of being guessed.
    leitor.setAutoDetectImageFormat(false);
    const QImage imagem = leitor.read();
    if (imagem.isNull()) {
        // The reader's own (English) text goes along as the detail.
        Messages::error(QStringLiteral("Não foi possível ler a imagem %1: o arquivo não é uma imagem %2 válida.")
                            .arg(QFileInfo(escolhido).fileName(), bitmap ? QStringLiteral("BMP") : QStringLiteral("JPEG")),
            leitor.errorString());
        return;
    }
    // Two choices within one second would get the same name: the first file is never overwritten.
    if (QFileInfo::exists(destino)) {
        Messages::error(QStringLiteral("O arquivo %1 já existe.").arg(destino));
        return;
    }
    // A bitmap is copied byte for byte; a JPEG is decoded and saved again as BMP.
    const bool gravado = bitmap ? QFile::copy(escolhido, destino) : imagem.save(destino, "BMP");
    if (!gravado) {
        Messages::error(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(destino));
        return;
    }
    // The full path, folder prefix included, is stored in the row, and the boxes show it at once.
    tblPromocoes->setValue(campo, destino);
    mostraImagens();
}
