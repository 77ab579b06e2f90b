#pragma once

#include "ui/Messages.h"
#include "ui/Platform.h"

#include <QList>
#include <QStringList>
#include <deque>
#include <memory>

// Replaces the message service for one test: records every box shown, answers questions from a
// queue, and fails the test when a question or an error box comes that the test did not script.
// While a guard lives, the database layer's failures reach it as error boxes, and they are taken
// away again when it goes, so no test sees the error routing of another.
class ScriptedMessages : public Messages::Service {
public:
    struct Shown {
        Messages::Box box;
        Messages::Button answer;
        QString initial;  // the text an input dialog proposed
    };

    // Installs a fresh scripted service for the lifetime of the returned guard.
    class Guard {
    public:
        Guard();
        ~Guard();
        ScriptedMessages& operator*() { return *scripted_; }
        ScriptedMessages* operator->() { return scripted_; }

    private:
        ScriptedMessages* scripted_;
        std::unique_ptr<Messages::Service> previous_;
    };

    // Answers for the next questions (Yes/No/Cancel boxes) and input dialogs, in order.
    void answer(Messages::Button b) { answers_.push_back(b); }
    void answerInput(std::optional<QString> text) { inputs_.push_back(std::move(text)); }
    // The next `count` error boxes are expected; allowErrors() takes any number (a screen meeting a
    // database without its tables).
    void expectErrors(int count = 1) { expectedErrors_ += count; }
    void allowErrors(bool on = true) { anyErrors_ = on; }
    int errorCount() const;

    const QList<Shown>& shown() const { return shown_; }
    QStringList texts() const;
    QString lastText() const { return shown_.isEmpty() ? QString() : shown_.last().box.text; }
    const Messages::Box* last() const { return shown_.isEmpty() ? nullptr : &shown_.last().box; }
    void clear() { shown_.clear(); }
    bool allAnswersUsed() const { return answers_.empty() && inputs_.empty() && expectedErrors_ == 0; }

    Messages::Button show(const Messages::Box& box) override;
    std::optional<QString> input(const Messages::Input& input) override;

private:
    QList<Shown> shown_;
    std::deque<Messages::Button> answers_;
    std::deque<std::optional<QString>> inputs_;
    int expectedErrors_ = 0;
    bool anyErrors_ = false;
};

// Replaces the platform service: records what was asked, answers file dialogs from a queue.
class ScriptedPlatform : public Platform::Service {
public:
    class Guard {
    public:
        Guard();
        ~Guard();
        ScriptedPlatform& operator*() { return *scripted_; }
        ScriptedPlatform* operator->() { return scripted_; }

    private:
        ScriptedPlatform* scripted_;
        std::unique_ptr<Platform::Service> previous_;
    };

    std::deque<QString> fileAnswers;  // next file dialog answers ("" = cancelled)
    QStringList started;              // "program arg1 arg2"
    QStringList downloads;            // "url -> path"
    bool internet = true;
    bool downloadSucceeds = true;
    QByteArray downloadContent = "downloaded";
    bool startSucceeds = true;

    QString openFileName(const QString& caption, const QString& folder, const QString& filter) override;
    QString saveFileName(const QString& caption, const QString& folder, const QString& filter) override;
    bool startProgram(const QString& program, const QStringList& arguments) override;
    bool download(const QString& url, const QString& filePath) override;
    bool hasInternet() override { return internet; }
};
