#pragma once

#include <QString>
#include <QStringList>

// The program's own settings file (INI): what the database does not hold and the installer decides
// per machine, passwords included. Read on every call, so a test can point it elsewhere.
namespace AppConfig {

// $VENTORA_CONFIG, else ~/.config/ventora/ventora.ini.
QString filePath();

// The shipped defaults: ventora.defaults.ini beside the program when there is one, else the copy
// built into the program.
QString defaultsPath();

// The user's value of the key, else the shipped default, else fallback.
QString value(const QString& key, const QString& fallback = {});
void setValue(const QString& key, const QString& value);

QString dbUser();                  // database/user, "root" when unset
QString dbPassword();              // database/password, the first one tried
QStringList dbFallbackPasswords(); // database/fallback_passwords, tried in turn
int dbPort();                      // database/port, 3306 when unset

// Folder searched for sys.txt and banco.txt after the program's own folder; ends with a separator.
QString fallbackFolder();

// CNPJ of the company whose product registry hides the commission and the suggested price
// (products/cnpj_without_commission); empty: they are always shown.
QString cnpjWithoutCommission();

QString calculatorProgram();
QString supportToolUrl();
QString supportToolSha256();

}  // namespace AppConfig
