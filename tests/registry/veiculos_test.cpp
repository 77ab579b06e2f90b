// The vehicle registry ("VEÍCULOS"), the vehicle search and the pick that moves vehicles between
// the company and the road.

#include "app/Commands.h"
#include "db/Session.h"
#include "db/SqlHelpers.h"
#include "registry/TfrmpesquisaVeiculos.h"
#include "registry/VehiclePick.h"
#include "support/ScreenDriver.h"
#include "support/ScriptedMessages.h"
#include "support/TestDatabase.h"
#include "ui/DbWidgets.h"
#include "ui/RecordPage.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QDialog>
#include <QPointer>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Each test starts from an empty vehicle table and an empty employee table, with branch "1" as the
// current one and the pick's remembered vehicle reset. Message boxes and platform dialogs are
// scripted by the guards, and the screen is reached through the driver that open() builds.
class Veiculos : public DatabaseSuite {
protected:
    void SetUp() override
    {
        // Vehicles made with addVehicle's default filial belong to this branch. Filial 2 rows
        // therefore belong to another branch, which the list page leaves out (see the missing
        // ABC1234 and the empty KOMBI search).
        Session::CodFilialAtual = "1";
        database().exec("delete from cadveiculo");
        database().exec("delete from cadfunc");
        // The pick keeps its last taken vehicle in state shared across tests, so it is reset here
        // to keep one test's trip out of the next.
        VehiclePick::setLastTaken(0);
    }

    void TearDown() override
    {
        // screen is a QPointer, so a window that has already been destroyed is skipped rather than
        // closed twice.
        if (screen)
            screen->close();
        settle();
    }

    ScreenDriver& open()
    {
        // The screen is opened through the command registry, as the menu would open it. emplace
        // replaces any earlier driver, so the returned reference is for the screen just opened.
        screen = Commands::find("OpVeiculos")->open(nullptr);
        driver.emplace(screen);
        driver->show();
        return *driver;
    }

    int addVehicle(const QString& descricao, const QString& placa, int filial = 1, double km = 0,
        const QString& situacao = "Na Empresa")
    {
        // Text values go through sqlText and numbers through arg. The first arg fills %1 and %2
        // and each later one fills the next. A km of 2500.5 is written as 2500.5.
        database().exec(QString("insert into cadveiculo (descricao, placa, codfilial, kilometragem, situacao)"
                                " values (%1, %2, %3, %4, %5)")
                            .arg(sqlText(descricao), sqlText(placa))
                            .arg(filial)
                            .arg(km)
                            .arg(sqlText(situacao)));
        // The new vehicle's code is read back as the largest codveiculo, which relies on codes
        // growing with each insert.
        return database().scalar("select max(codveiculo) from cadveiculo").toInt();
    }

    int vehicles() { return database().scalar("select count(*) from cadveiculo").toInt(); }
    // Gives one vehicle's situacao as text, empty when no row has that code.
    QString situacao(int codveiculo)
    {
        return database()
            .scalar(QString("select situacao from cadveiculo where codveiculo = %1").arg(codveiculo))
            .toString();
    }

    // The fields a vehicle needs, typed as a person does (dates as digits through the mask), the
    // owner's CPF last; an empty CPF is a field the person never visited.
    static void fill(ScreenDriver& d, const QString& placa, const QString& cpf = "52998224725",
        const QString& inicio = "01012025", const QString& fim = "31122025")
    {
        d.type("edtdescricao", "VAN SPRINTER");
        d.type("edtplaca", placa);
        d.type("edtdtseguroinicio", inicio);
        d.type("edtdtsegurofim", fim);
        if (!cpf.isEmpty())
            d.type("edtcpfproprietario", cpf);
    }

    // Reads one column from every row of the list grid, top to bottom. The tests use column 4,
    // which holds the plate.
    QStringList listed(ScreenDriver& d, int column)
    {
        QStringList out;
        for (int r = 0; r < d.rowCount("grdListagem"); ++r)
            out << d.cell("grdListagem", r, column);
        return out;
    }

    // These guards stand in for message boxes and platform dialogs for the life of the test. The
    // driver is optional because it can only be built once open() has a screen.
    ScriptedMessages::Guard messages;
    ScriptedPlatform::Guard platform;
    QPointer<QWidget> screen;
    std::optional<ScreenDriver> driver;
};

}  // namespace

