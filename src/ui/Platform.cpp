/*
 * Supplies the real operating-system service behind Platform::service(): file dialogs parented to
 * the active window, detached program starts, a blocking download and a network check based on
 * interface flags. The service lives in a function-local static that install() swaps. install()
 * hands back the previous service and falls back to SystemService when given null, so service()
 * always has an object.
 */
#include "ui/Platform.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QNetworkAccessManager>
#include <QNetworkInterface>
#include <QNetworkReply>
#include <QProcess>
#include <QTimer>

namespace Platform {
namespace {

class SystemService : public Service {
public:
    QString openFileName(const QString& caption, const QString& folder, const QString& filter) override
    {
        return QFileDialog::getOpenFileName(QApplication::activeWindow(), caption, folder, filter);
    }

    QString saveFileName(const QString& caption, const QString& folder, const QString& filter) override
    {
        return QFileDialog::getSaveFileName(QApplication::activeWindow(), caption, folder, filter);
    }

    bool startProgram(const QString& program, const QStringList& arguments) override
    {
        return QProcess::startDetached(program, arguments);
    }

    bool download(const QString& url, const QString& filePath) override
    {
        // The manager lives on the stack, and its replies die with it when the function returns.
        QNetworkAccessManager manager;
        QNetworkRequest request{QUrl(url)};
        // Redirects are followed, except one that goes from HTTPS to HTTP.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        QNetworkReply* reply = manager.get(request);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // The loop ends on whichever comes first, the reply finishing or 120 seconds passing;
        // after a timeout isFinished() is false, so ok is false.
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        loop.exec();
        const bool ok = reply->isFinished() && reply->error() == QNetworkReply::NoError;
        // The body is read before abort(), which stops a reply still running after a timeout.
        const QByteArray body = ok ? reply->readAll() : QByteArray();
        reply->abort();
        reply->deleteLater();
        if (!ok)
            return false;
        QFile f(filePath);
        // The whole body is held in memory and written in one call, and WriteOnly truncates an
        // existing file; success needs every byte written.
        return f.open(QIODevice::WriteOnly) && f.write(body) == body.size();
    }

    bool hasInternet() override
    {
        // An interface that is up, running and not the loopback is as far as the system reports.
        for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
            const auto f = i.flags();
            // An interface that is up and running counts even when it has no route outward, so
            // this shows only that some non-loopback link is connected.
            if (f.testFlag(QNetworkInterface::IsUp) && f.testFlag(QNetworkInterface::IsRunning)
                && !f.testFlag(QNetworkInterface::IsLoopBack))
                return true;
        }
        return false;
    }
};

std::unique_ptr<Service>& current()
{
    static std::unique_ptr<Service> s = std::make_unique<SystemService>();
    return s;
}

}  // namespace

Service& service() { return *current(); }

std::unique_ptr<Service> install(std::unique_ptr<Service> s)
{
    std::unique_ptr<Service> old = std::move(current());
    current() = s ? std::move(s) : std::make_unique<SystemService>();
    return old;
}

}  // namespace Platform
