// The button-state contract of the registry screens and their function keys, on a small registry
// screen over a scratch table.

#include "db/Dataset.h"
#include "support/ScreenDriver.h"
#include "support/ScriptedMessages.h"
#include "support/TempConfig.h"
#include "support/TestDatabase.h"
#include "ui/ButtonStates.h"
#include "ui/RecordForm.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// StateDriven lets a ButtonStateBinding set the buttons from the dataset; Explicit has each
// handler call habilitabotoes or desabilitabotoes itself.
enum class Contract { StateDriven, Explicit };

// A registry of names with the six buttons, a list and one field, following either contract.
class TfrmCadTeste : public TfrmModelo {
public:
    Dataset* tblTeste;
    QPushButton *btnNovo, *btnAlterar, *btnSalvar, *btnCancelar, *btnExcluir, *btnSair;
    QTableView* grdLista;
    QLineEdit* edtNome;
    RecordButtons botoes;
    int salvarClicks = 0;

    explicit TfrmCadTeste(Contract contract)
    {
        // Each button is named so ScreenDriver and enabledControls can find it; the & in the
        // caption gives the Alt shortcut letter.
        auto button = [this](const char* name, const char* caption) {
            auto* b = new QPushButton(QString::fromUtf8(caption), Panel1);
            b->setObjectName(QString::fromLatin1(name));
            barLayout()->addWidget(b);
            return b;
        };
        btnNovo = button("btnNovo", "&Novo [F1]");
        btnAlterar = button("btnAlterar", "&Editar [F2]");
        btnSalvar = button("btnSalvar", "&Salvar [F5]");
        btnCancelar = button("btnCancelar", "&Cancelar [F4]");
        btnExcluir = button("btnExcluir", "E&xcluir [F3]");
        // The stretch pushes Sair to the far end of the bar.
        barLayout()->addStretch(1);
        btnSair = button("btnSair", "Fecha&r [ESC]");
        // RecordButtons takes the buttons in this order: Novo, Alterar, Salvar, Cancelar, Excluir,
        // Sair.
        botoes = {btnNovo, btnAlterar, btnSalvar, btnCancelar, btnExcluir, btnSair};

        auto* content = new QVBoxLayout(Panel2);
        edtNome = new QLineEdit;
        edtNome->setObjectName("edtNome");
        content->addWidget(edtNome);
        grdLista = new QTableView;
        grdLista->setObjectName("grdLista");
        content->addWidget(grdLista);

        tblTeste = new Dataset(this);
        tblTeste->setObjectName("tblTeste");
        tblTeste->setSql("select * from tb order by id");
        // Rows are written back to tb and matched by id.
        tblTeste->setUpdateTarget("tb", "id");

        const bool explicitStates = contract == Contract::Explicit;
        // explicitStates is captured by value, so each handler keeps the contract the screen was
        // built with.
        connect(btnNovo, &QPushButton::clicked, this, [=, this] {
            tblTeste->append();
            edtNome->clear();
            if (explicitStates)
                botoes.habilitabotoes();
        });
        connect(btnAlterar, &QPushButton::clicked, this, [=, this] {
            tblTeste->edit();
            edtNome->setText(tblTeste->text("nome"));
            if (explicitStates)
                botoes.habilitabotoes();
        });
        connect(btnSalvar, &QPushButton::clicked, this, [=, this] {
            // Counted before anything else so a test can tell whether Salvar's handler ran, even
            // while the button is disabled.
            ++salvarClicks;
            tblTeste->setValue("nome", edtNome->text());
            tblTeste->post();
            if (explicitStates)
                botoes.desabilitabotoes();
        });
        connect(btnCancelar, &QPushButton::clicked, this, [=, this] {
            tblTeste->cancel();
            if (explicitStates)
                botoes.desabilitabotoes();
        });
        connect(btnExcluir, &QPushButton::clicked, this, [=, this] {
            // A pending insert or edit is cancelled before the current row is removed.
            if (tblTeste->isEditing())
                tblTeste->cancel();
            tblTeste->remove();
            if (explicitStates)
                botoes.desabilitabotoes();
        });
        connect(btnSair, &QPushButton::clicked, this, &QWidget::close);

        // The explicit screen starts in the browsing state. The bound screen lists edtNome for the
        // binding, which enables it only while a row is being edited.
        if (explicitStates)
            botoes.desabilitabotoes();
        else
            new ButtonStateBinding(tblTeste, botoes, grdLista, {edtNome});
        // The dataset is opened after the binding exists, so the first state already shows its
        // rows.
        tblTeste->open();
        resize(600, 300);
    }
};

