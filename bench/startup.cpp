// Start-up against a bare Qt program, and the step from a good login to the main window.
//
// Side by side in one run, each as a fresh process several times: the program from its start to
// the login window on screen with the connection open (VENTORA_EXIT_AT_LOGIN makes it end there),
// and a bare Qt program that opens a QMYSQL connection to the same server and shows an empty
// dialog. Then, in this process, a login accepted to the main window painted.
// Reads the server from VENTORA_DB_HOST/PORT/USER/PASSWORD; builds its own database and drops it.
#include "BenchSupport.h"
#include "app/TfrmLogin.h"
#include "app/TfrmPrincipal.h"
#include "db/Database.h"
#include "db/Schema.h"
#include "db/Session.h"
#include "db/StartupConnection.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

namespace {

const QString kDb = "ventora_bench_startup";
constexpr int kRuns = 9;

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

// The bare program: a QMYSQL connection and an empty dialog, ended once the dialog is painted,
// the way the program ends at its login window under the benchmark.
int bareChild(int argc, char** argv)
{
    QApplication app(argc, argv);
    const ConnectionParams p = bench::server(kDb);
    QSqlDatabase db = QSqlDatabase::addDatabase("QMYSQL");
    db.setHostName(p.host);
    db.setPort(p.port);
    db.setUserName(p.user);
    db.setPassword(p.password);
    db.setDatabaseName(p.database);
    if (!db.open())
        return 3;
    QDialog dialog;
    dialog.show();
    QTimer::singleShot(0, [&dialog] {
        dialog.repaint();
        std::fflush(nullptr);
        std::_Exit(0);
    });
    return app.exec();
}

bool makeDatabase()
{
    if (!bench::recreateDatabase(kDb))
        return false;
    QString error;
    QSqlDatabase db = Db::connection();
    Schema::SeedOptions seed;
    seed.adminPassword = "segredo";
    seed.picturesFolder = QDir::tempPath() + '/';
    if (!Schema::apply(db, &error) || !Schema::seed(db, seed, &error)) {
        std::fprintf(stderr, "bench: schema: %s\n", qPrintable(error));
        return false;
    }
    return true;
}

void dropDatabase()
{
    Db::close();
    QSqlQuery q(QSqlDatabase::database("bench-admin", false));
    q.exec("drop database if exists " + kDb);
}

double childrenCpuMs()
{
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

struct ChildTime {
    double wallMs = -1;  // negative when the child failed
    double cpuMs = 0;
};

// Wall and processor time of one child process from its start to its end.
ChildTime timeChild(const QString& program, const QStringList& arguments, const QProcessEnvironment& env)
{
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const double cpuBefore = childrenCpuMs();
    QElapsedTimer t;
    t.start();
    child.start(program, arguments);
    if (!child.waitForFinished(60000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        std::fprintf(stderr, "bench: %s ended with status %d\n", qPrintable(program), child.exitCode());
        return {};
    }
    return {t.nsecsElapsed() / 1e6, childrenCpuMs() - cpuBefore};
}

// The program in a folder of its own, beside its sys.txt and banco.txt, with settings naming the
// benchmark's server, so that the files of a real installation are never touched.
bool startupFigures()
{
    const QString built = qEnvironmentVariable("VENTORA_EXE", QCoreApplication::applicationDirPath() + "/../ventora");
    QTemporaryDir dir;
    const QString program = dir.filePath("ventora");
    if (!QFile::copy(built, program)) {
        std::fprintf(stderr, "bench: cannot find the program at %s (set VENTORA_EXE)\n", qPrintable(built));
        return false;
    }
    const ConnectionParams p = bench::server(kDb);
    const auto write = [&](const QString& name, const QString& text) {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(text.toUtf8());
    };
    write("sys.txt", p.host + "\n");
    write("banco.txt", kDb + "\n");
    write("ventora.ini", QStringLiteral("[database]\nuser=%1\npassword=%2\nfallback_passwords=\nport=%3\n")
                             .arg(p.user, p.password)
                             .arg(p.port));
    QFile::setPermissions(dir.filePath("ventora.ini"), QFile::ReadOwner | QFile::WriteOwner);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    QProcessEnvironment programEnv = env;
    programEnv.insert("VENTORA_CONFIG", dir.filePath("ventora.ini"));
    programEnv.insert("VENTORA_EXIT_AT_LOGIN", "1");

    QList<double> ours, bare, oursCpu, bareCpu;
    for (int run = 0; run < kRuns; ++run) {
        const ChildTime b = timeChild(QCoreApplication::applicationFilePath(), {"--bare-child"}, env);
        const ChildTime o = timeChild(program, {}, programEnv);
        if (b.wallMs < 0 || o.wallMs < 0)
            return false;
        bare << b.wallMs;
        ours << o.wallMs;
        bareCpu << b.cpuMs;
        oursCpu << o.cpuMs;
    }
    bench::figure("start to login window with the connection open (median)", median(ours), "ms", "<= 1.5x the bare program");
    bench::figure("bare Qt program: QMYSQL connection and an empty dialog (median)", median(bare), "ms", "reference");
    bench::ratio("start-up against the bare program", median(ours) / median(bare), "<= 1.5x");
    // Processor time is what a busy machine disturbs least.
    bench::figure("start to login window, processor time (median)", median(oursCpu), "ms", "reference");
    bench::figure("bare Qt program, processor time (median)", median(bareCpu), "ms", "reference");
    bench::ratio("start-up processor time against the bare program", median(oursCpu) / median(bareCpu), "reference");
    return true;
}

// A good login accepted to the main window painted, as start-up does it: the main window exists,
// the login window accepts, the main window is shown maximised and fixes the branch.
bool loginFigures()
{
    StartupConnection::registerAfterConnectStep();
    QList<double> check, toMain;
    for (int run = 0; run < 5; ++run) {
        Session::clear();
        TfrmPrincipal main;
        TfrmLogin login(&main);
        login.show();
        login.ValorNome->setText("ADMIN");
        login.ValorSenha->setText("segredo");
        QCoreApplication::processEvents();
        QElapsedTimer t;
        t.start();
        login.ValorSenhaExit();
        const double accepted = t.nsecsElapsed() / 1e6;
        if (login.result() != QDialog::Accepted) {
            std::fprintf(stderr, "bench: the login was refused\n");
            return false;
        }
        main.showMaximized();
        main.repaint();
        toMain << t.nsecsElapsed() / 1e6 - accepted;
        check << accepted;
    }
    bench::figure("login check: query and password hash (median)", median(check), "ms", "none: the hash is slow on purpose");
    bench::figure("login accepted to main window painted (median)", median(toMain), "ms", "< 300 ms");
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && QByteArray(argv[1]) == "--bare-child")
        return bareChild(argc, argv);
    bench::Application app(argc, argv);
    if (!makeDatabase())
        return 1;
    const bool ok = startupFigures() && loginFigures();
    dropDatabase();
    return ok ? 0 : 1;
}
