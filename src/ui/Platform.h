#pragma once

#include <QString>
#include <QStringList>
#include <memory>

// What the screens ask of the operating system: file dialogs, starting programs, downloads and
// the network state. Tests install a scripted replacement.
namespace Platform {

class Service {
public:
    virtual ~Service() = default;
    // An empty string when the user cancelled.
    virtual QString openFileName(const QString& caption, const QString& folder, const QString& filter) = 0;
    virtual QString saveFileName(const QString& caption, const QString& folder, const QString& filter) = 0;
    // Starts a program detached; false when it could not be started.
    virtual bool startProgram(const QString& program, const QStringList& arguments) = 0;
    // Downloads the address into the file; false on any failure.
    virtual bool download(const QString& url, const QString& filePath) = 0;
    virtual bool hasInternet() = 0;
};

Service& service();
std::unique_ptr<Service> install(std::unique_ptr<Service> s);

}  // namespace Platform