// Rebuilds tb empty before each test. The calculator setting is the program name platform->started
// records when F3 runs the calculator.
class ButtonStates : public DatabaseSuite {
protected:
    void SetUp() override
    {
        database().exec("drop table if exists tb");
        database().exec("create table tb (id int auto_increment primary key, nome varchar(30))");
        config.set("tools/calculator", "calculadora");
        config.set("paths/fallback_folder", config.folder() + "/bkp/");
    }

    // Read from the database, so they show only what was posted.
    int rows() { return database().scalar("select count(*) from tb").toInt(); }
    QString names() { return database().scalar("select group_concat(nome order by id) from tb").toString(); }

    TempConfig config;
    ScriptedMessages::Guard messages;
    ScriptedPlatform::Guard platform;
};

// The enabled controls of the screen, in a fixed order, for comparing whole states at once.
QStringList enabledControls(TfrmCadTeste* s)
{
    QStringList on;
    for (QWidget* w : std::initializer_list<QWidget*>{s->btnNovo, s->btnAlterar, s->btnSalvar, s->btnCancelar,
                                                      s->btnExcluir, s->btnSair, s->grdLista, s->edtNome}) {
        if (w->isEnabled())
            on << w->objectName();
    }
    return on;
}

}  // namespace

// Each step acts on the dataset directly and then checks the full set of enabled controls. The
// closed step leaves only Sair and the name field enabled.
TEST_F(ButtonStates, StateDrivenButtonsFollowTheDatasetsStateAndRows)
{
    auto* s = new TfrmCadTeste(Contract::StateDriven);
    const QStringList browsingWithRows{"btnNovo", "btnAlterar", "btnExcluir", "btnSair", "grdLista"};
    const QStringList editing{"btnSalvar", "btnCancelar", "edtNome"};
    const struct {
        const char* situation;
        std::function<void()> act;
        QStringList enabled;
    } steps[] = {
        {"browsing an empty table", [] {}, {"btnNovo", "btnSair", "grdLista"}},
        {"inserting", [&] { s->tblTeste->append(); }, editing},
        {"after posting the first row", [&] { s->tblTeste->setValue("nome", "ANA"); s->tblTeste->post(); }, browsingWithRows},
        {"editing", [&] { s->tblTeste->edit(); }, editing},
        {"after cancelling", [&] { s->tblTeste->cancel(); }, browsingWithRows},
        {"after deleting the last row", [&] { s->tblTeste->remove(); }, {"btnNovo", "btnSair", "grdLista"}},
        {"closed (or failed to open): still left by Sair", [&] { s->tblTeste->close(); }, {"btnSair", "edtNome"}},
        {"reopened over rows", [&] { database().exec("insert into tb (nome) values ('BIA')"); s->tblTeste->open(); }, browsingWithRows},
    };
    for (const auto& step : steps) {
        step.act();
        EXPECT_EQ(enabledControls(s), step.enabled) << step.situation;
    }
    s->close();
    settle();
}

// Under the explicit contract edtNome stays enabled throughout, and while inserting Excluir is on
// but Novo, Alterar and Sair are off.
TEST_F(ButtonStates, ExplicitStatesSwitchBetweenEditingAndBrowsing)
{
    auto* s = new TfrmCadTeste(Contract::Explicit);
    ScreenDriver d(s);
    d.show();
    const QStringList browsing{"btnNovo", "btnAlterar", "btnSair", "grdLista", "edtNome"};
    EXPECT_EQ(enabledControls(s), browsing) << "on opening";
    d.click("btnNovo");
    EXPECT_EQ(enabledControls(s), QStringList({"btnSalvar", "btnCancelar", "btnExcluir", "grdLista", "edtNome"}))
        << "after Novo";
    d.click("btnCancelar");
    EXPECT_EQ(enabledControls(s), browsing) << "after Cancelar";
    s->close();
    settle();
}

TEST_F(ButtonStates, KeysThatTestTheirButtonsActOnlyWhileTheButtonIsEnabled)
{
    auto* s = new TfrmCadTeste(Contract::StateDriven);
    // WhileEnabled makes each mapped key click its button only while that button is enabled.
    s->functionKeys().mapRecordButtons(s->botoes).setGate(FunctionKeys::Gate::WhileEnabled);
    QPointer<QWidget> alive = s;
    ScreenDriver d(s);
    d.show();

    // Salvar is disabled while browsing, so F5 neither posts nor runs its handler.
    d.key(Qt::Key_F5);
    EXPECT_EQ(s->salvarClicks, 0) << "F5 while browsing";
    EXPECT_EQ(s->tblTeste->state(), Dataset::Browse);

    d.key(Qt::Key_F1);
    ASSERT_EQ(s->tblTeste->state(), Dataset::Insert);
    d.type("edtNome", "ANA");
    // Sair is disabled while inserting, so Escape leaves the screen open and the typed name
    // survives until F5 posts it.
    d.key(Qt::Key_Escape);
    settle();
    ASSERT_TRUE(alive);
    EXPECT_TRUE(s->isVisible()) << "Esc while a row is being inserted";
    d.key(Qt::Key_F5);
    EXPECT_EQ(names(), "ANA");

    d.key(Qt::Key_F2);
    d.type("edtNome", "BIA");
    d.key(Qt::Key_F4);
    EXPECT_EQ(s->tblTeste->state(), Dataset::Browse);
    EXPECT_EQ(names(), "ANA") << "F4 discarded the change";

    // F3 both starts the calculator and runs Excluir, removing ANA, the only row.
    d.key(Qt::Key_F3);  // the calculator first, then "Excluir"
    EXPECT_EQ(platform->started, QStringList{"calculadora"});
    EXPECT_EQ(rows(), 0);

    // Once back in browsing, Escape clicks Sair; alive turns null when the screen is destroyed.
    d.key(Qt::Key_Escape);
    settle();
    EXPECT_FALSE(alive) << "Esc while browsing closes the screen";
}

