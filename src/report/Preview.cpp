/*
 * Sends every report to one replaceable Service, a modal preview window unless another is
 * installed. Capture instead keeps clones of what it is shown, and its Guard installs it and puts
 * the previous service back when it goes out of scope.
 */
#include "report/Preview.h"

#include "report/BandedReport.h"
#include "report/PreviewWindow.h"
#include "report/TextDocument.h"

#include <QApplication>

namespace Preview {
namespace {

class WindowService : public Service {
public:
    void show(const Printable& document) override
    {
        PreviewWindow window(document, QApplication::activeWindow());
        window.exec();
    }
};

std::unique_ptr<Service>& current()
{
    // Made on first use, and install never leaves the slot empty.
    static std::unique_ptr<Service> s = std::make_unique<WindowService>();
    return s;
}

}  // namespace

Service& service() { return *current(); }

std::unique_ptr<Service> install(std::unique_ptr<Service> s)
{
    std::unique_ptr<Service> old = std::move(current());
    current() = s ? std::move(s) : std::make_unique<WindowService>();
    return old;
}

void show(const Printable& document) { service().show(document); }

Capture::Guard::Guard()
{
    auto capture = std::make_unique<Capture>();
    // The raw pointer stays valid while the capture is installed, since the service slot owns it.
    capture_ = capture.get();
    previous_ = install(std::move(capture));
}

Capture::Guard::~Guard() { install(std::move(previous_)); }

void Capture::show(const Printable& document) { documents_.push_back(document.clone()); }

const TextDocument* Capture::lastText() const { return dynamic_cast<const TextDocument*>(last()); }
const BandedReport* Capture::lastBanded() const { return dynamic_cast<const BandedReport*>(last()); }

}  // namespace Preview
