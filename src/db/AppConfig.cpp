/*
 * Reads the program's settings from the user's INI file, falling back to the shipped defaults and
 * then to the caller's fallback. value opens both files afresh on each call, and setValue writes
 * only the user's file. The other functions wrap value, turning its text into a list, a port or a
 * folder, each with its own default when the text is empty or unusable.
 */
#include "db/AppConfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace AppConfig {

QString filePath()
{
    const QString env = qEnvironmentVariable("VENTORA_CONFIG");
    if (!env.isEmpty())
        return env;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/ventora/ventora.ini";
}

QString defaultsPath()
{
    const QString beside = QCoreApplication::applicationDirPath() + "/ventora.defaults.ini";
    return QFileInfo::exists(beside) ? beside : QStringLiteral(":/config/ventora.defaults.ini");
}

QString value(const QString& key, const QString& fallback)
{
    QVariant v = QSettings(filePath(), QSettings::IniFormat).value(key);
    // Where the user's file is silent (or there is none), the shipped defaults speak.
    if (!v.isValid())
        v = QSettings(defaultsPath(), QSettings::IniFormat).value(key);
    // A comma-separated value arrives as a list; give it back as written.
    if (v.userType() == QMetaType::QStringList)
        return v.toStringList().join(", ");
    return v.isValid() ? v.toString() : fallback;
}

void setValue(const QString& key, const QString& value)
{
    // The folder is created first, or QSettings could not write the file into it.
    QDir().mkpath(QFileInfo(filePath()).absolutePath());
    QSettings s(filePath(), QSettings::IniFormat);
    s.setValue(key, value);
    s.sync();
    // The file may hold database passwords, so only its owner may read or write it.
    QFile::setPermissions(filePath(), QFile::ReadOwner | QFile::WriteOwner);
}

QString dbUser() { return value("database/user", "root"); }
QString dbPassword() { return value("database/password"); }

QStringList dbFallbackPasswords()
{
    QStringList out;
    // Empty or blank entries are dropped and the rest trimmed: "a, ,b" gives "a" and "b".
    for (const QString& p : value("database/fallback_passwords").split(',', Qt::SkipEmptyParts)) {
        if (!p.trimmed().isEmpty())
            out << p.trimmed();
    }
    return out;
}

int dbPort()
{
    bool ok = false;
    const int port = value("database/port").toInt(&ok);
    // A port of "0", "-1" or "abc" all give 3306.
    return ok && port > 0 ? port : 3306;
}

QString fallbackFolder()
{
    QString f = value("paths/fallback_folder");
    if (f.isEmpty()) {
#ifdef Q_OS_WIN
        f = "C:\\bkp\\";
#else
        f = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/ventora/bkp/";
#endif
    }
    // The separator is added only when the value ends with neither kind, so "C:\bkp\" stays as it
    // is.
    if (!f.endsWith('/') && !f.endsWith('\\'))
        f += QDir::separator();
    return f;
}

QString cnpjWithoutCommission() { return value("products/cnpj_without_commission"); }

QString calculatorProgram() { return value("tools/calculator"); }
QString supportToolUrl() { return value("tools/support_url"); }
QString supportToolSha256() { return value("tools/support_sha256"); }

}  // namespace AppConfig