TEST_F(ButtonStates, KeysThatIgnoreTheirButtonsStateRunTheCommandAnyway)
{
    auto* s = new TfrmCadTeste(Contract::Explicit);
    // Always makes each key run its button's command whatever the button's state.
    s->functionKeys().mapRecordButtons(s->botoes).setGate(FunctionKeys::Gate::Always);
    ScreenDriver d(s);
    d.show();

    d.key(Qt::Key_F5);
    EXPECT_EQ(s->salvarClicks, 1) << "F5 ran Salvar's command although the button is disabled";

    QString stillOpen;
    // Here Escape closes the dialog even while a row is being inserted. The inserted row was never
    // posted, so tb stays empty.
    driveModal([&] { (new TfrmCadTeste(Contract::Explicit))->exec(); },
               [&](ScreenDriver& modal) {
                   auto* screen = static_cast<TfrmCadTeste*>(modal.screen());
                   screen->functionKeys().mapRecordButtons(screen->botoes).setGate(FunctionKeys::Gate::Always);
                   modal.key(Qt::Key_F1);
                   EXPECT_FALSE(screen->btnSair->isEnabled());
                   modal.key(Qt::Key_Escape);
                   if (screen->isVisible())
                       stillOpen = "Esc while editing left the screen open";
               });
    EXPECT_EQ(stillOpen, "");
    EXPECT_EQ(rows(), 0);
    s->close();
    settle();
}

TEST_F(ButtonStates, ScreenKeysCombineWithTheRecordFormsOwnInThreeWays)
{
    // F3 is the record form's calculator and the screen's "Excluir"; F1 the screen's "Novo".
    const struct {
        const char* way;
        std::function<void(TfrmCadTeste*)> configure;
        bool formKeys, deleted, inserted;
    } ways[] = {
        {"form first, then the screen",
         [](TfrmCadTeste* s) { s->functionKeys().mapRecordButtons(s->botoes); }, true, true, true},
        {"the screen instead of the form",
         [](TfrmCadTeste* s) {
             s->functionKeys().mapRecordButtons(s->botoes).setOrder(FunctionKeys::Order::InsteadOfRecordForm);
         },
         false, true, true},
        {"Escape alone after the form",
         [](TfrmCadTeste* s) { s->functionKeys().map(Qt::Key_Escape, s->btnSair); }, true, false, false},
    };
    for (const auto& w : ways) {
        database().exec("delete from tb");
        database().exec("insert into tb (nome) values ('ANA')");
        platform->started.clear();
        // The No is queued only where F12's question is expected, and allAnswersUsed then checks
        // that it was asked exactly there.
        if (w.formKeys)
            messages->answer(Messages::Button::No);  // F12's offer to download the support tool
        auto* s = new TfrmCadTeste(Contract::StateDriven);
        w.configure(s);
        QPointer<QWidget> alive = s;
        ScreenDriver d(s);
        d.show();

        d.key(Qt::Key_F3);
        d.key(Qt::Key_F12);  // the support tool's question comes only where the form's keys run
        EXPECT_EQ(platform->started, w.formKeys ? QStringList{"calculadora"} : QStringList()) << w.way;
        EXPECT_TRUE(messages->allAnswersUsed()) << w.way;
        EXPECT_EQ(rows() == 0, w.deleted) << w.way;
        d.key(Qt::Key_F1);
        EXPECT_EQ(s->tblTeste->state() == Dataset::Insert, w.inserted) << w.way;
        // Cancelling returns to browsing, so Sair is enabled again for the Escape below; where F1
        // did nothing, the cancel has no effect.
        s->tblTeste->cancel();

        d.key(Qt::Key_Escape);
        settle();
        EXPECT_FALSE(alive) << w.way << ": Esc closes";
    }
}
