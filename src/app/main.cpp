#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <cstdio>

int main(int argc, char** argv)
{
    // Without a display Qt would abort with a platform-plugin trace; say it in one line instead.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::fprintf(stderr, "ventora: no display found (DISPLAY is not set); start it from a desktop session\n");
        return 1;
    }
    QApplication app(argc, argv);
    QMainWindow w;
    w.setWindowTitle("VENTORA");
    w.setCentralWidget(new QLabel("VENTORA"));
    w.showMaximized();
    return app.exec();
}
