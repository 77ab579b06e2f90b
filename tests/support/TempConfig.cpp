/*
 * Points the settings-file environment variable at a file in a fresh temporary folder, remembering
 * whether it was set, and restores or unsets it afterwards.
 */
#include "support/TempConfig.h"

#include "db/AppConfig.h"

TempConfig::TempConfig()
    : hadPrevious_(qEnvironmentVariableIsSet("VENTORA_CONFIG"))
    , previous_(qgetenv("VENTORA_CONFIG"))
{
    qputenv("VENTORA_CONFIG", (dir_.path() + "/ventora.ini").toLocal8Bit());
}

TempConfig::~TempConfig()
{
    if (hadPrevious_)
        qputenv("VENTORA_CONFIG", previous_);
    else
        qunsetenv("VENTORA_CONFIG");
}

void TempConfig::set(const QString& key, const QString& value) { AppConfig::setValue(key, value); }
