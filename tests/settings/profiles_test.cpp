// The profiles screen, opened from the users screen: a profile is added, starts with every right,
// and is restricted by unticking; what is recorded is what the main window and the screens obey.

#include "settings_fixture.h"

#include "db/Rights.h"
#include "settings/TfrmPerfis.h"
#include "ui/DbWidgets.h"

#include <QCheckBox>
#include <QTreeWidget>

namespace {

// Each test starts with no recorded rights, with profile 1 as the only profile, and with every
// profile unrestricted.
class Perfis : public SettingsScreen {
protected:
    void SetUp() override
    {
        SettingsScreen::SetUp();
        database().exec("delete from perfildireito");
        database().exec("delete from cadperfil where codperfil > 1");
        database().exec("update cadperfil set restrito = 'N'");
    }
};

TEST_F(Perfis, ANewProfileHasEveryRightUntilRestricted)
{
    openCommand("OpUsuarios");
    // The profiles screen is a dialog opened over the users screen, and it is checked inside
    // driveModal.
    driveModal([&] { driver->click("btnPerfis"); }, [&](ScreenDriver& d) {
        auto* perfis = qobject_cast<TfrmPerfis*>(d.screen());
        ASSERT_TRUE(perfis);
        EXPECT_EQ(perfis->windowTitle(), "Perfis de Usuário");
        auto* tree = d.find<QTreeWidget>("tvDireitos");
        QStringList groups;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            groups << tree->topLevelItem(i)->text(0);
        EXPECT_EQ(groups, (QStringList{"CADASTROS", "OPERAÇÃO", "RELATÓRIOS", "UTILITÁRIOS", "OPERAÇÕES DENTRO DAS TELAS"}));
        // The tree holds an item for every command except OpMais. It also holds items for
        // in-screen acts such as ExcluirLancamentoPrestacao.
        for (const Command& c : Commands::all())
            EXPECT_EQ(perfis->item(c.name) != nullptr, c.name != "OpMais") << qPrintable(c.name);
        ASSERT_TRUE(perfis->item("ExcluirLancamentoPrestacao"));

        d.click("btnNovo");
        d.type("edtperfil", "caixa");
        d.click("btnSalvar");
        // A new profile is saved unrestricted. Its "Sem restrição" box is ticked, and the tree is
        // disabled with every item ticked.
        ASSERT_EQ(database().scalar("select restrito from cadperfil where perfil = 'CAIXA'").toString(), "N");
        auto* semRestricao = d.find<QCheckBox>("chkSemRestricao");
        EXPECT_TRUE(semRestricao->isChecked());
        EXPECT_FALSE(tree->isEnabled());
        EXPECT_EQ(perfis->item("OpUsuarios")->checkState(0), Qt::Checked);

        // Unticking "Sem restrição" enables the tree. Only the two rights unticked here are then
        // left out of what is recorded.
        d.click("chkSemRestricao");
        EXPECT_TRUE(tree->isEnabled());
        perfis->item("OpUsuarios")->setCheckState(0, Qt::Unchecked);
        perfis->item("ExcluirCliente")->setCheckState(0, Qt::Unchecked);
        d.click("btnGravarDireitos");
        EXPECT_EQ(messages->lastText(), "Permissões gravadas.");
    });

    const QString caixa = text("select codperfil from cadperfil where perfil = 'CAIXA'");
    EXPECT_EQ(text("select restrito from cadperfil where codperfil = " + caixa), "S");
    // The profile becomes restricted and gets one row per remaining right: every command but
    // OpMais, plus every act, minus the two unticked rights.
    EXPECT_EQ(database().scalar("select count(*) from perfildireito where codperfil = " + caixa
                                + " and direito in ('OpUsuarios', 'ExcluirCliente')").toInt(), 0);
    EXPECT_EQ(database().scalar("select count(*) from perfildireito where codperfil = " + caixa).toInt(),
              Commands::all().size() - 1 + Rights::acts().size() - 2);
    auto* combo = driver->find<DbLookupCombo>("cbperfil");
    // The profile combo on the users screen lists the profile as soon as the dialog closes.
    EXPECT_GE(combo->findText("CAIXA"), 0) << "the users screen offers the new profile at once";

    database().exec("update cadusuario set perfil = " + caixa + " where codusur = 7");
    Session::CodUsuarioLogado = "7";
    // User 7, moved to the new profile, is refused both unticked rights by Rights::may and keeps
    // the others, such as OpClientes.
    EXPECT_FALSE(Rights::may("OpUsuarios"));
    EXPECT_FALSE(Rights::may(Rights::ExcluirCliente));
    EXPECT_TRUE(Rights::may("OpClientes"));
}

}  // namespace
