/*
 * Turns a spreadsheet into new customers or products of the current branch in three steps:
 * matchColumns pairs each field of fields(target) with a sheet column by its title, check reads
 * every non-blank sheet line into a Row and marks its problems, and write inserts the rows left
 * without problems in one transaction. A Row carries texts indexed like fields(target), values
 * keyed by the table's column names (the only thing written), and problems, each one a message
 * that keeps the row out. check looks names, codes and duplicates up in the database in batches,
 * and write reads the CPFs again under lock before inserting.
 */
#include "registry/RegistryImport.h"

#include "db/Database.h"
#include "db/Format.h"
#include "db/Session.h"
#include "db/SqlHelpers.h"
#include "db/Text.h"
#include "db/Transaction.h"
#include "db/UniqueKeys.h"
#include "registry/CustomerCodes.h"
#include "registry/TfrmCadProdutos.h"
#include "ui/Messages.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <cmath>
#include <functional>

namespace RegistryImport {

namespace {

// The customer's fields; "municipio" and "vendedor" are looked up, the rest are its columns.
const QList<Field> kCustomerFields = {
    {"cliente", "Nome", true, "cliente|nome do cliente|razao social", 80},
    {"cpf", "CPF", false, "cpf/cnpj", 15},
    {"codintcli", "Código Interno", false, "codigo|cod interno|cod. interno|codintcli", 10},
    {"rg", "RG", false, "identidade", 20},
    {"dtnascimento", "Data de Nascimento", false, "nascimento|dt nascimento|dt. nascimento"},
    {"endereco", "Endereço", false, "logradouro|rua", 50},
    {"numero", "Número", false, "numero|nº|n", 8},
    {"complemento", "Complemento", false, "", 70},
    {"bairro", "Bairro", false, "", 30},
    {"cep", "CEP", false, "", 15},
    {"codmunicipio", "Cód. Município (IBGE)", false, "ibge|codigo ibge|cod municipio|cod. municipio|codmunicipio"},
    {"cidade", "Cidade", false, "municipio"},
    {"uf", "UF", false, "estado"},
    {"tel1", "Telefone 1", false, "telefone|fone|tel1|celular", 15},
    {"tel2", "Telefone 2", false, "tel2|fone 2", 15},
    {"email", "E-Mail", false, "email|e-mail", 80},
    {"vendedor", "Vendedor", false, "representante|codfunc"},
};

// "secao" is looked up and becomes codsecao; the four prices and percentages are read as amounts,
// and an unreadable one is a problem for its row.
const QList<Field> kProductFields = {
    {"descricao", "Descrição", true, "produto|descricao do produto", 80},
    {"Referencia", "Referência", false, "ref|referencia", 20},
    {"ean13", "Cód. Barras", false, "ean|ean13|codigo de barras|cod barras", 20},
    {"secao", "Seção", true, "secao|codsecao|cod secao"},
    {"pcompra", "Preço Compra", false, "preco de compra|custo"},
    {"MarkUp", "% Lucro", false, "lucro|markup"},
    {"punit", "Preço de Venda", false, "preco|preco venda|venda"},
    {"percomis", "% Comissão", false, "comissao"},
};

// Titles compared without case, accents, punctuation at the ends or repeated blanks.
QString plain(const QString& text)
{
    // Example: " Cód. Município: " becomes "cod. municipio:" and then "cod. municipio". Only
    // trailing colons and dots are cut, so an inner dot stays and the aliases must carry it.
    QString t = RemoveAcentos(text).toLower().simplified();
    while (!t.isEmpty() && (t.endsWith(':') || t.endsWith('.')))
        t.chop(1);
    // Cutting a trailing mark can leave a blank behind, as "nome :" becomes "nome ", so the text
    // is trimmed again.
    return t.trimmed();
}

// Numbers read from a spreadsheet cell become the text a user would have typed.
QString cellText(const QVariant& v)
{
    // An empty cell gives empty text, which check counts as blank.
    if (v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::Double: {
        const double d = v.toDouble();
        // A whole number prints without decimals, so 3.0 becomes "3" and a code is not read as
        // "3,0". Any other value keeps 15 significant digits with a comma as the decimal mark:
        // 12.5 becomes "12,5".
        if (std::floor(d) == d && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 15).replace('.', ',');
    }
    // Dates take the text form that parseDate reads back in checkCustomers.
    case QMetaType::QDate: return formatDate(v.toDate());
    default: return v.toString().trimmed();
    }
}

// Only ASCII digits are kept, so "123.456.789-09" gives "12345678909". The test digitsOf(x) == x
// asks whether a text is all digits.
QString digitsOf(const QString& text)
{
    QString out;
    for (const QChar c : text)
        if (c >= '0' && c <= '9')
            out += c;
    return out;
}

// The field's index in fields(target), or -1 when no field has that name; textOf then gets an
// empty text, because QList::value returns a default out of range.
int fieldAt(Target target, const char* name)
{
    const auto& fs = fields(target);
    for (int i = 0; i < fs.size(); ++i)
        if (qstrcmp(fs[i].name, name) == 0)
            return i;
    return -1;
}

QString textOf(Target target, const Row& row, const char* name) { return row.texts.value(fieldAt(target, name)); }

// Runs a lookup on the shared connection; a refusal goes to the error box.
bool select(QSqlQuery& q, const QString& sql)
{
    // Each result is read once from start to end, so the query is forward-only.
    q.setForwardOnly(true);
    if (q.exec(sql))
        return true;
    Db::reportError(q.lastError(), Db::connection());
    return false;
}

// Runs "head in (list)" over the values, a few hundred at a time, handing each row to the reader.
bool selectIn(const QString& head, const QStringList& literals, const QString& tail,
              const std::function<void(QSqlQuery&)>& read)
{
    // Example: 650 values run as three queries of 300, 300 and 50. The first refused chunk returns
    // false, after the rows of earlier chunks have already reached the reader.
    for (int from = 0; from < literals.size(); from += 300) {
        QSqlQuery q(Db::connection());
        if (!select(q, head + " in (" + literals.mid(from, 300).join(',') + ")" + tail))
            return false;
        while (q.next())
            read(q);
    }
    return true;
}

// Each value becomes an SQL text literal; the order follows the set's iteration.
QStringList quoted(const QSet<QString>& values)
{
    QStringList out;
    for (const QString& v : values)
        out << sqlText(v);
    return out;
}

// "12345678909" -> "123.456.789-09", the form the registry screen keeps.
QString maskedCpf(const QString& digits)
{
    // Expects exactly 11 digits; a shorter text gives shortened pieces.
    return digits.mid(0, 3) + '.' + digits.mid(3, 3) + '.' + digits.mid(6, 3) + '-' + digits.mid(9);
}

// Marks every row after the first that repeats a value, and every row whose value the database holds.
void markRepeats(QList<Row>& rows, const QHash<int, QString>& keyOfRow, const QSet<QString>& inDatabase,
                 const QString& what, bool feminine = false)
{
    // feminine picks the Portuguese ending that agrees with the noun given in what.
    const QString taken = what + (feminine ? QStringLiteral(" já cadastrada") : QStringLiteral(" já cadastrado"));
    const QString repeated = what + (feminine ? QStringLiteral(" repetida na linha %1") : QStringLiteral(" repetido na linha %1"));
    QHash<QString, int> first;
    // Every row whose key the database already holds gets the "taken" message, in any order.
    for (auto it = keyOfRow.cbegin(); it != keyOfRow.cend(); ++it) {
        Row& row = rows[it.key()];
        if (inDatabase.contains(it.value()))
            row.problems << taken;
    }
    // Rows are walked by index because a hash has no order, so the earliest row keeps a value and
    // each later one is marked. Example: rows 0 and 3 share a CPF, so row 3 gets "repetido na
    // linha" with row 0's sheet line. A row can get both messages.
    for (int i = 0; i < rows.size(); ++i) {
        const auto it = keyOfRow.constFind(i);
        if (it == keyOfRow.cend())
            continue;
        const auto seen = first.constFind(it.value());
        if (seen != first.cend())
            rows[i].problems << repeated.arg(rows[seen.value()].line);
        else
            first.insert(it.value(), i);
    }
}

// ---------------------------------------------------------------- customers

struct Municipality {
    // Filled from one u_nfe_municipios row: id, codpais, pais and cepmu, with nome and uf as text.
    QVariant id, codpais, pais, cep;
    QString nome, uf;
};

// Two passes over the rows with lookups between them. The first pass checks each row alone and
// gathers the keys to look up. The lookups fill hashes, and the second pass resolves each row from
// them. Returns false only when a query is refused; a row's faults only add problems.
bool checkCustomers(QList<Row>& rows)
{
    const Target t = Target::Customers;
    QHash<int, QString> cpfOfRow, codeOfRow;
    QSet<QString> cpfForms, codes, ids, sellerCodes, sellerNames;
    QSet<QPair<QString, QString>> places;
    for (int i = 0; i < rows.size(); ++i) {
        Row& row = rows[i];
        if (textOf(t, row, "cliente").isEmpty())
            row.problems << QStringLiteral("Nome em branco");
        const QString cpf = textOf(t, row, "cpf");
        if (!cpf.isEmpty()) {
            // A CPF stored as a number in the sheet lost its leading zeros.
            QString d = digitsOf(cpf);
            // Leading zeros are restored only when the cell held bare digits: "1234567890" becomes
            // "01234567890". A masked text that is too short is not padded and fails cpfValido.
            if (d.size() < 11 && d == cpf)
                d = d.rightJustified(11, '0');
            if (!cpfValido(d)) {
                row.problems << QStringLiteral("CPF inválido: %1").arg(cpf);
            } else {
                cpfOfRow.insert(i, d);
                // Both the digit form and the masked form are searched, because the table may hold
                // either. The answers are reduced to digits, so they compare with cpfOfRow's digit
                // keys.
                cpfForms << d << maskedCpf(d);
                row.values.insert(QStringLiteral("cpf"), maskedCpf(d));
            }
        }
        // Codes are uppercased on both sides, so "ab1" in the sheet and "AB1" in the table count
        // as the same code.
        const QString code = textOf(t, row, "codintcli").toUpper();
        if (!code.isEmpty()) {
            codeOfRow.insert(i, code);
            codes << code;
            row.values.insert(QStringLiteral("codintcli"), code);
        }
        const QString dt = textOf(t, row, "dtnascimento");
        if (!dt.isEmpty()) {
            const QDate d = parseDate(dt);
            if (!d.isValid())
                row.problems << QStringLiteral("Data de nascimento inválida: %1").arg(dt);
            else
                row.values.insert(QStringLiteral("dtnascimento"), d);
        }
        const QString id = textOf(t, row, "codmunicipio");
        const QString city = textOf(t, row, "cidade"), uf = textOf(t, row, "uf").toUpper();
        if (!id.isEmpty()) {
            // An id must be all digits and at most 9 long. Otherwise it is a problem and is not
            // looked up; the second pass then only checks the UF.
            if (digitsOf(id) != id || id.size() > 9)
                row.problems << QStringLiteral("Código de município inválido: %1").arg(id);
            else
                ids << id;
        } else if (!city.isEmpty()) {
            if (uf.isEmpty())
                row.problems << QStringLiteral("Cidade sem UF: %1").arg(city);
            else
                places.insert({city.simplified(), uf});
        }
        const QString seller = textOf(t, row, "vendedor");
        if (!seller.isEmpty())
            (digitsOf(seller) == seller ? sellerCodes : sellerNames) << seller;
    }

    QSet<QString> cpfsTaken, codesTaken;
    if (!cpfForms.isEmpty()
        && !selectIn("select cpf from cadcliente where cpf", quoted(cpfForms), {},
                     [&](QSqlQuery& q) { cpfsTaken << digitsOf(q.value(0).toString()); }))
        return false;
    if (!codes.isEmpty()
        && !selectIn("select codintcli from cadcliente where codintcli", quoted(codes), {},
                     [&](QSqlQuery& q) { codesTaken << q.value(0).toString().toUpper(); }))
        return false;
    markRepeats(rows, cpfOfRow, cpfsTaken, QStringLiteral("CPF"));
    markRepeats(rows, codeOfRow, codesTaken, QStringLiteral("Código interno"));

    // Municipalities by code, and by name and state (the names compare without accents or case).
    const QString columns = QStringLiteral("select id, nome, uf, codpais, pais, cepmu from u_nfe_municipios where ");
    // byId is keyed by the id as text; byPlace by plain name, a slash and the uppercase UF, the
    // same key the second pass builds.
    QHash<QString, Municipality> byId, byPlace;
    auto keep = [&](QSqlQuery& q) {
        Municipality m{q.value(0), q.value(3), q.value(4), q.value(5), q.value(1).toString(), q.value(2).toString()};
        byId.insert(q.value(0).toString(), m);
        byPlace.insert(plain(m.nome) + '/' + m.uf.toUpper(), m);
    };
    QStringList idList;
    for (const QString& id : ids)
        idList << SomenteNumeros(id);
    // The ids go into the query unquoted, as numbers.
    if (!idList.isEmpty() && !selectIn(columns + "id", idList, {}, keep))
        return false;
    const QList<QPair<QString, QString>> placeList(places.cbegin(), places.cend());
    // Cities are looked up in groups of up to 100 or-clauses. The query compares the name as
    // typed, and the later match keys both sides with plain().
    for (int from = 0; from < placeList.size(); from += 100) {
        QStringList ors;
        for (const auto& p : placeList.mid(from, 100))
            ors << "(uf = " + sqlText(p.second) + " and nome = " + sqlText(p.first) + ")";
        QSqlQuery q(Db::connection());
        if (!select(q, columns + ors.join(" or ")))
            return false;
        while (q.next())
            keep(q);
    }
    // One hash serves every way a seller can be given, so the second pass needs a single lookup
    // with a key in the same form.
    QHash<QString, QVariant> sellers;  // code, or name and nickname in plain form, to codfunc
    auto keepSeller = [&](QSqlQuery& q) {
        sellers.insert(q.value(0).toString(), q.value(0));
        sellers.insert(plain(q.value(1).toString()), q.value(0));
        sellers.insert(plain(q.value(2).toString()), q.value(0));
    };
    QStringList sellerCodeList;
    for (const QString& c : sellerCodes)
        sellerCodeList << SomenteNumeros(c);
    if (!sellerCodeList.isEmpty()
        && !selectIn("select codfunc, nome, Apelido from cadfunc where codfunc", sellerCodeList, {}, keepSeller))
        return false;
    // A name may match either the seller's nome or the Apelido column, so both are searched with
    // the same list.
    if (!sellerNames.isEmpty()) {
        const QStringList names = quoted(sellerNames);
        if (!selectIn("select codfunc, nome, Apelido from cadfunc where nome", names, {}, keepSeller)
            || !selectIn("select codfunc, nome, Apelido from cadfunc where Apelido", names, {}, keepSeller))
            return false;
    }

    // Second pass: a municipality code wins over city and UF, and a UF alone is kept only as two
    // letters.
    for (Row& row : rows) {
        const QString id = textOf(t, row, "codmunicipio");
        const QString city = textOf(t, row, "cidade"), uf = textOf(t, row, "uf").toUpper();
        std::optional<Municipality> m;
        // Checked again here because a bad code was only marked in the first pass and was never
        // looked up.
        if (!id.isEmpty() && digitsOf(id) == id) {
            if (byId.contains(SomenteNumeros(id)))
                m = byId.value(SomenteNumeros(id));
            else
                row.problems << QStringLiteral("Município desconhecido: %1").arg(id);
        } else if (id.isEmpty() && !city.isEmpty() && !uf.isEmpty()) {
            if (byPlace.contains(plain(city) + '/' + uf))
                m = byPlace.value(plain(city) + '/' + uf);
            else
                row.problems << QStringLiteral("Cidade desconhecida: %1/%2").arg(city, uf);
        } else if (uf.size() == 2) {
            row.values.insert(QStringLiteral("uf"), uf);
        } else if (!uf.isEmpty()) {
            row.problems << QStringLiteral("UF inválida: %1").arg(uf);
        }
        if (m) {
            // As the registry writes a picked municipality: the name without accents, in capitals.
            row.values.insert(QStringLiteral("codmunicipio"), m->id);
            row.values.insert(QStringLiteral("cidade"), RemoveAcentos(m->nome).toUpper());
            row.values.insert(QStringLiteral("uf"), m->uf);
            row.values.insert(QStringLiteral("codpais"), m->codpais);
            row.values.insert(QStringLiteral("pais"), m->pais);
            // The municipality's postal code is set first; a postal code in the file, inserted
            // below, replaces it.
            if (!m->cep.toString().isEmpty())
                row.values.insert(QStringLiteral("cep"), m->cep);
        }
        const QString seller = textOf(t, row, "vendedor");
        if (!seller.isEmpty()) {
            // Builds the key in the same form keepSeller stored it: the code for bare digits,
            // otherwise the plain name.
            const QString key = digitsOf(seller) == seller ? SomenteNumeros(seller) : plain(seller);
            if (sellers.contains(key))
                row.values.insert(QStringLiteral("CodFunc"), sellers.value(key));
            else
                row.problems << QStringLiteral("Vendedor desconhecido: %1").arg(seller);
        }
        // Texts as the registry keeps them: names and addresses in capitals, phones and the postal
        // code as typed (the file's postal code before the municipality's), the e-mail in small letters.
        for (const char* name : {"cliente", "rg", "endereco", "numero", "complemento", "bairro"})
            if (!textOf(t, row, name).isEmpty())
                row.values.insert(QLatin1String(name), textOf(t, row, name).toUpper());
        for (const char* name : {"cep", "tel1", "tel2"})
            if (!textOf(t, row, name).isEmpty())
                row.values.insert(QLatin1String(name), textOf(t, row, name));
        if (!textOf(t, row, "email").isEmpty())
            row.values.insert(QStringLiteral("email"), textOf(t, row, "email").toLower());
    }
    // Rows may still carry problems here; write skips them.
    return true;
}

// ---------------------------------------------------------------- products

bool checkProducts(QList<Row>& rows)
{
    // Same two-pass shape as checkCustomers. Texts and amounts are read per row, then sections and
    // references are looked up in batches.
    const Target t = Target::Products;
    QHash<int, QString> refOfRow;
    QSet<QString> refs, sectionCodes, sectionNames;
    for (int i = 0; i < rows.size(); ++i) {
        Row& row = rows[i];
        if (textOf(t, row, "descricao").isEmpty())
            row.problems << QStringLiteral("Descrição em branco");
        else
            row.values.insert(QStringLiteral("descricao"), textOf(t, row, "descricao").toUpper());
        // References are uppercased so that duplicates in the file and in the table compare
        // without case.
        const QString ref = textOf(t, row, "Referencia").toUpper();
        if (!ref.isEmpty()) {
            refOfRow.insert(i, ref);
            refs << ref;
            row.values.insert(QStringLiteral("Referencia"), ref);
        }
        if (!textOf(t, row, "ean13").isEmpty())
            row.values.insert(QStringLiteral("ean13"), textOf(t, row, "ean13").toUpper());
        const QString section = textOf(t, row, "secao");
        if (section.isEmpty())
            row.problems << QStringLiteral("Seção em branco");
        else
            (digitsOf(section) == section ? sectionCodes : sectionNames) << section;
        // Each amount that is present must be read by readAmount. A failure names the field's
        // caption and the text, as in "% Lucro não é um número: abc".
        for (const char* name : {"pcompra", "MarkUp", "punit", "percomis"}) {
            const QString text = textOf(t, row, name);
            if (text.isEmpty())
                continue;
            if (const auto amount = readAmount(text))
                row.values.insert(QLatin1String(name), *amount);
            else
                row.problems << QStringLiteral("%1 não é um número: %2").arg(fields(t)[fieldAt(t, name)].caption, text);
        }
        // The suggested price is computed only when both the sale price and the commission were
        // read. It is stored with two decimals and a dot, which insertOf turns back into a comma
        // before reading it.
        if (row.values.contains(QStringLiteral("punit")) && row.values.contains(QStringLiteral("percomis"))) {
            const auto suggested = PrecoProduto::sugerido(amountValue(row.values.value("punit").toString()),
                                                          amountValue(row.values.value("percomis").toString()));
            if (suggested)
                row.values.insert(QStringLiteral("psugestao"), QString::number(*suggested, 'f', 2));
        }
    }
    // A reference the branch already has, or one the file repeats, is most likely the same product.
    const QString branch = SomenteNumeros(Session::CodFilialAtual);
    QSet<QString> refsTaken;
    if (!refs.isEmpty()
        && !selectIn("select Referencia from cadprod where Referencia", quoted(refs), " and codfilial = " + branch,
                     [&](QSqlQuery& q) { refsTaken << q.value(0).toString().toUpper(); }))
        return false;
    markRepeats(rows, refOfRow, refsTaken, QStringLiteral("Referência"), true);

    QHash<QString, QVariant> sections;
    // Sections are keyed by code and by plain name, so the second loop resolves either form with
    // one lookup.
    auto keep = [&](QSqlQuery& q) {
        sections.insert(q.value(0).toString(), q.value(0));
        sections.insert(plain(q.value(1).toString()), q.value(0));
    };
    QStringList codeList;
    for (const QString& c : sectionCodes)
        codeList << SomenteNumeros(c);
    if (!codeList.isEmpty() && !selectIn("select codsecao, secao from cadsecao where codsecao", codeList, {}, keep))
        return false;
    if (!sectionNames.isEmpty() && !selectIn("select codsecao, secao from cadsecao where secao", quoted(sectionNames), {}, keep))
        return false;
    for (Row& row : rows) {
        const QString section = textOf(t, row, "secao");
        if (section.isEmpty())
            continue;
        const QString key = digitsOf(section) == section ? SomenteNumeros(section) : plain(section);
        if (sections.contains(key))
            row.values.insert(QStringLiteral("codsecao"), sections.value(key));
        else
            row.problems << QStringLiteral("Seção desconhecida: %1").arg(section);
    }
    return true;
}

// ---------------------------------------------------------------- writing

// One row's INSERT: texts quoted, amounts (already read by readAmount) and codes as numbers,
// dates as date literals.
QString insertOf(const QString& table, const QVariantHash& values, const QStringList& amounts = {})
{
    // Names and literals are built in the same loop, so they line up although the hash's order is
    // arbitrary. Example: {cliente: "ANA", codfilial: 1} gives "insert into cadcliente (cliente,
    // codfilial) values ('ANA', 1)", with the quoting done by sqlText.
    QStringList names, literals;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        names << it.key();
        const QVariant& v = it.value();
        // A null value is written as SQL null whatever its type.
        switch (v.isNull() ? QMetaType::UnknownType : v.typeId()) {
        case QMetaType::UnknownType: literals << QStringLiteral("null"); break;
        case QMetaType::QDate: literals << sqlDate(v.toDate()); break;
        // Integer values, such as codes and the branch set in write, go in as bare numbers.
        case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
            literals << QString::number(v.toLongLong());
            break;
        default:
            // Columns named in amounts have their dot turned into a comma before being read as an
            // amount again, because the stored texts may use a dot (psugestao does). Every other
            // value becomes a quoted text.
            literals << (amounts.contains(it.key()) ? readAmountOrZero(v.toString().replace('.', ',')) : sqlText(v.toString()));
        }
    }
    return "insert into " + table + " (" + names.join(", ") + ") values (" + literals.join(", ") + ")";
}

}  // namespace

