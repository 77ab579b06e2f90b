// Customers and products from a spreadsheet: every row checked as the registry would, the good
// ones written together or none of them, codes generated as the customer registry does.

#include "clientes_fixture.h"
#include "registry/RegistryImport.h"
#include "registry/TfrmImportacao.h"
#include "support/TempConfig.h"

#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

using RegistryImport::Target;

namespace {

// Exercises RegistryImport on customer and product spreadsheets, and the import screen built on
// it. Every test follows the same path: Spreadsheet::read, matchColumns on the header row, check
// for the problems of each row, then write. Write returns the number of rows stored, or no value
// when the whole batch fails and nothing is stored. CustomerSuite supplies the database and the
// customer and column helpers. SetUp here also empties products and sections, drops the trigger
// one test creates, and seeds employee 7 with the nickname JOAO so that seller names can be found.
// Files go into a temporary directory owned by the fixture.
class ImportTest : public CustomerSuite {
protected:
    void SetUp() override
    {
        CustomerSuite::SetUp();
        for (const char* table : {"cadprod", "cadsecao"})
            db().exec(QStringLiteral("delete from %1").arg(table));
        // The trigger is dropped in both SetUp and TearDown, so one left by the all-or-nothing
        // test cannot refuse inserts in a later test.
        db().exec("drop trigger if exists falha_importacao");
        db().exec("insert into cadfunc (codfunc, nome, Apelido, codfilial) values (7, 'JOAO DA SILVA', 'JOAO', 1)");
    }

    void TearDown() override
    {
        db().exec("drop trigger if exists falha_importacao");
        CustomerSuite::TearDown();
    }

    QString file(const QString& name, const QByteArray& bytes)
    {
        // The bytes are written unchanged, so each file keeps exactly the encoding the test gives
        // it; the full path is returned.
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return f.fileName();
    }

    static QList<RegistryImport::Row> checked(Target target, const QString& path)
    {
        const auto sheet = Spreadsheet::read(path);
        EXPECT_TRUE(sheet.error.isEmpty()) << qPrintable(sheet.error);
        // rows.value(0) is the header row; on an empty sheet value(0) yields an empty row instead
        // of reading out of range.
        const auto rows = RegistryImport::check(target, sheet, RegistryImport::matchColumns(target, sheet.rows.value(0)));
        EXPECT_TRUE(rows.has_value());
        // When check returns no value, the failure is recorded and an empty list comes back, so
        // callers fail on their own size checks.
        return rows.value_or(QList<RegistryImport::Row>());
    }

    static int count(const char* table) { return db().scalar(QStringLiteral("select count(*) from %1").arg(table)).toInt(); }

    QTemporaryDir dir;
};

// Saved in Windows-1252, as spreadsheets on Windows save CSV: accents must survive the import.
const QByteArray kCustomers =
    "Nome;CPF;C\xF3" "digo;Cidade;UF;C\xF3" "d. Munic\xEDpio;Vendedor;Telefone\r\n"
    "MARIA;529.982.247-25;;Recife;PE;;;8199\r\n"
    "Jos\xE9;;x7;S\xE3o Paulo;SP;;JOAO;\r\n"
    "ANA;01234567890;;;;2611606;;\r\n"
    "\r\n"
    "CARLOS;123.456.789-00;;;;;;\r\n"
    "DUDA;52998224725;;;;;;\r\n"
    "EDU;111.444.777-35;;;;;;\r\n"
    "FABI;;PE9;;;;;\r\n"
    "GUI;;;Atl\xE2ntida;XX;;;\r\n"
    ";98765432100;;;;;;\r\n"
    "HELO;;;;;;NINGUEM;\r\n"
    "IVO;;;;;;;(81) 99999-00001234\r\n";

TEST_F(ImportTest, CustomersGoodAndBadRows)
{
    customer("PE9", "JA CADASTRADO");
    customer("C1", "OUTRO", {{"cpf", "111.444.777-35"}});
    const auto rows = checked(Target::Customers, file("clientes.csv", kCustomers));

    const QPair<int, QString> expected[] = {
        {2, ""},
        {3, ""},
        {4, ""},  // a CPF with its leading zero; the municipality by its code
        {6, "CPF inválido: 123.456.789-00"},
        {7, "CPF repetido na linha 2"},
        {8, "CPF já cadastrado"},
        {9, "Código interno já cadastrado"},
        {10, "Cidade desconhecida: Atlântida/XX"},
        {11, "Nome em branco"},
        {12, "Vendedor desconhecido: NINGUEM"},
        {13, "Telefone 1 com mais de 15 caracteres"},
    };
    ASSERT_EQ(rows.size(), std::size(expected)) << "the blank line is no row";
    for (int i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].line, expected[i].first);
        EXPECT_EQ(rows[i].problems.join("; "), expected[i].second) << "line " << rows[i].line;
    }

    ScriptedMessages::Guard messages;
    const int before = count("cadcliente");
    // Only the three rows without problems are written, and write returns their count.
    ASSERT_EQ(RegistryImport::write(Target::Customers, rows), 3);
    EXPECT_EQ(count("cadcliente"), before + 3);
    struct Stored {
        const char* cliente;
        const char* codintcli;
        const char* cpf;
        const char* cidade;
        const char* uf;
        int codmunicipio;
        QVariant seller;
    };
    // Codes are generated from the state, so MARIA and ANA in PE get PE1 and PE2, while José's
    // typed x7 is stored as X7. Cities are stored in upper case without accents, CPFs are
    // formatted with ANA's leading zero kept, and the seller JOAO becomes codfunc 7.
    const Stored stored[] = {
        {"MARIA", "PE1", "529.982.247-25", "RECIFE", "PE", 2611606, QVariant()},
        {"JOSÉ", "X7", nullptr, "SAO PAULO", "SP", 3550308, 7},
        {"ANA", "PE2", "012.345.678-90", "RECIFE", "PE", 2611606, QVariant()},
    };
    for (const Stored& s : stored) {
        SCOPED_TRACE(s.cliente);
        const qlonglong codcli = db().scalar(QStringLiteral("select codcli from cadcliente where cliente = '%1'").arg(s.cliente)).toLongLong();
        ASSERT_GT(codcli, 0);
        EXPECT_EQ(column("codintcli", codcli).toString(), s.codintcli) << "generated from the state, as the registry does";
        EXPECT_EQ(column("cpf", codcli).toString(), QString(s.cpf));
        EXPECT_EQ(column("cidade", codcli).toString(), s.cidade);
        EXPECT_EQ(column("uf", codcli).toString(), s.uf);
        EXPECT_EQ(column("codmunicipio", codcli).toInt(), s.codmunicipio);
        EXPECT_EQ(column("CodFunc", codcli).toInt(), s.seller.toInt());
        EXPECT_EQ(column("codfilial", codcli).toInt(), 1);
        // Every written row carries the session user and today's date.
        EXPECT_EQ(column("usuario", codcli).toString(), "ADMIN");
        EXPECT_EQ(column("dtcadastro", codcli).toDate(), QDate::currentDate());
    }
}

