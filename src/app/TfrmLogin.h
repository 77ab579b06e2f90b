#pragma once

#include <QDialog>

class Dataset;
class QLineEdit;

// The login window shown once at start-up. Leaving the password edit (Tab, Enter, a click
// elsewhere) makes one attempt; a good one fills the session and closes the window with OK, a bad
// one says so and leaves the window open for another. Esc closes it without OK.
class TfrmLogin : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLogin(QWidget* parent = nullptr);

    QLineEdit* ValorNome = nullptr;   // login name, upper case, 15 characters
    QLineEdit* ValorSenha = nullptr;  // password, lower case, 7 characters, masked

public Q_SLOTS:
    // The login attempt.
    void ValorSenhaExit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void done(int result) override;

private:
    // Says why the attempt failed; the window stays for another.
    void refuse(const QString& text);
    // Found: the user's row whose password matches is current in qryLogin. Failed: the database
    // refused the query and has said why.
    enum class Lookup { Found, NotFound, Failed };
    Lookup findUser(const QString& name, const QString& password);

    Dataset* qryLogin = nullptr;
    bool closing_ = false;
};