TEST_F(Veiculos, SaveTakesPlatesOfSevenOrEightCharactersNotUsedByAnotherVehicle)
{
    // This plate belongs to branch 2 and is in upper case, yet "abc1234" is refused below as
    // already registered. The duplicate check therefore spans branches and ignores case.
    addVehicle("OUTRA FILIAL", "ABC1234", 2);
    ScreenDriver& d = open();
    EXPECT_EQ(screen->windowTitle(), "Cadastro de Veículos");
    // A null refusal means the save must go through. Six characters are refused, while seven
    // ("ABC1D23") and eight ("ABC-1234") are accepted.
    const struct {
        const char* placa;
        const char* refusal;
    } cases[] = {
        {"ABC123", "Placa não informada"},
        {"ABC1D23", nullptr},
        {"ABC-1234", nullptr},
        {"abc1234", "Placa do veículo já cadastrada no sistema"},
    };
    // Starts at 1 for the branch-2 vehicle, and each accepted plate adds one.
    int expected = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.placa);
        d.key(Qt::Key_F1);
        fill(d, c.placa);
        // Clearing first means only the messages from this save are compared.
        messages->clear();
        d.key(Qt::Key_F5);
        if (c.refusal) {
            EXPECT_EQ(messages->texts(), QStringList {c.refusal});
            ASSERT_NE(messages->last(), nullptr);
            EXPECT_EQ(messages->last()->icon, Messages::Icon::Warning);
            EXPECT_TRUE(isMarkedInvalid(d.find<QWidget>("edtplaca")));
            // After a refusal the record is still being edited, so F4 backs out of it and the next
            // F1 starts a fresh record.
            EXPECT_TRUE(d.find<QAbstractButton>("btnSalvar")->isEnabled()) << "still editing";
            d.key(Qt::Key_F4);
        } else {
            ++expected;
            EXPECT_TRUE(messages->texts().isEmpty()) << qPrintable(messages->texts().join(" | "));
            // A saved vehicle is stamped with the current branch, 1, whatever branch the duplicate
            // belonged to.
            EXPECT_FALSE(d.find<QWidget>("tabDetalhes")->isEnabled());
            EXPECT_EQ(
                database().scalar(QString("select codfilial from cadveiculo where placa = '%1'").arg(c.placa)).toInt(),
                1);
        }
        EXPECT_EQ(vehicles(), expected);
    }

    // A vehicle saved again keeps its own plate.
    d.find<QTabWidget>("PageControl1")->setCurrentIndex(1);
    // The list holds only this branch's two accepted vehicles, in the order they were saved.
    // Selecting row 0 (ABC1D23), pressing Return and F2 edits it, and saving it again must not
    // clash with its own plate.
    ASSERT_EQ(listed(d, 4), QStringList({"ABC1D23", "ABC-1234"}));
    auto* grid = d.find<QAbstractItemView>("grdListagem");
    grid->setCurrentIndex(grid->model()->index(0, 1));
    grid->setFocus();
    d.key(Qt::Key_Return);
    d.key(Qt::Key_F2);
    d.type("edtmarca", "FIAT");
    messages->clear();
    d.key(Qt::Key_F5);
    EXPECT_TRUE(messages->texts().isEmpty()) << qPrintable(messages->texts().join(" | "));
    EXPECT_EQ(database().scalar("select marca from cadveiculo where placa = 'ABC1D23'").toString(), "FIAT");
}

TEST_F(Veiculos, OwnersCpfAndInsuranceDatesStopTheSave)
{
    ScreenDriver& d = open();
    // A null message means the save succeeds. The refusals differ in icon: a missing CPF warns, an
    // invalid one asks, and an empty start date comes out as an error box quoting the date mask.
    const struct {
        const char* situation;
        const char* cpf;
        const char* inicio;
        const char* fim;
        const char* message;
        Messages::Icon icon;
    } cases[] = {
        {"empty CPF", "", "01012025", "31122025", "Por favor, informar CPF", Messages::Icon::Warning},
        {"invalid CPF", "52998224724", "01012025", "31122025", "CPF Inválido", Messages::Icon::Question},
        {"empty insurance start", "52998224725", "", "31122025", "'__/__/____' não é uma data válida",
            Messages::Icon::Error},
        {"start after end", "52998224725", "02012025", "01012025",
            "A data de inicio é maior que a de término, por favor corriga!", Messages::Icon::None},
        {"same day", "52998224725", "01012025", "01012025", nullptr, Messages::Icon::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.situation);
        d.key(Qt::Key_F1);
        fill(d, "XYZ9A99", c.cpf, c.inicio, c.fim);
        messages->clear();
        // Straight from the CPF to "Salvar" with the mouse: the save checks before the field's
        // own check on leaving (which follows it) has had a say.
        if (c.message && c.icon == Messages::Icon::Error)
            messages->expectErrors();
        // Only the error-icon case is declared as an expected error. The other refusals use the
        // screen's own boxes, which carry the caption "Atenção".
        d.click("btnSalvar");
        settle();
        if (c.message) {
            ASSERT_FALSE(messages->shown().isEmpty());
            EXPECT_EQ(messages->shown().first().box.text, c.message);
            EXPECT_EQ(messages->shown().first().box.icon, c.icon);
            if (c.icon != Messages::Icon::Error) {  // the run-time's error box has its own caption
                EXPECT_EQ(messages->shown().first().box.caption, "Atenção");
            }
            // A refused save writes nothing, and F4 leaves the record so the next case starts
            // clean.
            EXPECT_EQ(vehicles(), 0);
            d.key(Qt::Key_F4);
        } else {
            EXPECT_TRUE(messages->texts().isEmpty()) << qPrintable(messages->texts().join(" | "));
            // Equal start and end dates are accepted, so only a start strictly after the end is
            // refused.
            EXPECT_EQ(vehicles(), 1);
        }
    }
}