// Both lists are fixed, so the indexes in Row::texts and in the matching vector stay valid for the
// whole import.
const QList<Field>& fields(Target target) { return target == Target::Customers ? kCustomerFields : kProductFields; }

// Each field takes the first title equal, after plain(), to one of its aliases, its caption or its
// name. Aliases are not passed through plain(), so they must already be written in plain form. A
// field that matches nothing keeps -1.
QVector<int> matchColumns(Target target, const QVector<QVariant>& titles)
{
    const auto& fs = fields(target);
    QVector<int> matching(fs.size(), -1);
    for (int f = 0; f < fs.size(); ++f) {
        QStringList names = QString::fromUtf8(fs[f].aliases).split('|', Qt::SkipEmptyParts);
        names << plain(QString::fromUtf8(fs[f].caption)) << plain(QString::fromLatin1(fs[f].name));
        for (int c = 0; c < titles.size() && matching[f] < 0; ++c) {
            const QString title = plain(titles[c].toString());
            // A column goes to the first field that claims it, in the order of fields(target).
            if (!title.isEmpty() && names.contains(title) && !matching.contains(c))
                matching[f] = c;
        }
    }
    return matching;
}

std::optional<QList<Row>> check(Target target, const Spreadsheet::Sheet& sheet, const QVector<int>& matching)
{
    const auto& fs = fields(target);
    QList<Row> rows;
    for (int r = 1; r < sheet.rows.size(); ++r) {
        Row row;
        row.line = r + 1;
        bool any = false;
        for (int f = 0; f < fs.size(); ++f) {
            // value() with -1 tolerates a matching vector shorter than the field list.
            const int c = matching.value(f, -1);
            const QString text = c >= 0 ? cellText(sheet.rows[r].value(c)) : QString();
            row.texts << text;
            any = any || !text.isEmpty();
        }
        if (any)  // blank lines are no rows
            rows << row;
    }
    // What the registry's columns cannot hold is refused here, not by the server in the middle of the write.
    for (Row& row : rows)
        for (int f = 0; f < fs.size(); ++f)
            if (fs[f].width > 0 && row.texts[f].size() > fs[f].width)
                row.problems << QStringLiteral("%1 com mais de %2 caracteres").arg(QString::fromUtf8(fs[f].caption)).arg(fs[f].width);
    // A required field without a column marks every row, so nothing can be written until it is
    // chosen.
    for (int f = 0; f < fs.size(); ++f)
        if (fs[f].required && matching.value(f, -1) < 0)
            for (Row& row : rows)
                row.problems << QStringLiteral("Coluna de %1 não indicada").arg(QString::fromUtf8(fs[f].caption));
    // nullopt only when a lookup was refused; rows that have problems are still returned for
    // display.
    const bool ok = target == Target::Customers ? checkCustomers(rows) : checkProducts(rows);
    if (!ok)
        return std::nullopt;
    return rows;
}

