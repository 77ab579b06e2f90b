#include "app/Startup.h"
#include "app/TfrmLogin.h"
#include "app/TfrmPrincipal.h"
#include "db/StartupConnection.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    // The version is asked for before any window (and without a display).
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("ventora %s\n", VENTORA_VERSION);
        return 0;
    }
    // Without a display Qt would abort with a platform-plugin trace; say it in one line instead.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::fprintf(stderr, "ventora: no display found (DISPLAY is not set); start it from a desktop session\n");
        return 1;
    }
    QApplication app(argc, argv);
    Startup::applyLook(app);
    Messages::installDatabaseErrorBox();
    StartupConnection::registerAfterConnectStep();

    // The start-up benchmark times the program until the login window is on screen, then ends it
    // (status 2 when something else came up first, such as a connection failure).
    if (qEnvironmentVariableIsSet("VENTORA_EXIT_AT_LOGIN")) {
        QTimer::singleShot(0, [] {
            auto* login = qobject_cast<TfrmLogin*>(QApplication::activeModalWidget());
            if (login)
                login->repaint();
            std::fflush(nullptr);
            std::_Exit(login ? 0 : 2);
        });
    }

    TfrmPrincipal frmPrincipal;
    if (!Startup::login(&frmPrincipal, QCoreApplication::applicationDirPath()))
        return 0;
    frmPrincipal.showMaximized();
    return app.exec();
}