TEST_F(Veiculos, LeavingAnInvalidOwnersCpfDisablesSalvarAndPickedDaysAreCompared)
{
    ScreenDriver& d = open();
    auto* salvar = d.find<QAbstractButton>("btnSalvar");
    d.click("btnNovo");
    // Typing an invalid CPF and then moving focus to another field runs the CPF field's check on
    // leaving. That check shows the message and disables Salvar.
    d.type("edtcpfproprietario", "12345678900");
    d.focus("edtproprietario");
    settle();
    ASSERT_NE(messages->last(), nullptr);
    EXPECT_EQ(messages->last()->text, "CPF Inválido");
    EXPECT_EQ(messages->last()->icon, Messages::Icon::Question);
    EXPECT_FALSE(salvar->isEnabled());
    // F5 does nothing while Salvar is disabled.
    d.key(Qt::Key_F5);
    EXPECT_EQ(vehicles(), 0) << "F5 acts only while Salvar is enabled";

    // A valid CPF, checked on leaving the field, enables Salvar again.
    d.type("edtcpfproprietario", "52998224725");
    d.focus("edtproprietario");
    settle();
    EXPECT_TRUE(salvar->isEnabled());

    messages->clear();
    auto* inicio = d.find<DbDateEdit>("edtdtseguroinicio");
    auto* fim = d.find<DbDateEdit>("edtdtsegurofim");
    // The end date is typed as 10/03/2025, and 11/03 is then picked on the start date's calendar.
    // The activated signal is emitted as a click on a day would emit it.
    d.type("edtdtsegurofim", "10032025");
    inicio->showCalendar();
    Q_EMIT inicio->calendar()->activated(QDate(2025, 3, 11));
    EXPECT_EQ(messages->texts(), QStringList {"A data de inicio é maior que a de término, por favor corriga!"});
    ASSERT_NE(messages->last(), nullptr);
    EXPECT_EQ(messages->last()->caption, "Atenção");
    fim->showCalendar();
    // Picking 11/03 as the end date makes both dates equal, so no second message appears.
    Q_EMIT fim->calendar()->activated(QDate(2025, 3, 11));
    EXPECT_EQ(messages->texts().size(), 1) << "the same day is fine";
}

