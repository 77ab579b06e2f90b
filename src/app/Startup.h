#pragma once

#include <QString>

class QApplication;
class QWidget;

// The steps from the program's start to the main window.
namespace Startup {

// Qt's own texts in Portuguese ("Sim", "Não", "Cancelar"), Brazilian numbers and dates, and the
// icon theme of the command buttons.
void applyLook(QApplication& app);
// The command buttons' pictures: Debian's adwaita-icon-theme, whatever the desktop's own theme.
void useIconTheme();

// Opens the shared connection from sys.txt and banco.txt (beside the program, then the fallback
// folder, then /etc/ventora) and runs the login window modally. False when start-up must end: the
// connection could not be opened or the login was left without OK; the user has been told. The
// administrator is warned when the local backups' folder lacks room for the next copy.
bool login(QWidget* mainWindow, const QString& programFolder);

}  // namespace Startup