// Only rows without problems are written, all or none. Returns how many were written, or nullopt
// when the transaction did not commit.
std::optional<int> write(Target target, const QList<Row>& rows)
{
    QList<const Row*> good;
    for (const Row& row : rows)
        if (row.problems.isEmpty())
            good << &row;
    // With no good row there is no transaction, and the result is 0.
    if (good.isEmpty())
        return 0;
    const QString branch = SomenteNumeros(Session::CodFilialAtual);
    const QDate today = QDate::currentDate();
    int written = 0;
    const Db::TxResult result = Db::transact([&](Db::Work& work) {
        // Reset at the start of the body, so the count covers only this run of it.
        written = 0;
        CustomerCodes::Generator codes;  // counts each state once, then goes on from its last code
        if (target == Target::Customers) {
            // CPFs saved by another workstation since the check: read under lock, so none is saved
            // twice by two imports at once either.
            QSet<QString> forms;
            // The CPFs are gathered in both forms again, because another workstation may have
            // saved one since check ran.
            for (const Row* row : good)
                if (row->values.contains(QStringLiteral("cpf"))) {
                    const QString d = digitsOf(row->values.value("cpf").toString());
                    forms << d << maskedCpf(d);
                }
            const QStringList part = quoted(forms);
            {
                for (int from = 0; from < part.size(); from += 300) {
                    QSqlQuery q(work.db());
                    if (!work.run(q, "select cpf from cadcliente where cpf in (" + part.mid(from, 300).join(',') + ") for update"))
                        return false;
                    // Any row found means a CPF is taken; the warning names it and the whole
                    // import stops.
                    if (q.next()) {
                        Messages::warning(QStringLiteral("O CPF %1 foi cadastrado em outra estação enquanto a planilha era "
                                                         "conferida. Nada foi importado; confira a planilha de novo.")
                                              .arg(q.value(0).toString()));
                        return false;
                    }
                }
            }
        }
        for (const Row* row : good) {
            QVariantHash values = row->values;
            if (target == Target::Customers) {
                // Every customer is stamped with today's date, the logged-in user and the branch,
                // none of which comes from the sheet.
                values.insert(QStringLiteral("dtcadastro"), today);
                values.insert(QStringLiteral("codusuario"), SomenteNumeros(Session::CodUsuarioLogado).toLongLong());
                values.insert(QStringLiteral("usuario"), Session::LoginUsuarioLogado);
                values.insert(QStringLiteral("codfilial"), branch.toLongLong());
                // A customer with no resolved municipality gets code 0.
                if (!values.contains(QStringLiteral("codmunicipio")))
                    values.insert(QStringLiteral("codmunicipio"), 0);
                // A code comes from the generator only when the sheet gave none.
                const bool generated = !values.contains(QStringLiteral("codintcli"));
                const QString uf = values.value(QStringLiteral("uf")).toString();
                // The code's unique key decides: a generated code taken by another copy a moment
                // ago moves on to the next free one.
                for (int attempt = 1;; ++attempt) {
                    if (generated) {
                        const QString code = codes.next(uf);
                        if (code.isEmpty())
                            return false;  // the lookup failed and said so
                        values.insert(QStringLiteral("codintcli"), code);
                    }
                    QSqlQuery q(work.db());
                    if (q.exec(insertOf(QStringLiteral("cadcliente"), values)))
                        break;
                    const bool taken = UniqueKeys::duplicateKey(q.lastError()) == QLatin1String("uq_cadcliente_codintcli");
                    if (taken && !generated) {
                        Messages::warning(QStringLiteral("O código interno %1 (linha %2) foi cadastrado em outra estação "
                                                         "enquanto a planilha era conferida. Nada foi importado.")
                                              .arg(values.value("codintcli").toString())
                                              .arg(row->line));
                        return false;
                    }
                    // Example: 30 generated codes taken one after another end the transaction with
                    // the last error.
                    if (!taken || attempt == 30)
                        return work.fail(q.lastError());
                }
            } else {
                // Products get the branch; the amount columns named here are written as numbers
                // through insertOf.
                values.remove(QStringLiteral("secao"));
                values.insert(QStringLiteral("codfilial"), branch.toLongLong());
                if (!work.run(insertOf(QStringLiteral("cadprod"), values,
                                       {"pcompra", "MarkUp", "punit", "percomis", "psugestao"})))
                    return false;
            }
            ++written;
        }
        return true;
    });
    // A refusal, a rollback and an unsure commit all give nullopt here; the caller cannot tell
    // them apart.
    if (result != Db::TxResult::Committed)
        return std::nullopt;
    return written;
}

}  // namespace RegistryImport
