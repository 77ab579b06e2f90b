#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <optional>

// Every message box, question and input dialog of the program goes through here, so the captions
// and icons stay as the screens give them and tests can script the answers.
namespace Messages {

enum class Icon { None, Information, Warning, Question, Error };
enum class Button { Ok, Yes, No, Cancel };

struct Box {
    QString caption;
    QString text;
    Icon icon = Icon::None;
    QList<Button> buttons{Button::Ok};
    Button defaultButton = Button::Ok;
    QString detail;  // shown on request ("Mostrar detalhes"): a driver's own text, for support
};

struct Input {
    QString caption;
    QString prompt;
    QString initial;
};

class Service {
public:
    virtual ~Service() = default;
    virtual Button show(const Box& box) = 0;
    // The text typed, or nothing when the dialog was cancelled.
    virtual std::optional<QString> input(const Input& input) = 0;
};

// The service in use: the real dialogs unless a test installed its own. install() takes ownership
// and gives back the previous service.
Service& service();
std::unique_ptr<Service> install(std::unique_ptr<Service> s);

// The shapes the screens use.
Button show(const Box& box);
// A plain box with the program's title as its caption and an OK button.
void plain(const QString& text);
void information(const QString& text, const QString& caption = QStringLiteral("Informação"));
void warning(const QString& text, const QString& caption = QStringLiteral("Atenção"));
// Yes/No with the question icon; true on Yes. defaultNo makes "Não" the default button.
bool question(const QString& text, const QString& caption = QStringLiteral("Atenção"), bool defaultNo = false);
// The run-time's error box for a failure the database or the system reported.
void error(const QString& text, const QString& detail = {});
std::optional<QString> input(const QString& caption, const QString& prompt, const QString& initial = {});

// Routes the database layer's failures (Db::reportError) to error().
void installDatabaseErrorBox();

}  // namespace Messages
