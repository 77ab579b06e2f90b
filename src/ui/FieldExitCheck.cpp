#include "ui/FieldExitCheck.h"

#include <QAbstractButton>
#include <QApplication>

namespace {

bool g_running = false;

bool inside(const QWidget* w, const QWidget* field) { return w && (w == field || field->isAncestorOf(w)); }

}  // namespace

FieldExitCheck::FieldExitCheck(QWidget* field)
    : QObject(field)
    , field_(field)
{
    setObjectName(QStringLiteral("FieldExitCheck"));
    connect(qApp, &QApplication::focusChanged, this, &FieldExitCheck::focusMoved);
}

void FieldExitCheck::attach(QWidget* field, Check check)
{
    if (!field || !check)
        return;
    auto* self = field->findChild<FieldExitCheck*>(QStringLiteral("FieldExitCheck"), Qt::FindDirectChildrenOnly);
    if (!self)
        self = new FieldExitCheck(field);
    self->checks_ << std::move(check);
}

bool FieldExitCheck::running() { return g_running; }

void FieldExitCheck::focusMoved(QWidget* from, QWidget* to)
{
    if (g_running || queued_ || !inside(from, field_) || !to || inside(to, field_))
        return;
    if (to->window() != field_->window())
        return;
    left_ = from;
    queued_ = true;
    // Run once the focus change (and the click or key behind it) has been handled, never from
    // inside Qt's own focus bookkeeping.
    QMetaObject::invokeMethod(this, &FieldExitCheck::run, Qt::QueuedConnection);
}

void FieldExitCheck::run()
{
    queued_ = false;
    QWidget* window = field_->window();
    QWidget* now = QApplication::focusWidget();
    // The window went away, the screen disabled the field (a save that ends the editing), or the
    // user came back to the field before the check could run.
    if (g_running || !window->isVisible() || !field_->isEnabled() || !now || now->window() != window || inside(now, field_))
        return;
    g_running = true;
    bool passed = true;
    for (const Check& check : std::as_const(checks_)) {
        if (!check()) {
            passed = false;
            break;
        }
    }
    if (!passed) {
        // A button pressed to leave the field stays unclicked, as the user is sent back.
        if (auto* button = qobject_cast<QAbstractButton*>(now); button && button->isDown())
            button->setDown(false);
        QWidget* target = left_ && field_->isAncestorOf(left_) ? left_.data() : field_;
        target->setFocus(Qt::OtherFocusReason);
    }
    g_running = false;
}
