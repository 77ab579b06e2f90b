#include "db/Rights.h"

#include "db/Database.h"
#include "db/Session.h"
#include "db/SqlHelpers.h"
#include "db/Text.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace Rights {

namespace {

// The administrator's user code: he is never restricted.
const QString kAdmin = QStringLiteral("1");

const QString kReadFailed = QStringLiteral(
    "Não foi possível ler as permissões do usuário. Tente novamente; se persistir, procure o administrador do sistema.");

// A failed read of rights: said in Portuguese; the next check reads again.
void reportRead(const QSqlError& e)
{
    if (Db::isConnectionLost(e))
        Db::reconnect();
    Db::reportError(kReadFailed, e.databaseText().isEmpty() ? e.text() : e.databaseText());
}

void report(const QSqlError& e)
{
    if (Db::isConnectionLost(e))
        Db::reconnect();
    Db::reportError(e.databaseText().isEmpty() ? e.text() : e.databaseText());
}

QSqlDatabase connection()
{
    QSqlDatabase db = Db::connection();
    if (!db.isOpen())
        Db::open();
    return db;
}

// An active user who may edit rights remains: the administrator (never inactive), or an active
// user whose profile exists and is unrestricted or granted the users screen. Read with locks,
// inside the writing transaction.
QString editorRemainsSql()
{
    return "select count(*) from cadusuario u left join cadperfil p on p.codperfil = u.perfil"
           " where u.codusur = " + kAdmin + " or (coalesce(u.status, 'S') <> 'N' and p.codperfil is not null"
           " and (coalesce(p.restrito, 'N') <> 'S'"
           " or exists (select 1 from perfildireito d where d.codperfil = u.perfil and d.direito = "
           + sqlText(QString::fromLatin1(EditarDireitos)) + ")))"
           " lock in share mode";
}

// One profile's restriction and grants from rows holding restrito and then direito at the given
// column; onRow sees each row first. No rows: unrestricted (the caller decides what that means).
template <class Next>
ProfileRights readGrants(QSqlQuery& q, int restritoColumn, Next&& onRow)
{
    ProfileRights rights;
    while (q.next()) {
        onRow(q);
        rights.everything = q.value(restritoColumn).toString() != QLatin1String("S");
        if (!q.value(restritoColumn + 1).isNull())
            rights.granted.insert(q.value(restritoColumn + 1).toString());
    }
    return rights;
}

}  // namespace

const QList<Act>& acts()
{
    static const QList<Act> list{
        {ExcluirCliente, "EXCLUIR CLIENTE"},
        {CancelarPagamento, "CANCELAR PAGAMENTO DE KIT"},
        {ExcluirViagem, "EXCLUIR VIAGEM"},
        {ExcluirLancamentoPrestacao, "EXCLUIR LANÇAMENTO DA PRESTAÇÃO DE CONTAS"},
        {MudarVencimento, "MUDAR VENCIMENTO"},
        {BaixarContaReceber, "BAIXAR CONTA A RECEBER"},
        {ReceberPagamento, "RECEBER PAGAMENTO (KIT E FICHA DE COBRANÇA)"},
        {VincularCliente, "VINCULAR E DESVINCULAR CLIENTE DO BLOCO"},
        {ExcluirFichaViagem, "EXCLUIR FICHA A COBRAR DA VIAGEM"},
    };
    return list;
}

bool isAct(const QString& right)
{
    for (const Act& a : acts())
        if (right == QLatin1String(a.name))
            return true;
    return false;
}

QString inactiveMessage()
{
    return QStringLiteral("Usuário inativo. Procure o administrador do sistema.");
}

QString refusal(const QString& right)
{
    return isAct(right) ? QStringLiteral("Seu perfil não permite esta operação.")
                        : QStringLiteral("Seu perfil não permite acessar esta tela.");
}

std::optional<ProfileRights> ofProfile(int codperfil)
{
    QSqlQuery q(connection());
    if (!q.exec("select p.restrito, d.direito from cadperfil p"
                " left join perfildireito d on d.codperfil = p.codperfil"
                " where p.codperfil = " + QString::number(codperfil))) {
        reportRead(q.lastError());
        return std::nullopt;
    }
    return readGrants(q, 0, [](QSqlQuery&) {});
}

std::optional<UserRights> current()
{
    // The administrator and a run without a login (tools) are never restricted.
    const QString user = SomenteNumeros(Session::CodUsuarioLogado);
    if (Session::CodUsuarioLogado.isEmpty() || Session::CodUsuarioLogado == kAdmin)
        return UserRights{};
    QSqlQuery q(connection());
    if (!q.exec("select u.status, u.perfil, p.codperfil, p.restrito, d.direito from cadusuario u"
                " left join cadperfil p on p.codperfil = u.perfil"
                " left join perfildireito d on d.codperfil = p.codperfil"
                " where u.codusur = " + user)) {
        reportRead(q.lastError());
        return std::nullopt;
    }
    UserRights now;
    now.active = false;  // a user removed meanwhile is over as an inactive one
    bool profileExists = false;
    now.rights = readGrants(q, 3, [&](QSqlQuery& row) {
        now.active = row.value(0).toString().trimmed().compare(QLatin1String("N"), Qt::CaseInsensitive) != 0;
        profileExists = !row.value(2).isNull();
        Session::PerfilUsuarioLogado = row.value(1).toString();
    });
    // A profile that does not exist grants nothing.
    if (!profileExists)
        now.rights = ProfileRights{false, {}};
    return now;
}

bool may(const QString& right)
{
    const std::optional<UserRights> user = current();
    return user && user->allows(right);
}

SaveOutcome save(int codperfil, const ProfileRights& rights)
{
    QSqlDatabase db = connection();
    if (!db.transaction()) {
        report(db.lastError());
        return SaveOutcome::Failed;
    }
    QSqlQuery q(db);
    auto run = [&](const QString& sql) {
        if (q.exec(sql))
            return true;
        const QSqlError e = q.lastError();
        db.rollback();
        report(e);
        return false;
    };
    const QString code = QString::number(codperfil);
    // Every profile's row is locked first, so edits of rights run one after the other.
    if (!run("select codperfil from cadperfil order by codperfil for update"))
        return SaveOutcome::Failed;
    bool exists = false;
    while (q.next())
        exists = exists || q.value(0).toInt() == codperfil;
    if (!exists) {
        db.rollback();
        return SaveOutcome::ProfileGone;
    }
    if (!run("delete from perfildireito where codperfil = " + code))
        return SaveOutcome::Failed;
    if (!rights.everything) {
        QStringList rows;
        for (const QString& r : rights.granted)
            rows << "(" + code + ", " + sqlText(r) + ")";
        if (!rows.isEmpty() && !run("insert into perfildireito (codperfil, direito) values " + rows.join(", ")))
            return SaveOutcome::Failed;
    }
    if (!run(QStringLiteral("update cadperfil set restrito = '%1' where codperfil = %2")
                 .arg(rights.everything ? "N" : "S", code)))
        return SaveOutcome::Failed;
    if (!run(editorRemainsSql()))
        return SaveOutcome::Failed;
    if (!q.next() || q.value(0).toInt() == 0) {
        db.rollback();
        return SaveOutcome::WouldLockOut;
    }
    if (!db.commit()) {
        const QSqlError e = db.lastError();
        db.rollback();
        report(e);
        return SaveOutcome::Failed;
    }
    return SaveOutcome::Saved;
}

}  // namespace Rights
