/*
 * Drives a live Qt screen for tests. ScreenDriver keeps a guarded pointer to the screen, finds its
 * controls by object name through find, and sends keys and clicks with QTest, waiting between
 * steps until the screen's Dataset lists stop searching or counting. driveModal polls for a new
 * modal widget while the opener's exec() runs its own event loop, hands that widget to a fresh
 * ScreenDriver, and closes it if the steps did not. ShowCloser is an application-wide event filter
 * that queues a reject or close for each wanted window as it shows, and settle flushes deferred
 * deletions once screens are freed.
 */
#include "support/ScreenDriver.h"
#include "db/Dataset.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

ScreenDriver::ScreenDriver(QWidget* screen)
    : screen_(screen)
{
}

void ScreenDriver::show()
{
    screen_->show();
    screen_->activateWindow();
    // Waits at most 2000 ms; a screen that never becomes active records a failure, but the test
    // goes on.
    if (!QTest::qWaitForWindowActive(screen_, 2000))
        ADD_FAILURE() << "the screen did not become the active window";
}

void ScreenDriver::waitForLists()
{
    const auto counting = [this] {
        // The screen may be freed while waiting: the guarded pointer then reads null and nothing
        // counts as in flight.
        if (!screen_)
            return false;
        const auto lists = screen_->findChildren<Dataset*>();
        return std::any_of(lists.cbegin(), lists.cend(), [](const Dataset* d) { return d->isCounting() || d->isSearching(); });
    };
    QElapsedTimer waited;
    waited.start();
    // Polls every 5 ms for at most 10000 ms, so a list stuck reading fails the test instead of
    // hanging it.
    while (counting() && waited.elapsed() < 10000)
        QTest::qWait(5);
    if (counting())
        ADD_FAILURE() << "a list was still reading after 10 s";
}

void ScreenDriver::focus(const QString& name)
{
    QWidget* w = find<QWidget>(name);
    w->setFocus(Qt::TabFocusReason);
}

void ScreenDriver::type(const QString& name, const QString& text)
{
    QWidget* w = find<QWidget>(name);
    w->setFocus(Qt::TabFocusReason);
    // Selecting everything first makes the typed characters replace the edit's text rather than
    // add to it.
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        edit->selectAll();
    // Keys go to whatever took the focus, which can be a child of the named control rather than
    // the control itself.
    QWidget* target = focused() ? focused() : w;
    for (const QChar ch : text) {
        if (ch.unicode() < 128) {
            QTest::keyClick(target, ch.toLatin1());
        } else {
            // Accented letters: Qt's key codes of Latin-1 letters are their capitals.
            const Qt::Key code = ch.unicode() <= 0xff ? Qt::Key(ch.toUpper().unicode()) : Qt::Key_unknown;
            // The event carries the character as its text, so the widget still inserts it when the
            // key code is Key_unknown (characters above 0xff).
            QTest::sendKeyEvent(QTest::Click, target, code, QString(ch), Qt::NoModifier);
        }
    }
    // Typing can start a background search, and waiting here lets the next step see its rows.
    waitForSearches();
}

void ScreenDriver::waitForSearches() const
{
    // A search is read in the background: its rows are on screen before the next step, as the
    // user would see them.
    const auto lists = screen_ ? screen_->findChildren<Dataset*>() : QList<Dataset*>();
    QElapsedTimer waited;
    waited.start();
    // Polls every 2 ms with a 10000 ms cap, and records no failure when the cap is reached.
    while (std::any_of(lists.cbegin(), lists.cend(), [](const Dataset* d) { return d->isSearching(); }) && waited.elapsed() < 10000)
        QTest::qWait(2);
}

void ScreenDriver::key(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    // With nothing focused, the key goes to the screen itself.
    QWidget* target = focused() ? focused() : screen_.data();
    QTest::keyClick(target, key, modifiers);
}

void ScreenDriver::click(const QString& buttonName)
{
    QTest::mouseClick(find<QAbstractButton>(buttonName), Qt::LeftButton);
}

