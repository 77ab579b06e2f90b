/*
 * Checks what happens when a screen's save meets the same unique value written at the same moment
 * by another connection. OtherCopy runs that second copy on its own thread and connection. Its
 * insert sits in an open transaction, committed 800 ms later, while the screen saves.
 * sameMomentCases gives, for each screen, the fields to fill, the competing insert, the row count
 * to check and the refusal text. expectOneOfTheTwoRefused and expectGeneratedCodesNeverRepeat run
 * a case, then check that only one of the two writes kept a value that must not repeat.
 */
#include "support/SameMoment.h"

#include "app/Commands.h"
#include "support/ScreenDriver.h"

#include <QAbstractButton>
#include <QDialog>
#include <QPointer>
#include <QSqlError>
#include <QSqlQuery>
#include <chrono>
#include <gtest/gtest.h>

OtherCopy::OtherCopy(const ConnectionParams& params, const QString& insert)
{
    std::future<void> inserted = inserted_.get_future();
    // The constructor blocks on inserted until this thread has run its insert, so the caller
    // starts work with an uncommitted row already in the other transaction.
    thread_ = std::thread([this, params, insert] {
        // The object's address makes the connection name unique while the object lives, so two
        // copies at once do not share a connection.
        const QString name = QStringLiteral("other-copy-%1").arg(quintptr(this));
        {
            QString error;
            bool ok = Db::openNamed(name, params, &error);
            QSqlDatabase db = QSqlDatabase::database(name, false);
            QSqlQuery q(db);
            // On a cluster node the other copy reads what the first node committed before it
            // (a plain server has nothing to wait for; a server without the setting refuses it).
            if (ok)
                q.exec(QStringLiteral("set session wsrep_sync_wait = 1"));
            ok = ok && db.transaction() && q.exec(insert);
            if (!ok)
                error_ = error.isEmpty() ? q.lastError().text() + db.lastError().text() : error;
            // This is set on every path, failed or not, so the constructor's wait always returns.
            inserted_.set_value();
            if (ok) {
                // The transaction stays open long enough for the screen's save to start while the
                // insert is still uncommitted.
                std::this_thread::sleep_for(std::chrono::milliseconds(800));
                committed_ = db.commit();
                if (!committed_) {
                    error_ = db.lastError().text();
                    db.rollback();
                }
            }
            q.finish();
            db.close();
        }
        // The query and database handles leave scope before removeDatabase, since Qt warns when a
        // connection being removed is still in use.
        QSqlDatabase::removeDatabase(name);
    });
    inserted.wait();
}

// Joins the thread before the object goes away, because destroying a joinable std::thread ends the
// program.
OtherCopy::~OtherCopy() { finish(); }

bool OtherCopy::finish()
{
    // After the first call the thread is no longer joinable, so finish can be called again and
    // just returns the saved result.
    if (thread_.joinable())
        thread_.join();
    return committed_;
}

namespace {

int count(const QString& sql)
{
    // Counts on the test's own connection, not on the other copy's, and expects exactly one row
    // back.
    QSqlQuery q(Db::connection());
    EXPECT_TRUE(q.exec(sql) && q.next()) << qPrintable(q.lastError().text()) << " " << qPrintable(sql);
    return q.value(0).toInt();
}

// The screen as the main window opens it, shown; closed and freed when the object goes.
struct OpenScreen {
    explicit OpenScreen(const QString& command)
        : screen(Commands::find(command)->open(nullptr)), driver(screen)
    {
        driver.show();
    }
    ~OpenScreen()
    {
        // QPointer returns null if the screen is already gone, and deleting null does nothing.
        // settle then handles the events the deletion left queued.
        delete screen.data();
        settle();
    }
    QPointer<QDialog> screen;
    ScreenDriver driver;
};

}  // namespace

