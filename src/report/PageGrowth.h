#pragma once

#include <QList>
#include <functional>
#include <memory>

// What a document made a few pages at a time keeps, shared by its copies: the pages made, the maker
// of the next ones, and how the making went.
enum class PageStep { More, Done, Failed };

template <class Page, class Sheet>
struct PageGrowth {
    using Maker = std::function<PageStep(Sheet& sheet)>;

    // A growth that goes on after the pages already made.
    static std::shared_ptr<PageGrowth> after(QList<Page> made, Maker next)
    {
        auto growth = std::make_shared<PageGrowth>();
        growth->pages = std::move(made);
        growth->next = std::move(next);
        return growth;
    }

    QList<Page> pages;
    Maker next;  // empty once the last page is made
    bool failed = false;
    bool busy = false;  // a page is being made (a message box shown meanwhile runs events)

    // Runs the maker once on `sheet`, an empty document of the same set-up, whose pages (handed
    // back by `pagesOf`) then join these; false when nothing more could be made.
    template <class PagesOf>
    bool makeMore(Sheet sheet, PagesOf pagesOf)
    {
        if (!next || busy)
            return false;
        busy = true;
        const PageStep step = next(sheet);
        busy = false;
        if (step == PageStep::Failed) {
            // What was made of the failed step is left out: a page is whole or absent.
            failed = true;
            next = nullptr;
            return false;
        }
        pages += pagesOf(sheet);
        if (step == PageStep::Done)
            next = nullptr;
        return true;
    }
};
