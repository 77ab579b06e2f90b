#pragma once

#include "report/Printable.h"

#include <memory>
#include <vector>

class BandedReport;
class TextDocument;

// Every closed report goes to the preview through here, so a test (or a tool) can take the
// finished document instead of a modal window.
namespace Preview {

class Service {
public:
    virtual ~Service() = default;
    // Shows the document; returns when the user has closed the preview.
    virtual void show(const Printable& document) = 0;
};

Service& service();
// Takes ownership and gives back the previous service; nullptr restores the preview window.
std::unique_ptr<Service> install(std::unique_ptr<Service> s);

void show(const Printable& document);

// Keeps a copy of every document shown, in order, and shows nothing.
class Capture : public Service {
public:
    // Installs a fresh capture for the lifetime of the guard.
    class Guard {
    public:
        Guard();
        ~Guard();
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        Capture& operator*() { return *capture_; }
        Capture* operator->() { return capture_; }

    private:
        Capture* capture_;
        std::unique_ptr<Service> previous_;
    };

    void show(const Printable& document) override;

    int count() const { return int(documents_.size()); }
    const Printable* last() const { return documents_.empty() ? nullptr : documents_.back().get(); }
    // The last document shown when it was a text report (or a banded one); nullptr otherwise.
    const TextDocument* lastText() const;
    const BandedReport* lastBanded() const;
    const std::vector<std::unique_ptr<Printable>>& documents() const { return documents_; }

private:
    std::vector<std::unique_ptr<Printable>> documents_;
};

}  // namespace Preview