TEST_F(Veiculos, RepresentativeOfAnyBranchIsWrittenAndTheListSearchesByTheChosenColumn)
{
    // Employee 31 belongs to branch 2 and employee 32 to branch 1. The combo offers both, and the
    // other branch's employee is the one saved.
    database().exec("insert into cadfunc (codfunc, nome, codfilial) values (31, 'ZULMIRA OUTRA FILIAL', 2),"
                    " (32, 'ALBERTO', 1)");
    // This vehicle belongs to branch 2, so the KOMBI search below must find nothing.
    addVehicle("KOMBI BRANCA", "KOM1234", 2);
    ScreenDriver& d = open();
    d.click("btnNovo");
    fill(d, "VAN2E22");
    auto* representante = d.find<DbLookupCombo>("cbxRepresentante");
    ASSERT_TRUE(representante->choose(representante->findText("ZULMIRA OUTRA FILIAL")));
    d.key(Qt::Key_F5);
    EXPECT_EQ(database().scalar("select codrepresentante from cadveiculo where placa = 'VAN2E22'").toInt(), 31);

    // Editing puts "Representante:" on the vehicle's own; Novo starts without one.
    ASSERT_TRUE(representante->choose(representante->findText("ALBERTO")));
    // ALBERTO was chosen outside editing, and F2 replaces it with the vehicle's own
    // representative.
    d.key(Qt::Key_F2);
    EXPECT_EQ(representante->currentText(), "ZULMIRA OUTRA FILIAL");
    d.key(Qt::Key_F4);
    d.key(Qt::Key_F1);
    EXPECT_EQ(representante->currentIndex(), -1);
    d.key(Qt::Key_F4);

    auto* por = d.find<DbRadioGroup>("rgPesquisar");
    // The option picks the column searched: 0 the description, 1 the plate, 2 the representative's
    // name. Matching ignores case and finds text anywhere inside. A typed quote, alone or followed
    // by SQL text, finds nothing and raises no message, and the table keeps its two rows.
    const struct {
        int option;
        const char* typed;
        QStringList plates;
    } searches[] = {
        {0, "sprint", {"VAN2E22"}},
        {0, "KOMBI", {}},  // another branch's vehicle
        {1, "2e2", {"VAN2E22"}},
        {2, "zulm", {"VAN2E22"}},
        {2, "O'", {}},
        {0, "\\'); drop table cadveiculo; --", {}},
    };
    for (const auto& s : searches) {
        // The radio button is clicked with the mouse so the group's own click handling switches
        // the searched column.
        QTest::mouseClick(por->button(s.option), Qt::LeftButton);
        d.type("edtPesquisa", s.typed);
        EXPECT_EQ(listed(d, 4), s.plates) << s.typed;
    }
    EXPECT_TRUE(messages->texts().isEmpty()) << qPrintable(messages->texts().join(" | "));
    EXPECT_EQ(vehicles(), 2);
}

TEST_F(Veiculos, PickingVehiclesForATripMovesThemBetweenTheCompanyAndTheRoad)
{
    // A is this branch's vehicle at the company, B is another branch's, and C starts as "Em casa"
    // and is never picked.
    const int a = addVehicle("VAN SPRINTER", "AAA1111", 1, 1000);
    const int b = addVehicle("KOMBI", "BBB2222", 2, 2500.5);
    const int c = addVehicle("STRADA", "CCC3333", 1, 10, "Em casa");
    VehiclePick::setLastTaken(a);  // the trip on screen had A

    // Each pick goes through the search dialog, as the trip screen opens it.
    auto pick = [&](const QString& typed) {
        // handed is filled by the dialog's callback when a row is picked. The dialog has no parent
        // and may delete itself on closing, so the QPointer accepts it either gone or hidden.
        std::optional<TripVehicle> handed;
        auto* dialog = new TfrmpesquisaVeiculos;
        QPointer<QDialog> alive = dialog;
        dialog->onVehiclePicked([&](const TripVehicle& v) { handed = v; });
        ScreenDriver d(dialog);
        d.show();
        d.type("Edit1", typed);
        // The typed text must match exactly one row. Down moves onto it and Return picks it.
        EXPECT_EQ(d.rowCount("DBGrid1"), 1) << qPrintable(typed);
        d.key(Qt::Key_Down);
        d.key(Qt::Key_Return);
        settle();
        EXPECT_TRUE(!alive || !alive->isVisible());
        return handed;
    };

    // The search dialog lists vehicles of every branch, unlike the registry list.
    const auto first = pick("kombi");  // by description, another branch
    ASSERT_TRUE(first);
    EXPECT_EQ(first->codveiculo, b);
    EXPECT_EQ(first->placa, "BBB2222");
    EXPECT_DOUBLE_EQ(first->kilometragem, 2500.5);
    // Picking a vehicle puts it on the road ("Em Viajem"). The vehicle last taken, when it is a
    // different one, goes back to "Na Empresa".
    EXPECT_EQ(situacao(a), "Na Empresa");
    EXPECT_EQ(situacao(b), "Em Viajem");

    database().exec(QString("update cadveiculo set situacao = 'Em casa' where codveiculo = %1").arg(a));
    // B is now the last taken, so picking B again returns no vehicle and leaves A's "Em casa" as
    // it is.
    ASSERT_TRUE(pick("B22"));  // by plate
    EXPECT_EQ(situacao(a), "Em casa") << "picking B again gives nothing back";
    EXPECT_EQ(situacao(b), "Em Viajem");

    // Picking A hands B back to the company, puts A on the road, leaves C untouched and makes A
    // the last taken.
    ASSERT_TRUE(pick("AAA"));
    EXPECT_EQ(situacao(b), "Na Empresa");
    EXPECT_EQ(situacao(a), "Em Viajem");
    EXPECT_EQ(situacao(c), "Em casa");
    EXPECT_EQ(VehiclePick::lastTaken(), a);
    EXPECT_TRUE(messages->texts().isEmpty()) << qPrintable(messages->texts().join(" | "));
}
