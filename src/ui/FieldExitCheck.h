#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

// What a screen does when the user leaves a field: validate it, look something up, recompute a
// value. The check runs when the focus moves from the field (or anything inside it) to another
// control of the same window; it shows its own messages through Messages and returns false to
// keep the user in the field, which then gets the focus back.
//
// Not checked: the focus leaving for another window (a message box, a popup, another program),
// because the window closes, or because the screen disabled the field. While a check runs, and while the focus is being put back, no other
// check starts, so the focus changes of a message box never fire a check again.
//
// A field may carry several checks; they run in the order attached and stop at the first refusal.
class FieldExitCheck : public QObject {
    Q_OBJECT
public:
    using Check = std::function<bool()>;

    static void attach(QWidget* field, Check check);

    // Whether a check (or the focus going back after one) is under way anywhere.
    static bool running();

private:
    explicit FieldExitCheck(QWidget* field);
    void focusMoved(QWidget* from, QWidget* to);
    void run();

    QWidget* field_;
    QList<Check> checks_;
    QPointer<QWidget> left_;  // the control inside the field that had the focus
    bool queued_ = false;
};
