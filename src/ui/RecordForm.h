#pragma once

#include "ui/ButtonStates.h"

#include <QDialog>
#include <QList>
#include <QPointer>

class Dataset;
class QFrame;
class QHBoxLayout;
class QKeyEvent;
class QLineEdit;
class QPushButton;

// The record form every screen is built on: a button bar (`Panel1`) above the content
// (`Panel2`), no title-bar buttons, centred and of fixed size once shown. It sees every key
// first: F3 starts the calculator, F12 the support tool, then the screen's function keys and its
// own key hook; Enter moves on like Tab. The edit with the focus is painted yellow. It closes only
// through its own rules: the window manager's close request counts as Esc, and Esc does what the
// screen maps it to (nothing when unmapped); closing it closes its datasets and frees it, so it is
// always created with new, shown modally and not used after exec() returns.
class TfrmModelo : public QDialog {
    Q_OBJECT
public:
    explicit TfrmModelo(QWidget* parent = nullptr);
    ~TfrmModelo() override;

    // The screen's keys and how they combine with the form's own.
    FunctionKeys& functionKeys() { return keys_; }
    // Enter stays with this widget instead of moving on (a grid that picks its row on Enter).
    void keepEnter(QWidget* widget);

    void done(int result) override;

protected:
    // The screen's own keys, after the form's and the function keys; true when the key was used.
    virtual bool screenKeyPress(QKeyEvent* event) { return false; }

    QHBoxLayout* barLayout() const { return barLayout_; }
    // The button at the end of the bar that closes the screen; Esc presses it.
    QPushButton* addCloseButton(const QString& caption, const QString& objectName, const QString& toolTip = {},
                                Qt::Alignment align = {});

    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

    QFrame* Panel1;
    QFrame* Panel2;
    Dataset* qryEu;  // scratch query on the shared connection for the screen's ad-hoc statements

private:
    bool previewKey(QKeyEvent* event);
    bool enterMovesOn(QWidget* target) const;

    QHBoxLayout* barLayout_;
    FunctionKeys keys_;
    QList<QPointer<QWidget>> keepEnter_;
    bool placed_ = false;
};

// The base of the small search dialogs: the record form with an upper-case search edit `Edit1`
// and, at the right of the bar, "Sair [ESC]", which Esc presses.
class TfrmModelo1 : public TfrmModelo {
    Q_OBJECT
public:
    explicit TfrmModelo1(QWidget* parent = nullptr);

protected:
    QLineEdit* Edit1;
    QPushButton* btnSair;
};
