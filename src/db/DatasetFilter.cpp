// A dataset's local filter: a predicate over the rows already read, the "like" and "equals"
// filters the screens' search boxes make, and the case-folded search they run at each keystroke.
// May call the LIKE pattern helper (SqlHelpers) and the window's column reading (ListWindow).

#include "db/Dataset.h"
#include "db/ListWindow.h"

#include "db/SqlHelpers.h"

#include <QRegularExpression>

#include <algorithm>

void Dataset::setFilter(RowPredicate predicate)
{
    if (isEditing() && !post())
        return;
    filter_ = std::move(predicate);
    const int likeColumn = std::exchange(win_->likeColumn, -1);
    if (!isActive())
        return;
    // A "like" filter made for this list while its keys are still coming needs them and its
    // column at once: both are read in one statement in place of the reading in flight.
    if (filter_ && likeColumn >= 0 && win_->counting()) {
        Window::supersede(*this);
        if (Window::keysWithColumns(*this, {likeColumn}))
            Q_EMIT countingChanged(false);
        else
            Window::startCount(*this);
    }
    Window::settle(*this);
    rebuildView();
    win_->ahead.clear();
    current_ = -2;
    Q_EMIT dataChanged();
    setCurrent(0);
}

namespace {

bool isSurrogate(char16_t c) { return c >= 0xD800 && c < 0xE000; }

// One UTF-16 unit case folded, as a comparison without regard to case folds it.
char16_t folded(char16_t c)
{
    if (c < 128)
        return c >= 'A' && c <= 'Z' ? char16_t(c + 32) : c;
    return char16_t(QChar::toCaseFolded(char32_t(c)));
}

// A typed text searched for in every row of a list at each keystroke: the same answer as
// QString::contains without regard to case, in one pass over the row without looking each letter
// up in the character tables (a filter over 100,000 rows spent most of its time there).
class FoldedSearch {
public:
    explicit FoldedSearch(const QString& text)
        : text_(text)
    {
        fast_ = std::none_of(text.cbegin(), text.cend(), [](QChar c) { return isSurrogate(c.unicode()); });
        folded_.reserve(text.size());
        for (QChar c : text)
            folded_ += QChar(folded(c.unicode()));
    }

    bool in(const QString& row) const
    {
        const qsizetype n = folded_.size(), h = row.size();
        if (n == 0)
            return true;
        if (!fast_)
            return row.contains(text_, Qt::CaseInsensitive);
        const char16_t* s = reinterpret_cast<const char16_t*>(row.utf16());
        const char16_t* k = reinterpret_cast<const char16_t*>(folded_.utf16());
        const char16_t first = k[0];
        for (qsizetype i = 0; i < h; ++i) {
            const char16_t c = s[i];
            // Letters outside the basic plane are folded as pairs: left to the string's own search.
            if (c >= 0xD800 && isSurrogate(c))
                return row.contains(text_, Qt::CaseInsensitive);
            if (i + n > h || folded(c) != first)
                continue;
            qsizetype j = 1;
            while (j < n && !isSurrogate(s[i + j]) && folded(s[i + j]) == k[j])
                ++j;
            if (j == n)
                return true;
        }
        return false;
    }

private:
    QString text_, folded_;
    bool fast_ = true;
};

}  // namespace

Dataset::RowPredicate Dataset::likeFilter(const Dataset& ds, const QString& field, const QString& text)
{
    const int idx = ds.fieldIndex(field);
    ds.win_->likeColumn = idx;
    // A search box's text means here what it means to the server's LIKE (see sqlLike).
    if (!text.contains('%') && !text.contains('_')) {  // the usual case, at every keystroke
        const FoldedSearch search(text);
        return [idx, search](const Dataset& d, int base) { return search.in(d.baseText(base, idx)); };
    }
    const QRegularExpression rx = likeExpression(text);
    return [idx, rx](const Dataset& d, int base) { return rx.match(d.baseText(base, idx)).hasMatch(); };
}

Dataset::RowPredicate Dataset::equalsFilter(const Dataset& ds, const QString& field, const QVariant& value)
{
    const int idx = ds.fieldIndex(field);
    const QString wanted = value.toString();
    const double number = value.toDouble();
    const bool numeric = ds.isNumericField(idx);
    // Through the column's texts, read once for every row. A null number may read as "0": a
    // zero's own value tells whether it is one.
    return [idx, wanted, number, numeric](const Dataset& d, int base) {
        const QString v = d.baseText(base, idx);
        if (!numeric)
            return v == wanted;
        if (v.isEmpty() || v.toDouble() != number)
            return false;
        return number != 0 || !d.baseValue(base, idx).isNull();
    };
}

