#include "ui/RecordForm.h"

#include "db/Dataset.h"
#include "ui/ApplicationDefaults.h"
#include "ui/FormUtils.h"
#include "ui/PrintValues.h"
#include "ui/SystemTools.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QFrame* sunkenPanel(QWidget* parent, const char* name)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    return panel;
}

bool isEnter(const QKeyEvent* e)
{
    return (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

}  // namespace

TfrmModelo::TfrmModelo(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setAttribute(Qt::WA_DeleteOnClose);

    Panel1 = sunkenPanel(this, "Panel1");
    Panel1->setFixedHeight(41);
    barLayout_ = new QHBoxLayout(Panel1);
    barLayout_->setContentsMargins(4, 3, 4, 3);
    barLayout_->setSpacing(4);
    Panel2 = sunkenPanel(this, "Panel2");

    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);
    frame->addWidget(Panel1);
    frame->addWidget(Panel2, 1);

    qryEu = new Dataset(this);
    qryEu->setObjectName(QStringLiteral("qryEu"));

    applyApplicationDefaults();
    assignSeparators();

    // Key preview: the form sees every key of its controls before they do.
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if ((now && now->window() == this) || (old && old->window() == this))
            DestacaCampoAtivo(this);
    });
}

TfrmModelo::~TfrmModelo()
{
    // Children still die after this; their focus changes and keys are none of the form's business.
    qApp->removeEventFilter(this);
    disconnect(qApp, nullptr, this, nullptr);
}

void TfrmModelo::keepEnter(QWidget* widget) { keepEnter_ << widget; }

bool TfrmModelo::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        // A key goes first to the control with the focus and reaches its parents only when that
        // control ignores it: acting on the first delivery alone acts once.
        QWidget* target = focusWidget() ? focusWidget() : this;
        if (watched == target && target->window() == this && previewKey(static_cast<QKeyEvent*>(event)))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool TfrmModelo::previewKey(QKeyEvent* event)
{
    const int key = event->key();
    bool used = false;
    if (keys_.order() == FunctionKeys::Order::AfterRecordForm) {
        if (key == Qt::Key_F3) {
            startCalculator();
            used = true;
        } else if (key == Qt::Key_F12) {
            runSupportTool();
            used = true;
        }
    }
    if (keys_.press(key) || screenKeyPress(event) || used)
        return true;

    if (!isEnter(event))
        return false;
    QWidget* target = focusWidget();
    if (!target)
        return false;
    if (qobject_cast<QPushButton*>(target) || qobject_cast<QToolButton*>(target)) {
        static_cast<QAbstractButton*>(target)->click();  // Enter on a button presses it
        return true;
    }
    if (!enterMovesOn(target))
        return false;
    focusNextChild();
    return true;
}

bool TfrmModelo::enterMovesOn(QWidget* target) const
{
    for (const QPointer<QWidget>& w : keepEnter_) {
        if (w && (w == target || w->isAncestorOf(target)))
            return false;
    }
    // A memo takes Enter as a new line.
    if (auto* memo = qobject_cast<QPlainTextEdit*>(target))
        return memo->isReadOnly();
    if (auto* memo = qobject_cast<QTextEdit*>(target))
        return memo->isReadOnly();
    return true;
}

void TfrmModelo::keyPressEvent(QKeyEvent* event)
{
    // Esc leaves only through the screen's "Sair" rule, never by the dialog's own reject, and an
    // Enter that a control let through presses no default button.
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void TfrmModelo::closeEvent(QCloseEvent* event)
{
    // There is no close box, but a window manager may still ask (Alt+F4): the request does what
    // Esc does, so a screen closes whenever its "Sair" may be pressed and never while editing.
    if (event->spontaneous()) {
        event->ignore();
        QMetaObject::invokeMethod(
            this,
            [this] {
                QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                previewKey(&esc);
            },
            Qt::QueuedConnection);
        return;
    }
    FechaConsultas(this);
    QDialog::closeEvent(event);
}

void TfrmModelo::done(int result)
{
    FechaConsultas(this);
    QDialog::done(result);
}

void TfrmModelo::showEvent(QShowEvent* event)
{
    if (!placed_) {
        placed_ = true;
        fixSizeAndCentre(this);
    }
    QDialog::showEvent(event);
    DestacaCampoAtivo(this);
}

QPushButton* TfrmModelo::addCloseButton(const QString& caption, const QString& objectName, const QString& toolTip,
                                        Qt::Alignment align)
{
    auto* button = new QPushButton(caption, Panel1);
    button->setObjectName(objectName);
    if (!toolTip.isEmpty())
        button->setToolTip(toolTip);
    button->setAutoDefault(false);
    barLayout()->addWidget(button, 0, align);
    connect(button, &QPushButton::clicked, this, &QWidget::close);
    functionKeys().map(Qt::Key_Escape, button);
    return button;
}

TfrmModelo1::TfrmModelo1(QWidget* parent)
    : TfrmModelo(parent)
{
    setWindowTitle(QStringLiteral("Buscar Kits"));

    Edit1 = new QLineEdit(Panel1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    setUpperCase(Edit1);
    Edit1->setText(QStringLiteral("EDIT1"));

    Edit1->setMinimumWidth(260);
    barLayout()->addWidget(Edit1);
    barLayout()->addStretch(1);
    btnSair = addCloseButton(QStringLiteral("Sair [ESC]"), QStringLiteral("btnSair"), QStringLiteral("SAIR [ESC]"));
    resize(560, 380);
}
