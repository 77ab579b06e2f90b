/*
 * Shows the profiles of cadperfil in an editable grid beside a tree of rights, and records each
 * profile's rights through Rights. The dataset's scroll and state signals call carregarDireitos.
 * It fills the tree and the "Sem restrições" box from Rights::ofProfile for the browsed record,
 * and disables both during insert or edit. atualizarEstados then keeps the tree disabled while
 * that box is ticked or disabled. buildTree must run before any load, because loading and saving
 * walk only the tree's second-level lines, each holding its right's name in kRightRole.
 */
#include "settings/TfrmPerfis.h"

#include "db/Dataset.h"
#include "db/Rights.h"
#include "ui/CommandList.h"
#include "ui/DataGrid.h"
#include "ui/DbWidgets.h"
#include "ui/Messages.h"
#include "ui/RegistryLook.h"
#include "ui/RightsCheck.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The main window's tabs, by the commands' categories, in the window's order; the acts last.
const struct {
    // category is matched against CommandEntry::category with qstrcmp; caption, read as UTF-8, is
    // the group's text in the tree.
    const char* category;
    const char* caption;
} kGroups[] = {
    {"CADASTROS", "CADASTROS"},
    {"OPERACOES", "OPERAÇÃO"},
    {"RELATORIOS", "RELATÓRIOS"},
    {"UTILITARIOS", "UTILITÁRIOS"},
};
// Caption of the last top-level group, whose lines come from Rights::acts() rather than from the
// command list.
const char* const kActsGroup = "OPERAÇÕES DENTRO DAS TELAS";

// "MAIS" only opens a menu of other commands, each with its own line.
const QString kMenuOnly = QStringLiteral("OpMais");

// Only second-level lines set this role; the top-level groups carry none and are never searched or
// saved.
constexpr int kRightRole = Qt::UserRole;

}  // namespace

