#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// Points the program's settings file at a fresh, empty file in a temporary folder for the
// lifetime of the object, and back again afterwards.
class TempConfig {
public:
    TempConfig();
    ~TempConfig();
    TempConfig(const TempConfig&) = delete;
    TempConfig& operator=(const TempConfig&) = delete;

    void set(const QString& key, const QString& value);
    // The temporary folder, for files a test wants beside the settings.
    QString folder() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    bool hadPrevious_;
    QByteArray previous_;
};