// What changes between the check and the write makes the whole import fail, with nothing written.
TEST_F(ImportTest, CustomersAllOrNothing)
{
    struct Case {
        const char* what;
        const char* meanwhile;
        const char* warning;  // nullptr: the server's refusal in the error box
    };
    // In each case a change made after the check but before the write stops the whole import: two
    // are conflicts the write detects itself, and one is a trigger that refuses ANA, the last good
    // row.
    const Case cases[] = {
        {"a typed code saved elsewhere", "insert into cadcliente (codintcli, cliente, codfilial) values ('X7', 'OUTRO', 1)",
         "O código interno X7 (linha 3) foi cadastrado em outra estação enquanto a planilha era conferida. Nada foi importado."},
        {"a CPF saved elsewhere", "insert into cadcliente (codintcli, cliente, cpf, codfilial) values ('Z1', 'OUTRO', '52998224725', 1)",
         "O CPF 52998224725 foi cadastrado em outra estação enquanto a planilha era conferida. Nada foi importado; "
         "confira a planilha de novo."},
        {"the server refusing the last row",
         "create trigger falha_importacao before insert on cadcliente for each row"
         " begin if new.cliente = 'ANA' then signal sqlstate '45000' set message_text = 'recusado'; end if; end",
         nullptr},
    };
    const QString path = file("clientes.csv", kCustomers);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty table with no trigger, and the rows are checked before
        // the change is made, so the write meets a state the check never saw.
        db().exec("delete from cadcliente");
        db().exec("drop trigger if exists falha_importacao");
        const auto rows = checked(Target::Customers, path);
        db().exec(c.meanwhile);
        const int before = count("cadcliente");
        ScriptedMessages::Guard messages;
        // When there is no warning text, the server's refusal must come up as exactly one error
        // box.
        if (!c.warning)
            messages->expectErrors(1);
        EXPECT_FALSE(RegistryImport::write(Target::Customers, rows).has_value());
        EXPECT_EQ(count("cadcliente"), before) << "nothing written";
        if (c.warning)
            EXPECT_EQ(messages->lastText(), c.warning);
        EXPECT_TRUE(messages->allAnswersUsed());
    }
}

