#include "app/TfrmLogin.h"

#include "db/Audit.h"
#include "db/Database.h"
#include "db/Dataset.h"
#include "db/PasswordHash.h"
#include "db/Rights.h"
#include "db/Session.h"
#include "db/SqlHelpers.h"
#include "ui/Messages.h"

#include <QFocusEvent>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QValidator>
#include <QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("Erro de login");

// Turns whatever is typed into one case as it is typed.
class CaseValidator : public QValidator {
public:
    CaseValidator(bool upper, QObject* parent) : QValidator(parent), upper_(upper) {}
    State validate(QString& input, int&) const override
    {
        input = upper_ ? input.toUpper() : input.toLower();
        return Acceptable;
    }

private:
    bool upper_;
};

void setBackground(QLineEdit* edit, const QColor& color)
{
    QPalette p = edit->palette();
    p.setColor(QPalette::Base, color);
    edit->setPalette(p);
}

QLineEdit* makeEdit(QWidget* parent, const char* name, bool upper, int maxLength, const QString& hint)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setValidator(new CaseValidator(upper, e));
    e->setMaxLength(maxLength);
    e->setToolTip(hint);
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setBold(true);
    f.setPointSize(14);
    e->setFont(f);
    e->setAutoFillBackground(true);
    setBackground(e, Qt::white);
    return e;
}

QLabel* makeLabel(const QString& text, QWidget* parent, int pointSize, bool bold)
{
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setPointSize(pointSize);
    f.setBold(bold);
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, Qt::white);
    l->setPalette(p);
    return l;
}

}  // namespace

TfrmLogin::TfrmLogin(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName("frmLogin");
    setWindowTitle("Login");
    setFixedSize(460, 300);

    qryLogin = new Dataset(this);
    qryLogin->setObjectName("qryLogin");

    ValorNome = makeEdit(this, "ValorNome", true, 15, "Digite seu nome de login");
    ValorSenha = makeEdit(this, "ValorSenha", false, 7, QStringLiteral("Digete a sua senha (máximo de 7 dígitos"));
    ValorSenha->setEchoMode(QLineEdit::Password);

    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const auto addRow = [&](const QString& caption, QLineEdit* edit) {
        QLabel* label = makeLabel(caption, this, 11, true);
        label->setBuddy(edit);  // the edit is announced by its caption
        edit->setAccessibleName(caption);
        form->addRow(label, edit);
    };
    addRow(QStringLiteral("USUÁRIO:"), ValorNome);
    addRow(QStringLiteral("SENHA:"), ValorSenha);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(36, 24, 36, 36);
    layout->addWidget(makeLabel("Login do Sistema", this, 12, false));
    layout->addWidget(makeLabel("VENTORA", this, 28, true));
    layout->addStretch();
    layout->addLayout(form);

    setTabOrder(ValorNome, ValorSenha);
    ValorNome->installEventFilter(this);
    ValorSenha->installEventFilter(this);
}

bool TfrmLogin::eventFilter(QObject* watched, QEvent* event)
{
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (edit && event->type() == QEvent::FocusIn) {
        setBackground(edit, Qt::yellow);
    } else if (edit && event->type() == QEvent::FocusOut) {
        // Switching to another program, a popup or the window closing is not leaving the edit.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        const bool left = !closing_ && isVisible() && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
        if (edit == ValorNome && left)
            setBackground(edit, Qt::white);
        else if (edit == ValorSenha && left)
            ValorSenhaExit();
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmLogin::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();  // Enter moves on like Tab
        return;
    }
    QDialog::keyPressEvent(event);  // Esc: closed without OK
}

void TfrmLogin::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // Each time the window becomes active the name edit gets the focus; that move is not the user
    // leaving the password edit.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        ValorNome->setFocus(Qt::ActiveWindowFocusReason);
}

void TfrmLogin::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
}

void TfrmLogin::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QLinearGradient g(0, 0, width(), height());
    g.setColorAt(0, QColor(0x12, 0x2b, 0x5c));
    g.setColorAt(1, QColor(0x2f, 0x6d, 0xb5));
    p.fillRect(rect(), g);
    p.setPen(QColor(255, 255, 255, 60));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TfrmLogin::done(int result)
{
    closing_ = true;
    QDialog::done(result);
    closing_ = false;
}

void TfrmLogin::ValorSenhaExit()
{
    setBackground(ValorSenha, Qt::white);
    const QString name = ValorNome->text();
    const QString password = ValorSenha->text();
    if (name.isEmpty() || password.isEmpty()) {
        refuse("Preencha todos os campos para fazer login");
        return;
    }
    const Lookup found = findUser(name, password);
    if (found == Lookup::Failed) {
        activateWindow();
        return;
    }
    if (found == Lookup::NotFound) {
        refuse("Credenciais erradas, tente novamente ou solicite uma senha ao administrador do sistema");
        return;
    }
    // An inactive user ("N") is refused even with the right password; the administrator is never
    // inactive, so a row changed outside the program cannot lock everyone out.
    if (qryLogin->value("codusur").toString() != QLatin1String("1")
        && qryLogin->value("status").toString().trimmed().compare("N", Qt::CaseInsensitive) == 0) {
        refuse(Rights::inactiveMessage());
        return;
    }
    Session::CodUsuarioLogado = qryLogin->value("codusur").toString();
    Session::LoginUsuarioLogado = qryLogin->value("login").toString();
    Session::PerfilUsuarioLogado = qryLogin->value("perfil").toString();
    // The audit records this user for what the connection changes from now on.
    QSqlDatabase db = Db::connection();
    QString error;
    if (!Audit::identify(db, &error))
        qWarning("login: could not name the user to the audit: %s", qPrintable(error));
    hide();
    if (parentWidget()) {
        parentWidget()->setEnabled(true);
        parentWidget()->raise();
    }
    accept();
}

void TfrmLogin::refuse(const QString& text)
{
    Messages::show({kCaption, text});
    // Back to the name for another try, also where no window manager hands the focus back.
    activateWindow();
}

TfrmLogin::Lookup TfrmLogin::findUser(const QString& name, const QString& password)
{
    // The name selects the rows (the database compares without case); the password is checked
    // here against the stored hash, which is of the upper-cased password, so case does not count.
    qryLogin->setSql(QStringList{"select * from cadusuario where login=" + sqlText(name), " order by codusur"});
    if (!qryLogin->open())
        return Lookup::Failed;
    for (int row = 0; row < qryLogin->recordCount(); ++row) {
        qryLogin->moveTo(row);
        const QString stored = qryLogin->value("senha").toString();
        if (PasswordHash::isHash(stored)) {
            if (PasswordHash::verify(password, stored))
                return Lookup::Found;
        } else if (!stored.isEmpty() && stored.compare(password, Qt::CaseInsensitive) == 0) {
            // A password kept in clear by an older database: keep it as a hash from now on.
            QString error;
            if (!Db::exec("update cadusuario set senha=" + sqlText(PasswordHash::make(password))
                          + " where codusur=" + QString::number(qryLogin->value("codusur").toLongLong()), &error))
                qWarning("login: could not store the password as a hash: %s", qPrintable(error));
            return Lookup::Found;
        }
    }
    return Lookup::NotFound;
}
