// AUDITORIA: who changed money, newest first, narrowed by period, user, act, customer and trip,
// and printed as it is listed.

#include "finance_fixture.h"

#include "db/Audit.h"
#include "db/Dataset.h"
#include "finance/TfrmAuditoria.h"

#include <QComboBox>
#include <QDateEdit>

namespace {

// Adds a helper that makes each change to a receivable under a chosen user, so the audit entries
// it leaves carry that user.
class Auditoria : public FinanceFixture {
protected:
    // Changes a receivable as the named user from this connection, as the program does.
    static void asUser(const QString& codusur, const QString& login, const QString& sql)
    {
        // The session fields are set before Audit::identify, so identify sees this user, and the
        // statement then runs on the same connection; if identify fails, the assertion returns
        // from the helper before the statement runs.
        Session::CodUsuarioLogado = codusur;
        Session::LoginUsuarioLogado = login;
        QSqlDatabase db = database().db();
        ASSERT_TRUE(Audit::identify(db));
        database().exec(sql);
    }
};

TEST_F(Auditoria, ListsNewestFirstNarrowedByEachFilterAndPrintsIt)
{
    const int ana = addCustomer("ANA");
    const int bia = addCustomer("BIA");
    // Highest audit code before this test's changes, 0 on an empty table; the list is later
    // narrowed to codes above it.
    const QString since = database().scalar("select coalesce(max(codauditoria), 0) from auditoria").toString();
    // Two inserts by OPERADOR for trips 40 and 41, then ADMIN's update of Bia's row and delete of
    // Ana's: newest first, that reads EXCLUSAO, ALTERACAO, INCLUSAO, INCLUSAO.
    asUser("7", "OPERADOR", QString("insert into contasreceber (codcli, CodLote, vlliq) values (%1, 40, 10)").arg(ana));
    asUser("7", "OPERADOR", QString("insert into contasreceber (codcli, CodLote, vlliq) values (%1, 41, 20)").arg(bia));
    asUser("1", "ADMIN", QString("update contasreceber set vlliq = 25 where codcli = %1").arg(bia));
    asUser("1", "ADMIN", QString("delete from contasreceber where codcli = %1").arg(ana));
    // Back to the fixture's user, with the connection identified again before the screen opens.
    Session::CodUsuarioLogado = "7";
    Session::LoginUsuarioLogado = "ADMIN";
    QSqlDatabase db = database().db();
    Audit::identify(db);

    ScreenDriver& d = open("OpAuditoria");
    EXPECT_EQ(d.screen()->windowTitle(), "Auditoria");
    auto* lista = static_cast<TfrmAuditoria*>(d.screen())->lista();
    // Only this test's entries: older ones are for other customers.
    const auto ours = [&](const char* field) {
        // Waits for the last search to finish, then keeps the field of each listed entry newer
        // than since, in list order.
        d.waitForLists();
        QStringList out;
        for (int r = 0; r < lista->recordCount(); ++r) {
            lista->moveTo(r);
            if (lista->value("codauditoria").toLongLong() > since.toLongLong())
                out << lista->text(field);
        }
        return out;
    };
    EXPECT_EQ(ours("operacao"), (QStringList{"EXCLUSAO", "ALTERACAO", "INCLUSAO", "INCLUSAO"})) << "newest first";

    // Each case sets every filter but the dates. "ADM" matches only ADMIN's two entries, customer
    // Bia gives her insert and update, and trip 40 gives Ana's insert and delete.
    const struct {
        const char* usuario;
        int operacao;  // index of the drop-down: 0 all
        int cliente;   // 0: any
        int viagem;    // 0: any
        QStringList acts;
    } cases[] = {
        {"ADM", 0, 0, 0, {"EXCLUSAO", "ALTERACAO"}},
        {"", 1, 0, 0, {"INCLUSAO", "INCLUSAO"}},
        {"", 0, bia, 0, {"ALTERACAO", "INCLUSAO"}},
        {"", 0, 0, 40, {"EXCLUSAO", "INCLUSAO"}},
        {"OPERADOR", 3, 0, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.usuario) + " " + std::to_string(c.operacao) + " " + std::to_string(c.cliente));
        d.type("edtUsuario", c.usuario);
        // An empty value is typed and then Delete is pressed, so the edit is blank for the search.
        if (!*c.usuario)
            d.key(Qt::Key_Delete);
        d.find<QComboBox>("cbOperacao")->setCurrentIndex(c.operacao);
        d.type("edtCliente", c.cliente ? QString::number(c.cliente) : QString());
        if (!c.cliente)
            d.key(Qt::Key_Delete);
        d.type("edtViagem", c.viagem ? QString::number(c.viagem) : QString());
        if (!c.viagem)
            d.key(Qt::Key_Delete);
        d.click("btnPesquisar");
        EXPECT_EQ(ours("operacao"), c.acts);
    }

    // A period without entries lists none.
    d.find<QDateEdit>("edtAte")->setDate(QDate::currentDate().addDays(-1));
    // The user and act filters left by the last case are cleared, so only the date can empty the
    // list.
    d.type("edtUsuario", "");
    d.key(Qt::Key_Delete);
    d.find<QComboBox>("cbOperacao")->setCurrentIndex(0);
    d.click("btnPesquisar");
    EXPECT_EQ(lista->recordCount(), 0);

    d.find<QDateEdit>("edtAte")->setDate(QDate::currentDate());
    d.type("edtUsuario", "ADMIN");
    d.click("btnPesquisar");
    // ADMIN's entries print in list order, so EXCLUSAO lies above ALTERACAO.
    d.click("btnImprimir");
    const TextDocument* doc = preview->lastText();
    ASSERT_TRUE(doc);
    const TextPage& page = doc->page(0);
    EXPECT_GT(lineOf(page, "EXCLUSAO"), 0);
    EXPECT_GT(lineOf(page, "ALTERACAO"), lineOf(page, "EXCLUSAO"));
    EXPECT_GT(lineOf(page, "Registros: "), 0);
    EXPECT_TRUE(messages->shown().isEmpty()) << qPrintable(messages->texts().join(" | "));
}

}  // namespace