TEST_F(ImportTest, ProductsGoodAndBadRows)
{
    // Section 6 is named in mixed case, and section 5 is found from "bijuterias" typed in lower
    // case; the stored product R9 makes "r9" a repeat, case aside.
    db().exec("insert into cadsecao (codsecao, secao, codfilial) values (5, 'BIJUTERIAS', 1), (6, 'Relógios', 1)");
    db().exec("insert into cadprod (descricao, Referencia, codsecao, codfilial) values ('VELHO', 'R9', 5, 1)");
    const auto rows = checked(Target::Products, file("produtos.csv",
                                                     "Descri\xC3\xA7\xC3\xA3o;Refer\xC3\xAAncia;Se\xC3\xA7\xC3\xA3o;"
                                                     "Pre\xC3\xA7o de Venda;% Comiss\xC3\xA3o\n"
                                                     "anel;R1;bijuterias;1.234,50;30\n"
                                                     "RELOGIO;R2;6;99;\n"
                                                     "COLAR;R3;5;12,3x;\n"
                                                     "PULSEIRA;R4;FERRAMENTAS;10;\n"
                                                     "BROCHE;R1;5;10;\n"
                                                     "ANTIGO;r9;5;10;\n"
                                                     ";R5;5;10;\n"));
    // Prices are read in Brazilian form, so "1.234,50" becomes 1234.5 while "12,3x" is refused. A
    // section name that does not exist and a reference repeated within the file are refused too.
    const QPair<int, QString> expected[] = {
        {2, ""},
        {3, ""},
        {4, "Preço de Venda não é um número: 12,3x"},
        {5, "Seção desconhecida: FERRAMENTAS"},
        {6, "Referência repetida na linha 2"},
        {7, "Referência já cadastrada"},
        {8, "Descrição em branco"},
    };
    ASSERT_EQ(rows.size(), std::size(expected));
    for (int i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].problems.join("; "), expected[i].second) << "line " << rows[i].line;

    ScriptedMessages::Guard messages;
    ASSERT_EQ(RegistryImport::write(Target::Products, rows), 2);
    EXPECT_EQ(db().scalar("select concat(descricao, '|', codsecao, '|', punit, '|', percomis, '|', psugestao, '|', codfilial)"
                          " from cadprod where Referencia = 'R1'").toString(),
              "ANEL|5|1234.5|30.0000|1763.57|1");
    EXPECT_EQ(db().scalar("select concat(codsecao, '|', punit) from cadprod where Referencia = 'R2'").toString(), "6|99");
}

// The screen: a .xlsx opened, its columns matched by title, the good row imported, the refused
// one exported with its problem.
TEST_F(ImportTest, ScreenImportsAnXlsxAndExportsTheRefused)
{
    // TempConfig keeps any settings the screen saves out of the real configuration.
    TempConfig config;
    const QString path = dir.filePath("clientes.xlsx");
    {
        QString error;
        // The sheet has one good row and one whose CPF, "000", is refused, so both paths of the
        // screen are exercised.
        auto w = Spreadsheet::create(path, Spreadsheet::Format::Xlsx, {{"Nome"}, {"CPF"}, {"Cidade"}, {"UF"}}, &error);
        ASSERT_TRUE(w) << qPrintable(error);
        ASSERT_TRUE(w->writeRow({"BIA", "01234567890", "Recife", "PE"}));
        ASSERT_TRUE(w->writeRow({"CAIO", "000", "Recife", "PE"}));
        ASSERT_TRUE(w->finish()) << qPrintable(w->error());
    }
    ScriptedMessages::Guard messages;
    ScriptedPlatform::Guard platform;
    const Command* command = Commands::find("OpImportarClientes");
    ASSERT_TRUE(command && command->runnable());
    QPointer<QDialog> screen = command->open(nullptr);
    ScreenDriver driver(screen);
    driver.show();
    auto* frm = qobject_cast<TfrmImportacao*>(screen.data());
    ASSERT_TRUE(frm);
    // The file-dialog answer is queued before the click, because the dialog is asked for inside
    // it.
    platform->fileAnswers.push_back(path);
    frm->btnAbrir->click();
    // The CPF column is matched by its title and shown as its column letter plus that title.
    EXPECT_EQ(frm->findChild<QComboBox*>("cb_cpf")->currentText(), "B: CPF");
    ASSERT_EQ(frm->grdPrevia->rowCount(), 2);
    EXPECT_EQ(frm->grdPrevia->item(1, 1)->text(), "CPF inválido: 000");

    const QString refused = dir.filePath("recusadas.csv");
    platform->fileAnswers.push_back(refused);
    frm->btnExportarRecusadas->click();
    const auto sheet = Spreadsheet::read(refused);
    ASSERT_EQ(sheet.rows.size(), 2);
    // The exported sheet has a header and one row: the refused row's line number, its problem,
    // then its original values.
    EXPECT_EQ(sheet.rows[1].value(0), "3");
    EXPECT_EQ(sheet.rows[1].value(1), "CPF inválido: 000");
    EXPECT_EQ(sheet.rows[1].value(2), "CAIO");

    // The import asks for confirmation first; Yes lets it write the single good row.
    messages->answer(Messages::Button::Yes);
    frm->btnImportar->click();
    EXPECT_EQ(messages->lastText(), "1 cliente(s) importado(s).");
    EXPECT_EQ(db().scalar("select concat(cliente, '|', cpf, '|', codintcli, '|', cidade) from cadcliente").toString(),
              "BIA|012.345.678-90|PE1|RECIFE");
    // After a successful import the button is disabled, so the same rows cannot be written twice.
    EXPECT_FALSE(frm->btnImportar->isEnabled());
    // The dialog is deleted while the guards still live, so anything it shows while closing is
    // still captured.
    delete screen.data();
}

}  // namespace
