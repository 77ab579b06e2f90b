#pragma once

#include <QPageLayout>
#include <QString>
#include <memory>

class QPainter;

// What the preview window and the printers draw: a text report or a banded layout.
class Printable {
public:
    virtual ~Printable() = default;

    virtual QString title() const = 0;
    virtual int pageCount() const = 0;
    // The paper the pages are laid out on, with the document's margins.
    virtual QPageLayout pageLayout() const = 0;
    // Draws page `index` (from 0) in points, (0, 0) being the paper's top-left corner.
    virtual void paintPage(QPainter& painter, int index) const = 0;
    // The pages as plain text, each ended by a form feed.
    virtual QString plainText() const = 0;
    virtual std::unique_ptr<Printable> clone() const = 0;
};
