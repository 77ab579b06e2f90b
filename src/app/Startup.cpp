#include "app/Startup.h"

#include "app/TfrmLogin.h"
#include "db/Backup.h"
#include "db/Session.h"
#include "db/StartupConnection.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTranslator>

namespace Startup {

void applyLook(QApplication& app)
{
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    auto* qt = new QTranslator(&app);
    if (qt->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(qt);
    useIconTheme();
}

void useIconTheme()
{
    // Without a desktop (offscreen, a bare X server) Qt searches no system folder for themes.
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString& p : QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                                      QStandardPaths::LocateDirectory))
        if (!paths.contains(p))
            paths << p;
    QIcon::setThemeSearchPaths(paths);
    QIcon::setThemeName(QStringLiteral("Adwaita"));
}

namespace {

// Where ./run and the installed start-up script keep the local database's backups.
QString backupsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/ventora/backups");
}

}  // namespace

bool login(QWidget* mainWindow, const QString& programFolder)
{
    bool ok = false;
    if (StartupConnection::connect(programFolder) == StartupConnection::Outcome::Failed) {
        Messages::warning(QStringLiteral("Não foi possível conectar ao banco de dados"));
    } else {
        TfrmLogin frmLogin(mainWindow);
        ok = frmLogin.exec() == QDialog::Accepted;
    }
    if (!ok)
        Messages::information(QStringLiteral("O Sistema irá encerrar"), QStringLiteral("Atenção"));
    // A full disk stops the local database's daily backup: the administrator (user 1) is the one
    // who can free room, and hears it on every start until there is room again.
    if (ok && Session::CodUsuarioLogado == QLatin1String("1") && QFileInfo(backupsFolder()).isDir()) {
        const QString warning = Backup::lowSpaceWarning(backupsFolder(), QStorageInfo(backupsFolder()).bytesAvailable());
        if (!warning.isEmpty())
            Messages::warning(warning);
    }
    return ok;
}

}  // namespace Startup
