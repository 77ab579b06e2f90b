#pragma once

#include "support/TempConfig.h"

#include <QDir>
#include <QFile>

// Settings in a temporary file, with the program's folder and the fallback folder beside it, for
// the files start-up looks for.
class StartupFolders : public TempConfig {
public:
    StartupFolders() { set("paths/fallback_folder", fallbackFolder()); }

    QString programFolder() const { return subfolder("program"); }
    QString fallbackFolder() const { return subfolder("fallback"); }
    QString systemFolder() const { return subfolder("etc"); }

    static void write(const QString& path, const QByteArray& content)
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(content);
    }

private:
    QString subfolder(const QString& name) const
    {
        QDir(folder()).mkpath(name);
        return folder() + '/' + name + '/';
    }
};
