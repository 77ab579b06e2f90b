/*
 * Locates and starts two outside programs: a calculator and a remote-support executable. The
 * calculator comes from the settings, or failing that from a search of the PATH. The support tool
 * lives in a folder under the fallback folder and is handled by runSupportTool, which asks before
 * any download and needs both a configured address and a configured SHA-256. The actual fetch is
 * done by download, which writes to a ".part" side file and renames it only after its hash
 * matches. Before every start the file on disk is hashed again, so a file that differs is deleted
 * rather than run, whatever put it in the folder.
 */
#include "ui/SystemTools.h"

#include "db/AppConfig.h"
#include "ui/FormUtils.h"
#include "ui/Messages.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

QString calculatorProgram()
{
    // A configured program wins and is returned as given, with no check that it exists.
    const QString configured = AppConfig::calculatorProgram();
    if (!configured.isEmpty())
        return configured;
#ifdef Q_OS_WIN
    const char* const candidates[] = {"calc.exe"};
#else
    const char* const candidates[] = {"gnome-calculator", "kcalc", "galculator", "xcalc"};
#endif
    // The first name that findExecutable resolves is returned, so the order of the list sets the
    // preference.
    for (const char* name : candidates) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty())
            return path;
    }
    return {};
}

void startCalculator()
{
    const QString program = calculatorProgram();
    if (!program.isEmpty())
        ExecutaArquivo(program);
}

// The folder always ends in a separator, so supportToolPath can append the file name directly.
QString supportToolFolder() { return AppConfig::fallbackFolder() + QStringLiteral("ATUALIZACAO") + QDir::separator(); }

QString supportToolPath() { return supportToolFolder() + QStringLiteral("AA_v3.exe"); }

namespace {

const QString kAtencao = QStringLiteral("Atenção");

QByteArray sha256Of(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The hash reads the open device to its end; a file that cannot be opened gives an empty
    // result, which matches no configured hash.
    hash.addData(&f);
    return hash.result().toHex();
}

bool matches(const QString& path, const QString& expectedSha256)
{
    // An empty expected value is refused outright, so an unset setting can never match the empty
    // hash of an unreadable file; the comparison is exact, against lowercase hex from toHex.
    return !expectedSha256.isEmpty() && sha256Of(path) == expectedSha256.toLatin1();
}

void sayNotConfigured()
{
    Messages::warning(QStringLiteral("O programa de suporte remoto não está configurado: informe o endereço de "
                                     "download e o SHA-256 do arquivo nas configurações do sistema."),
                      kAtencao);
}

void sayMismatch()
{
    Messages::warning(QStringLiteral("O arquivo AA_v3.exe não confere com o SHA-256 configurado e foi apagado."),
                      kAtencao);
}

// Fetches the tool into a side file and puts it in place only once its checksum is right.
// False when there is no tool file afterwards.
bool download(const QString& url, const QString& sha256, const QString& path)
{
    const QString partial = path + QStringLiteral(".part");
    // Both the side file and any existing tool are removed first, so any failure below leaves no
    // tool file and false is true to its word.
    QFile::remove(partial);
    QFile::remove(path);
    if (!BaixaArquivo(url, partial)) {
        QFile::remove(partial);
        return false;  // a failed download says nothing
    }
    if (!matches(partial, sha256)) {
        QFile::remove(partial);
        sayMismatch();
        return false;
    }
    // QFile::rename refuses an existing target, which the earlier removal of the tool file rules
    // out.
    if (!QFile::rename(partial, path)) {
        QFile::remove(partial);
        return false;
    }
    Messages::information(QStringLiteral("Versão baixada com sucesso.\n\nNa pasta:\n")
                              + QDir::toNativeSeparators(supportToolFolder()),
                          kAtencao);
    return true;
}

}  // namespace

void runSupportTool()
{
    // mkpath creates the whole chain and also succeeds when the folder exists, so the download has
    // somewhere to write.
    QDir().mkpath(supportToolFolder());
    const QString path = supportToolPath();
    const QString url = AppConfig::supportToolUrl().trimmed();
    // Lowered because sha256Of yields lowercase hex and matches compares bytes exactly.
    const QString sha256 = AppConfig::supportToolSha256().trimmed().toLower();
    const bool configured = !url.isEmpty() && !sha256.isEmpty();

    if (!QFile::exists(path)) {
        if (!Messages::question(QStringLiteral("Deseja baixar o programa Ammy Admin?"), kAtencao))
            return;
        // The user is asked before the settings are checked, so declining returns without any
        // warning.
        if (!configured) {
            sayNotConfigured();
            return;
        }
        if (!TemInternet()) {
            Messages::information(QStringLiteral("Não há conectividade com a internet"), kAtencao);
            return;
        }
        if (!download(url, sha256, path))
            return;
    }

    // Whatever lies in the folder runs only when it is the file the settings name.
    if (!configured) {
        sayNotConfigured();
        return;
    }
    // Checked again even right after a download, so a file left from earlier is re-verified on
    // each start and deleted on a mismatch.
    if (!matches(path, sha256)) {
        QFile::remove(path);
        sayMismatch();
        return;
    }
    ExecutaArquivo(path);  // a failure to start is not reported
}