TfrmPerfis::TfrmPerfis(QWidget* parent)
    : TfrmModelo(parent)
{
    setObjectName(QStringLiteral("frmPerfis"));
    setWindowTitle(QStringLiteral("Perfis de Usuário"));

    tblPerfil = new Dataset(this);
    tblPerfil->setObjectName(QStringLiteral("tblPerfil"));
    tblPerfil->setSql(QStringLiteral("select * from cadperfil order by perfil"));
    tblPerfil->setUpdateTarget(QStringLiteral("cadperfil"), QStringLiteral("codperfil"));
    // A new profile may use everything until it is restricted.
    tblPerfil->setDefaults({{"restrito", "N"}});
    // Refuses the post while the description is blank or only spaces, so no profile is stored
    // without a name.
    tblPerfil->setBeforePost([](Dataset& ds) {
        if (!ds.text(QStringLiteral("perfil")).trimmed().isEmpty())
            return true;
        Messages::warning(QStringLiteral("Informe a descrição do perfil."));
        return false;
    });

    // kRecordBar is copied so the shared bar keeps all its buttons; removing index 4 shifts each
    // later button down one, which is why feitos.value(4) below is the exit button.
    QList<BarButton> barra = kRecordBar;
    barra.removeAt(4);  // profiles are not deleted: users keep their codes
    const QList<QPushButton*> feitos = addBarButtons(Panel1, barLayout(), barra);
    // The fifth slot stays null because its button was removed; QList::value gives null for an
    // index past the list instead of failing.
    botoes = RecordButtons{feitos.value(0), feitos.value(1), feitos.value(2), feitos.value(3), nullptr, feitos.value(4)};
    botoes.sair->setToolTip(QStringLiteral("SAIR [ESC]"));

    auto* campos = new QGridLayout;
    campos->setVerticalSpacing(2);
    const QHash<QString, QWidget*> controles = buildPage(campos, tblPerfil, {
        {"CÓDIGO", "codperfil", PageField::Display, {}, {}, 70, 0, 0},
        {"DESCRIÇÃO DO PERFIL", "perfil", PageField::Edit, kUpper, {}, 0, 0, 1},
    });
    // buildPage keys its widgets by field name; "perfil" is an Edit field, hence the cast to
    // DbEdit.
    edtPerfil = static_cast<DbEdit*>(controles.value(QStringLiteral("perfil")));
    campos->setColumnStretch(1, 1);

    DBGrid1 = new DataGrid;
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setAccessibleName(QStringLiteral("Perfis"));
    DBGrid1->setDataset(tblPerfil);
    DBGrid1->setColumns({
        {"CÓDIGO", "codperfil", {}, 60},
        {"PERFIL", "perfil", {}, 200},
        {"RESTRITO", "restrito", {}, 70},
    });

    chkSemRestricao = new QCheckBox(QStringLiteral("Sem restrições (todas as telas e operações)"));
    chkSemRestricao->setObjectName(QStringLiteral("chkSemRestricao"));
    tvDireitos = new QTreeWidget;
    tvDireitos->setObjectName(QStringLiteral("tvDireitos"));
    tvDireitos->setAccessibleName(QStringLiteral("Permissões"));
    tvDireitos->setHeaderLabels({QStringLiteral("PERMITIDO")});
    tvDireitos->header()->setStretchLastSection(true);
    buildTree();
    btnGravarDireitos = new QPushButton(QStringLiteral("Gravar Permissões"));
    btnGravarDireitos->setObjectName(QStringLiteral("btnGravarDireitos"));

    auto* esquerda = new QVBoxLayout;
    esquerda->addLayout(campos);
    esquerda->addWidget(DBGrid1, 1);
    auto* direita = new QVBoxLayout;
    direita->addWidget(chkSemRestricao);
    direita->addWidget(tvDireitos, 1);
    direita->addWidget(btnGravarDireitos, 0, Qt::AlignRight);
    auto* content = new QHBoxLayout(Panel2);
    content->addLayout(esquerda, 1);
    content->addLayout(direita, 1);

    // Focus moves to the description only when the dataset actually entered insert or edit.
    connect(botoes.novo, &QAbstractButton::clicked, this, [this] {
        if (tblPerfil->append())
            edtPerfil->setFocus();
    });
    connect(botoes.editar, &QAbstractButton::clicked, this, [this] {
        if (tblPerfil->edit())
            edtPerfil->setFocus();
    });
    connect(botoes.salvar, &QAbstractButton::clicked, tblPerfil, &Dataset::post);
    connect(botoes.cancelar, &QAbstractButton::clicked, tblPerfil, &Dataset::cancel);
    connect(botoes.sair, &QAbstractButton::clicked, this, &QWidget::close);
    connect(chkSemRestricao, &QCheckBox::toggled, this, &TfrmPerfis::atualizarEstados);
    connect(btnGravarDireitos, &QAbstractButton::clicked, this, &TfrmPerfis::btnGravarDireitosClick);
    // The rights shown are always those stored for the current profile.
    connect(tblPerfil, &Dataset::afterScroll, this, &TfrmPerfis::carregarDireitos);
    // Entering or leaving insert or edit moves to no other record, so stateChanged is needed
    // besides afterScroll to disable and then reload the rights.
    connect(tblPerfil, &Dataset::stateChanged, this, &TfrmPerfis::carregarDireitos);

    new ButtonStateBinding(tblPerfil, botoes, DBGrid1, {edtPerfil});
    functionKeys().setGate(FunctionKeys::Gate::WhileEnabled).map(Qt::Key_Escape, botoes.sair);

    tblPerfil->open();
    // Called once after opening so the tree and its buttons match the first record, or the empty
    // table, from the start.
    carregarDireitos();
    resize(860, 560);
}

void TfrmPerfis::buildTree()
{
    auto group = [this](const QString& caption) {
        auto* g = new QTreeWidgetItem(tvDireitos, {caption});
        // ItemIsAutoTristate makes a group show checked, unchecked or partial from its lines, and
        // ticking the group sets all of its lines.
        g->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
        return g;
    };
    auto line = [](QTreeWidgetItem* g, const QString& caption, const QString& right) {
        auto* i = new QTreeWidgetItem(g, {caption});
        i->setData(0, kRightRole, right);
        i->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        // Lines start checked; carregarDireitos overwrites every line's state before the form is
        // used.
        i->setCheckState(0, Qt::Checked);
    };
    // Groups follow kGroups' order; within a group, lines keep CommandList::all()'s order, and
    // commands of any other category get no line.
    for (const auto& tab : kGroups) {
        QTreeWidgetItem* g = group(QString::fromUtf8(tab.caption));
        for (const CommandEntry& c : CommandList::all())
            if (qstrcmp(c.category, tab.category) == 0 && QLatin1String(c.name) != kMenuOnly)
                line(g, QString::fromUtf8(c.caption), QString::fromLatin1(c.name));
    }
    QTreeWidgetItem* acts = group(QString::fromUtf8(kActsGroup));
    for (const Rights::Act& a : Rights::acts())
        line(acts, QString::fromUtf8(a.caption), QString::fromLatin1(a.name));
    tvDireitos->expandAll();
}

