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

// A user who may edit rights remains: the administrator, or a user whose profile is unrestricted
// (or has no row) or is granted the users screen. Read with locks, inside the writing transaction.
QString editorRemainsSql()
{
    return "select count(*) from cadusuario u left join cadperfil p on p.codperfil = u.perfil"
           " where u.codusur = " + kAdmin + " or p.codperfil is null or coalesce(p.restrito, 'N') <> 'S'"
           " or exists (select 1 from perfildireito d where d.codperfil = u.perfil and d.direito = "
           + sqlText(QString::fromLatin1(EditarDireitos)) + ")"
           " lock in share mode";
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
        report(q.lastError());
        return std::nullopt;
    }
    ProfileRights rights;
    while (q.next()) {
        rights.everything = q.value(0).toString() != QLatin1String("S");
        if (!q.value(1).isNull())
            rights.granted.insert(q.value(1).toString());
    }
    return rights;
}

std::optional<ProfileRights> current()
{
    // A user without a profile code has nothing restricting him, as a profile without a row.
    const QString perfil = SomenteNumeros(Session::PerfilUsuarioLogado);
    if (Session::CodUsuarioLogado.isEmpty() || Session::CodUsuarioLogado == kAdmin || perfil.isEmpty())
        return ProfileRights{};
    return ofProfile(perfil.toInt());
}

bool may(const QString& right)
{
    const std::optional<ProfileRights> rights = current();
    return rights && rights->allows(right);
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
