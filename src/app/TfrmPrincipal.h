#pragma once

#include "app/Commands.h"
#include "db/Rights.h"

#include <QHash>
#include <QMainWindow>
#include <optional>

class Dataset;
class QAction;
class QLabel;
class QTabWidget;

// The program's frame: the command buttons on five tabs, the update label under them, and the
// current branch fixed when the window is shown. Every screen is opened from here, one at a time.
class TfrmPrincipal : public QMainWindow {
    Q_OBJECT
public:
    // The commands default to the program's command list.
    explicit TfrmPrincipal(QList<Command> commands = Commands::all(), QWidget* parent = nullptr);

    QTabWidget* RzPageControl1 = nullptr;
    QLabel* lblAtualizacao = nullptr;

    // The action of a command (its object name is the command's name), or null. The buttons and
    // their pictures exist once the window has been shown.
    QAction* action(const QString& command) const { return actions_.value(command); }

    // Runs the command as its button does.
    void runCommand(const QString& name);

    // The first query of the show handler: the lowest company code becomes the current branch when
    // none is set. With no company at all only the company registry can be used until one exists.
    void establishBranch();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildActions();
    void buildTabs();
    // Enables the commands the user may use now and returns what was read; when the read fails
    // (shown) the buttons stay as they were and each click reads again.
    std::optional<Rights::UserRights> updateActions();
    // The user was made inactive or removed: told so, back to the login; a cancelled login ends
    // the program.
    void endSession();

    QList<Command> commands_;
    QHash<QString, QAction*> actions_;
    Dataset* qryEmpresa = nullptr;
    bool hasCompany_ = true;
};
