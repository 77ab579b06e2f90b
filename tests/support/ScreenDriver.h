#pragma once

#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <stdexcept>

// Drives a screen the way a person does: finds its controls by object name, types, presses keys
// and clicks, and reads what the screen shows. A control that is not there throws MissingControl,
// which fails the test (driveModal catches it so a modal screen still closes).
class ScreenDriver {
public:
    struct MissingControl : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    explicit ScreenDriver(QWidget* screen);

    // Shows the screen (not modally) and waits until it is the active window.
    void show();
    // Lets the screen's lists finish reading their keys and counts in the background (what a
    // person sees a moment after the first rows).
    void waitForLists();
    // Until no search of the screen's lists is in flight (reading a grid waits for it).
    void waitForSearches() const;
    QWidget* screen() const { return screen_; }
    // False once the screen was closed and freed.
    bool isOpen() const { return screen_ && screen_->isVisible(); }

    template <class T>
    T* find(const QString& name) const
    {
        T* w = screen_ ? screen_->findChild<T*>(name) : nullptr;
        if (!w)
            throw MissingControl(("no control named " + name).toStdString());
        return w;
    }

    // Focuses the control as Tab would and types the text, accents included (a line edit's text
    // is replaced).
    void type(const QString& name, const QString& text);
    // Presses a key on the control with the focus (the screen itself when none has it).
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Clicks with the mouse; a disabled button ignores it, as it would for a person.
    void click(const QString& buttonName);
    void focus(const QString& name);

    QString label(const QString& name) const;
    // What a grid (any item view) shows.
    int rowCount(const QString& viewName) const;
    QString cell(const QString& viewName, int row, int column) const;

    // The widget with the focus in the screen, or null.
    QWidget* focused() const { return screen_ ? screen_->focusWidget() : nullptr; }

private:
    QPointer<QWidget> screen_;
};

// Runs opener, which opens a modal screen (exec), and once that screen shows runs the steps on
// it; the screen is closed afterwards if the steps left it open. Fails the test when no new modal
// screen shows up. Nests: steps may drive a screen that the screen opens.
// With mustOpen false, an opener that shows no modal screen is no failure; the result says whether
// one was shown.
bool driveModal(const std::function<void()>& opener, const std::function<void(ScreenDriver&)>& steps,
                bool mustOpen = true);

// Closes every window of the given kind (a message box, the login) as soon as it shows, as a person
// dismissing it would, and counts them; no timer and no fixed wait. Lives for one test.
class ShowCloser : public QObject {
public:
    explicit ShowCloser(std::function<bool(QWidget*)> isWanted);
    ~ShowCloser() override;
    int count() const { return count_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<bool(QWidget*)> isWanted_;
    int count_ = 0;
};

// Processes pending events, deferred deletions included.
void settle();
