#pragma once

#include <QPageLayout>
#include <QString>
#include <climits>
#include <memory>

class QPainter;

// What the preview window and the printers draw: a text report or a banded layout.
//
// A long document may be made a few pages at a time, so its first pages show while the rest are
// still to be read: pageCount() then counts the pages made so far and grows as buildMore() makes
// more. Making pages changes nothing the document will hold, only how much of it exists, so it
// is allowed on a const document (copies of it share the pages made). Documents built whole are
// complete from the start.
class Printable {
public:
    virtual ~Printable() = default;

    virtual QString title() const = 0;
    virtual int pageCount() const = 0;
    // The paper the pages are laid out on, with the document's margins.
    virtual QPageLayout pageLayout() const = 0;
    // Draws page `index` (from 0) in points, (0, 0) being the paper's top-left corner.
    virtual void paintPage(QPainter& painter, int index) const = 0;
    // The pages as plain text, each ended by a form feed (the whole document: made to the end
    // first; only the pages made when making one failed).
    virtual QString plainText() const = 0;
    virtual std::unique_ptr<Printable> clone() const = 0;

    // Whether every page exists.
    virtual bool isComplete() const { return true; }
    // Whether making a page failed (the error was shown); such a document stays incomplete.
    virtual bool buildFailed() const { return false; }
    // Makes the next page or few; false when nothing more can be made (complete, or failed).
    virtual bool buildMore() const { return false; }

    // Makes pages until page `index` (from 0) exists or there are no more; true when it exists.
    bool buildTo(int index) const
    {
        while (pageCount() <= index && buildMore()) {
        }
        return pageCount() > index;
    }
    // Makes every page left; false when making one failed.
    bool buildAll() const
    {
        buildTo(INT_MAX - 1);
        return !buildFailed();
    }
};