QString ScreenDriver::label(const QString& name) const { return find<QLabel>(name)->text(); }

int ScreenDriver::rowCount(const QString& viewName) const
{
    waitForSearches();
    const QAbstractItemModel* model = find<QAbstractItemView>(viewName)->model();
    // A view without a model counts as having 0 rows.
    return model ? model->rowCount() : 0;
}

QString ScreenDriver::cell(const QString& viewName, int row, int column) const
{
    waitForSearches();
    const QAbstractItemModel* model = find<QAbstractItemView>(viewName)->model();
    if (!model)
        return {};
    // data() with no role reads the display role, the text the grid shows.
    return model->data(model->index(row, column)).toString();
}

namespace {

void closeIfOpen(const QPointer<QWidget>& w)
{
    if (!w || !w->isVisible())
        return;
    w->close();
    // close() can be refused by the screen, or can free it when it deletes on close, so the
    // guarded pointer is checked again.
    if (!w || !w->isVisible())
        return;
    // A screen that refuses to close would keep exec() waiting for ever.
    if (auto* dialog = qobject_cast<QDialog*>(w.data()))
        dialog->done(QDialog::Rejected);
    else
        w->hide();
}

}  // namespace

bool driveModal(const std::function<void()>& opener, const std::function<void(ScreenDriver&)>& steps, bool mustOpen)
{
    // A modal already up, such as the screen of an outer driveModal, is remembered so only a newer
    // one is driven; this is what lets calls nest.
    QWidget* const before = QApplication::activeModalWidget();
    bool ran = false;
    // Before 5000 ms pass, the poll waits for the new modal to be the active window too; after
    // that, a visible modal is driven even if it never became active.
    QDeadlineTimer deadline(5000);
    QTimer poll;
    poll.setInterval(5);
    // The timer fires inside the event loop that exec() runs in opener, so the steps run while
    // opener is still blocked.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == before || !modal->isVisible())
            return;
        if (!modal->isActiveWindow() && !deadline.hasExpired())
            return;
        // Stopped before the steps so event loops run by the steps, a nested driveModal included,
        // cannot fire this handler again.
        poll.stop();
        ran = true;
        QPointer<QWidget> screen = modal;
        ScreenDriver driver(modal);
        try {
            steps(driver);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
        // Closing the screen ends its exec(), which lets opener return.
        closeIfOpen(screen);
    });
    poll.start();
    opener();
    // A command whose screen opens after its press returns opens it here.
    if (!ran)
        QCoreApplication::processEvents();
    poll.stop();
    // Without mustOpen, a screen that never showed only shows in the result.
    if (!ran && mustOpen)
        ADD_FAILURE() << "no modal screen was opened";
    return ran;
}

ShowCloser::ShowCloser(std::function<bool(QWidget*)> isWanted)
    : isWanted_(std::move(isWanted))
{
    // Installed on the whole application, so it sees the Show event of every window, including
    // ones created later in the test.
    qApp->installEventFilter(this);
}

ShowCloser::~ShowCloser() { qApp->removeEventFilter(this); }

bool ShowCloser::eventFilter(QObject* watched, QEvent* event)
{
    // Only top-level windows are considered; a child widget's Show events pass by.
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        if (w->isWindow() && isWanted_(w)) {
            // Counted at every Show, so a window shown twice counts twice.
            ++count_;
            // Once its own event loop runs, as a click would come.
            QMetaObject::invokeMethod(
                w,
                [w] {
                    // A dialog is rejected, so its exec() returns Rejected, as Cancel would.
                    if (auto* dialog = qobject_cast<QDialog*>(w))
                        dialog->reject();
                    else
                        w->close();
                },
                Qt::QueuedConnection);
        }
    }
    // The event is always passed on unchanged; the filter only watches.
    return QObject::eventFilter(watched, event);
}

void settle()
{
    // processEvents alone does not run deleteLater's deferred deletions at the current loop level;
    // sending them explicitly frees those objects first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}
