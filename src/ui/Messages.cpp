/*
 * Sends every message box and input dialog through a replaceable Service held in a function-local
 * static. The default DialogService builds a QMessageBox or QInputDialog parented to the active
 * window. The free functions only fill a Box or an Input and pass it to service(), so a service
 * set by install() answers all of them. install() hands back the previous service and puts the
 * dialog service back when given null, so current() is never empty when service() dereferences it.
 */
#include "ui/Messages.h"

#include "db/Database.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace Messages {
namespace {

QMessageBox::StandardButton toQt(Button b)
{
    switch (b) {
    case Button::Ok: return QMessageBox::Ok;
    case Button::Yes: return QMessageBox::Yes;
    case Button::No: return QMessageBox::No;
    case Button::Cancel: return QMessageBox::Cancel;
    }
    // Reached only for a value outside the enumerators.
    return QMessageBox::Ok;
}

QMessageBox::Icon toQt(Icon i)
{
    switch (i) {
    case Icon::None: return QMessageBox::NoIcon;
    case Icon::Information: return QMessageBox::Information;
    case Icon::Warning: return QMessageBox::Warning;
    case Icon::Question: return QMessageBox::Question;
    case Icon::Error: return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

class DialogService : public Service {
public:
    Button show(const Box& box) override
    {
        // The box is built without buttons, so only those listed in box.buttons are added.
        QMessageBox m(toQt(box.icon), box.caption, box.text, QMessageBox::NoButton, QApplication::activeWindow());
        for (Button b : box.buttons)
            m.addButton(toQt(b));
        m.setDefaultButton(toQt(box.defaultButton));
        if (!box.detail.isEmpty())
            m.setDetailedText(box.detail);
        // exec() returns the StandardButton value of the button pressed, which is matched back to
        // a Button below.
        const int r = m.exec();
        // A Yes/No box that is closed without a button answers No, and a box with only OK answers
        // Ok.
        for (Button b : box.buttons)
            if (r == toQt(b))
                return b;
        // Closed without a button: the answer that commits to nothing.
        return box.buttons.contains(Button::No) ? Button::No : box.buttons.contains(Button::Cancel) ? Button::Cancel : Button::Ok;
    }

    std::optional<QString> input(const Input& in) override
    {
        bool ok = false;
        const QString text = QInputDialog::getText(QApplication::activeWindow(), in.caption, in.prompt, QLineEdit::Normal,
                                                   in.initial, &ok);
        // getText clears ok when the dialog is cancelled, which is then reported as no value
        // rather than as an empty string.
        if (!ok)
            return std::nullopt;
        return text;
    }
};

std::unique_ptr<Service>& current()
{
    // Built on first use, so the dialog service exists before any install() call.
    static std::unique_ptr<Service> s = std::make_unique<DialogService>();
    return s;
}

}  // namespace

Service& service() { return *current(); }

std::unique_ptr<Service> install(std::unique_ptr<Service> s)
{
    std::unique_ptr<Service> old = std::move(current());
    // A null argument puts the dialog service back.
    current() = s ? std::move(s) : std::make_unique<DialogService>();
    return old;
}

Button show(const Box& box) { return service().show(box); }

void plain(const QString& text)
{
    // "VENTORA" is the caption when the application has no display name.
    const QString title = QApplication::applicationDisplayName().isEmpty() ? QStringLiteral("VENTORA")
                                                                            : QApplication::applicationDisplayName();
    show({title, text, Icon::None, {Button::Ok}, Button::Ok});
}

void information(const QString& text, const QString& caption) { show({caption, text, Icon::Information, {Button::Ok}, Button::Ok}); }

void warning(const QString& text, const QString& caption) { show({caption, text, Icon::Warning, {Button::Ok}, Button::Ok}); }

bool question(const QString& text, const QString& caption, bool defaultNo)
{
    // With defaultNo, Enter picks No, and closing the box also answers No, so the result is false
    // in both cases.
    return show({caption, text, Icon::Question, {Button::Yes, Button::No}, defaultNo ? Button::No : Button::Yes}) == Button::Yes;
}

void error(const QString& text, const QString& detail)
{
    // Captioned as the program's other messages, not with the executable's name.
    show({QStringLiteral("Atenção"), text, Icon::Error, {Button::Ok}, Button::Ok, detail});
}

std::optional<QString> input(const QString& caption, const QString& prompt, const QString& initial)
{
    return service().input({caption, prompt, initial});
}

void installDatabaseErrorBox()
{
    // Every failure the database layer reports opens the error box with its detail.
    Db::setErrorReporter([](const QString& message, const QString& detail) { error(message, detail); });
}

}  // namespace Messages