QList<SameMomentCase> sameMomentCases()
{
    return {
        {"customer code", "OpClientes",
         [](ScreenDriver& d) {
             d.click("btnNovo");
             d.type("edtcliente", "CLIENTE DESTA COPIA");
             d.type("edtcodmunicipio", "2611606");
             d.type("edtcodintcli", "PE9");
             // Moving focus to the postal code field leaves the internal code field, and settle
             // runs the check made on leaving it before the other copy exists.
             d.focus("edtcep");
             settle();
         },
         "insert into cadcliente (codintcli, cliente, uf, codfilial) values ('PE9', 'DA OUTRA COPIA', 'PE', 1)",
         "select count(*) from cadcliente where codintcli = 'PE9'", "Este código interno já foi cadastrado!"},
        {"employee CPF", "OpVendedorExterno",
         [](ScreenDriver& d) {
             d.click("btnNovo");
             d.type("edtcpf", "52998224725");
             d.type("edtnome", "MARIA DESTA COPIA");  // the CPF checked on leaving it
         },
         "insert into cadfunc (nome, cpf, codfilial) values ('DA OUTRA COPIA', '529.982.247-25', 1)",
         "select count(*) from cadfunc where cpf = '529.982.247-25'", "CPF já cadastrado anteriormente"},
        {"vehicle plate", "OpVeiculos",
         [](ScreenDriver& d) {
             d.click("btnNovo");
             d.type("edtdescricao", "VAN DESTA COPIA");
             d.type("edtplaca", "ABC1D23");
             d.type("edtdtseguroinicio", "01012025");
             d.type("edtdtsegurofim", "31122025");
             d.type("edtcpfproprietario", "52998224725");
         },
         "insert into cadveiculo (descricao, placa, codfilial) values ('DA OUTRA COPIA', 'ABC1D23', 1)",
         "select count(*) from cadveiculo where placa = 'ABC1D23'", "Placa do veículo já cadastrada no sistema"},
        {"route description", "OpRotas",
         [](ScreenDriver& d) {
             d.click("btnNovo");
             d.type("edtDescricao", "LITORAL LESTE");
         },
         "insert into cadrotavenda (Descricao, codfilial) values ('LITORAL LESTE', 1)",
         "select count(*) from cadrotavenda where Descricao = 'LITORAL LESTE'", "Descrição de rota já cadastrada no sistema"},
        {"user login", "OpUsuarios",
         [](ScreenDriver& d) {
             d.click("btnNovo");
             d.type("edtlogin", "joana");
             d.type("edtsenha", "seg1234");
         },
         "insert into cadusuario (login, codfilial) values ('JOANA', 1)",
         "select count(*) from cadusuario where login = 'JOANA'", "Login já cadastrado no sistema"},
    };
}

bool expectOneOfTheTwoRefused(const SameMomentCase& c, const ConnectionParams& other, ScriptedMessages& messages)
{
    SCOPED_TRACE(qPrintable(c.name));
    messages.clear();
    // The screen is deleted when s goes out of scope, on every return.
    OpenScreen s(c.command);
    c.fill(s.driver);
    settle();  // the checks on leaving fields, which run queued, are done before the other copy starts
    EXPECT_TRUE(messages.texts().isEmpty()) << qPrintable(messages.texts().join(" | "));
    // Starts only after the screen's own checks have passed, so a refusal can come only from the
    // save.
    OtherCopy copy(other, c.otherInsert);
    EXPECT_TRUE(copy.error().isEmpty()) << qPrintable(copy.error());
    if (!copy.error().isEmpty())
        return false;
    s.driver.click("btnSalvar");
    const bool otherSaved = copy.finish();
    settle();

    // Exactly one of the two rows survives, whichever copy won.
    EXPECT_EQ(count(c.count), 1);
    const bool stillEditing = s.driver.find<QAbstractButton>("btnCancelar")->isEnabled();
    // If the other copy committed, the screen must show only its refusal text and stay in editing.
    if (otherSaved) {
        EXPECT_EQ(messages.texts(), QStringList{c.refusal});
        EXPECT_TRUE(stillEditing) << "the record stays for another try";
    } else {
        // Where the screen's write went first (another node of a cluster), the other copy's commit
        // is the one refused.
        EXPECT_FALSE(copy.error().isEmpty());
        EXPECT_TRUE(messages.texts().isEmpty()) << qPrintable(messages.texts().join(" | "));
        // The screen's save stuck, so it left editing.
        EXPECT_FALSE(stillEditing);
    }
    return otherSaved;
}

bool expectGeneratedCodesNeverRepeat(const ConnectionParams& other, ScriptedMessages& messages)
{
    messages.clear();
    OpenScreen s("OpClientes");
    s.driver.click("btnNovo");
    s.driver.type("edtcliente", "CLIENTE DESTA COPIA");
    s.driver.type("edtcodmunicipio", "2611606");  // Recife, PE
    s.driver.focus("edtcep");
    settle();
    const int before = count("select count(*) from cadcliente");
    const int mine = count("select count(*) from cadcliente where cliente = 'CLIENTE DESTA COPIA'");
    // The code this copy is about to make: the state and the number of its customers plus one.
    const QString sameCount = QStringLiteral("PE%1").arg(count("select count(*) from cadcliente where uf = 'PE'") + 1);
    OtherCopy copy(other, "insert into cadcliente (codintcli, cliente, uf, codfilial) values ('" + sameCount
                              + "', 'DA OUTRA COPIA', 'PE', 1)");
    EXPECT_TRUE(copy.error().isEmpty()) << qPrintable(copy.error());
    s.driver.click("btnSalvar");
    const bool otherSaved = copy.finish();
    settle();

    EXPECT_TRUE(messages.texts().isEmpty()) << qPrintable(messages.texts().join(" | "));
    EXPECT_FALSE(s.driver.find<QAbstractButton>("btnCancelar")->isEnabled()) << "saved";
    // The other copy's row counts only if it committed. The screen must save its own customer
    // either way.
    EXPECT_EQ(count("select count(*) from cadcliente"), before + 1 + (otherSaved ? 1 : 0));
    EXPECT_EQ(count("select count(*) from cadcliente where cliente = 'CLIENTE DESTA COPIA'"), mine + 1);
    // Zero means no non-null internal code appears twice, whatever code the screen chose after the
    // clash.
    EXPECT_EQ(count("select count(*) - count(distinct codintcli) from cadcliente where codintcli is not null"), 0);
    return otherSaved;
}