// Linear search over the second-level lines only; if a right name appeared twice, the first match
// in tree order is returned.
QTreeWidgetItem* TfrmPerfis::item(const QString& right) const
{
    for (int g = 0; g < tvDireitos->topLevelItemCount(); ++g) {
        QTreeWidgetItem* group = tvDireitos->topLevelItem(g);
        for (int i = 0; i < group->childCount(); ++i)
            if (group->child(i)->data(0, kRightRole).toString() == right)
                return group->child(i);
    }
    return nullptr;
}

void TfrmPerfis::carregarDireitos()
{
    std::optional<Rights::ProfileRights> rights;
    // Rights are read only for an existing record in browse state: during insert or edit, or with
    // no record, rights stays empty.
    if (tblPerfil->state() == Dataset::Browse && tblPerfil->recNo() >= 0)
        rights = Rights::ofProfile(tblPerfil->asInt(QStringLiteral("codperfil")));
    // When nothing was read, the tree shows a default-constructed ProfileRights, and the controls
    // below are disabled so it cannot be saved.
    const Rights::ProfileRights shown = rights.value_or(Rights::ProfileRights{});
    for (int g = 0; g < tvDireitos->topLevelItemCount(); ++g) {
        QTreeWidgetItem* group = tvDireitos->topLevelItem(g);
        for (int i = 0; i < group->childCount(); ++i) {
            QTreeWidgetItem* line = group->child(i);
            line->setCheckState(0, shown.allows(line->data(0, kRightRole).toString()) ? Qt::Checked : Qt::Unchecked);
        }
    }
    chkSemRestricao->setChecked(shown.everything);
    // Nothing to record when the profile is being edited or its rights could not be read.
    chkSemRestricao->setEnabled(rights.has_value());
    btnGravarDireitos->setEnabled(rights.has_value());
    atualizarEstados();
}

void TfrmPerfis::atualizarEstados()
{
    // For example, browsing a profile stored with everything set leaves the box enabled and
    // ticked, so the tree is disabled; during edit the box is disabled, so the tree is too.
    tvDireitos->setEnabled(chkSemRestricao->isEnabled() && !chkSemRestricao->isChecked());
}

void TfrmPerfis::btnGravarDireitosClick()
{
    // Same guard as carregarDireitos: rights are recorded only for an existing record in browse
    // state.
    if (tblPerfil->state() != Dataset::Browse || tblPerfil->recNo() < 0)
        return;
    // The user must hold the EditarDireitos right; otherwise nothing is built or written.
    if (!Rights::check(QString::fromLatin1(Rights::EditarDireitos)))
        return;
    Rights::ProfileRights rights;
    rights.everything = chkSemRestricao->isChecked();
    // With the box ticked, granted stays empty; otherwise each checked line adds its right name,
    // so three ticked lines give a set of three names. Group items are never read.
    if (!rights.everything) {
        for (int g = 0; g < tvDireitos->topLevelItemCount(); ++g) {
            QTreeWidgetItem* group = tvDireitos->topLevelItem(g);
            for (int i = 0; i < group->childCount(); ++i)
                if (group->child(i)->checkState(0) == Qt::Checked)
                    rights.granted.insert(group->child(i)->data(0, kRightRole).toString());
        }
    }
    // Each refusal returns before the refresh, leaving the tree as the user ticked it so the
    // choice can be corrected.
    switch (Rights::save(tblPerfil->asInt(QStringLiteral("codperfil")), rights)) {
    case Rights::SaveOutcome::WouldLockOut:
        Messages::warning(QStringLiteral(
            "Permissões não gravadas: nenhum usuário poderia mais alterar permissões. "
            "Mantenha a tela USUARIOS liberada para pelo menos um perfil em uso."));
        return;
    case Rights::SaveOutcome::ProfileGone:
        Messages::warning(QStringLiteral("Perfil %1 não encontrado; as permissões não foram gravadas.")
                              .arg(tblPerfil->asInt(QStringLiteral("codperfil"))));
        return;
    // No message is shown here for a failed save.
    case Rights::SaveOutcome::Failed:
        return;
    case Rights::SaveOutcome::Saved:
        break;
    }
    // The grid is re-read after the save, and carregarDireitos then shows the rights as they are
    // now stored.
    tblPerfil->refresh();
    carregarDireitos();
    Messages::information(QStringLiteral("Permissões gravadas."));
}
