#include "support/ScriptedMessages.h"

#include "db/Database.h"

#include <QFile>
#include <algorithm>
#include <gtest/gtest.h>

ScriptedMessages::Guard::Guard()
{
    auto s = std::make_unique<ScriptedMessages>();
    // The raw pointer is taken before ownership moves into install, since s is empty afterwards.
    scripted_ = s.get();
    previous_ = Messages::install(std::move(s));
    Messages::installDatabaseErrorBox();
}

ScriptedMessages::Guard::~Guard()
{
    // Error routing is cleared before the previous service returns, so no later test reaches this
    // one.
    Db::setErrorReporter({});
    Messages::install(std::move(previous_));
}

int ScriptedMessages::errorCount() const
{
    // Counts every error box shown, expected or allowed ones included.
    return int(std::count_if(shown_.cbegin(), shown_.cend(), [](const Shown& s) { return s.box.icon == Messages::Icon::Error; }));
}

QStringList ScriptedMessages::texts() const
{
    QStringList out;
    for (const Shown& s : shown_)
        out << s.box.text;
    return out;
}

Messages::Button ScriptedMessages::show(const Messages::Box& box)
{
    // A box with one button just gets its default button.
    Messages::Button answer = box.defaultButton;
    const bool isQuestion = box.buttons.size() > 1;
    // With allowErrors on, error boxes neither use up expected ones nor fail; otherwise after
    // expectErrors(2), the third error box fails the test.
    if (box.icon == Messages::Icon::Error && !anyErrors_) {
        if (expectedErrors_ > 0)
            --expectedErrors_;
        else
            ADD_FAILURE() << "unexpected error box: " << qPrintable(box.text);
    }
    if (isQuestion) {
        if (answers_.empty()) {
            ADD_FAILURE() << "unexpected question: " << qPrintable(box.text);
            // An unscripted question is declined: No when offered, otherwise Cancel.
            answer = box.buttons.contains(Messages::Button::No) ? Messages::Button::No : Messages::Button::Cancel;
        } else {
            answer = answers_.front();
            answers_.pop_front();
        }
    }
    // Logged after the answer is chosen, so shown() pairs each box with what it got.
    shown_.append({box, answer});
    return answer;
}

std::optional<QString> ScriptedMessages::input(const Messages::Input& in)
{
    // An input dialog is logged as an Ok/Cancel box without an icon, so errorCount never counts
    // it.
    Messages::Box box{in.caption, in.prompt, Messages::Icon::None, {Messages::Button::Ok, Messages::Button::Cancel}, Messages::Button::Ok};
    if (inputs_.empty()) {
        ADD_FAILURE() << "unexpected input dialog: " << qPrintable(in.prompt);
        // An unscripted input answers nullopt, as a cancelled dialog would.
        shown_.append({box, Messages::Button::Cancel, in.initial});
        return std::nullopt;
    }
    auto answer = inputs_.front();
    inputs_.pop_front();
    // A scripted nullopt is logged as Cancel, any text as Ok.
    shown_.append({box, answer ? Messages::Button::Ok : Messages::Button::Cancel, in.initial});
    return answer;
}

ScriptedPlatform::Guard::Guard()
{
    auto s = std::make_unique<ScriptedPlatform>();
    scripted_ = s.get();
    previous_ = Platform::install(std::move(s));
}

ScriptedPlatform::Guard::~Guard() { Platform::install(std::move(previous_)); }

QString ScriptedPlatform::openFileName(const QString& caption, const QString&, const QString&)
{
    // An unscripted file dialog answers an empty name, the same as cancelling.
    if (fileAnswers.empty()) {
        ADD_FAILURE() << "unexpected file dialog: " << qPrintable(caption);
        return {};
    }
    QString a = fileAnswers.front();
    fileAnswers.pop_front();
    return a;
}

QString ScriptedPlatform::saveFileName(const QString& caption, const QString& folder, const QString& filter)
{
    // Save dialogs take from the same queue as open dialogs, in the order they are asked.
    return openFileName(caption, folder, filter);
}

bool ScriptedPlatform::startProgram(const QString& program, const QStringList& arguments)
{
    started << (QStringList{program} + arguments).join(' ');
    return startSucceeds;
}

bool ScriptedPlatform::download(const QString& url, const QString& filePath)
{
    downloads << url + " -> " + filePath;
    // A failing download writes no file at all.
    if (!downloadSucceeds)
        return false;
    QFile f(filePath);
    // Succeeds only when the file opens and every byte of downloadContent is written.
    return f.open(QIODevice::WriteOnly) && f.write(downloadContent) == downloadContent.size();
}
