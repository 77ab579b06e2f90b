#include "ui/FormUtils.h"

#include "db/Dataset.h"
#include "ui/Platform.h"

#include <QAbstractSpinBox>
#include <QBoxLayout>
#include <QLabel>
#include <QComboBox>
#include <QLineEdit>
#include <QScreen>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTextEdit>
#include <QValidator>
#include <QWidget>

void FormataCamposValor(QWidget* window)
{
    for (Dataset* ds : window->findChildren<Dataset*>())
        ds->setFloatFormat(QStringLiteral(",0.00;-,0.00"));
}

void FechaConsultas(QWidget* window)
{
    for (Dataset* ds : window->findChildren<Dataset*>()) {
        if (ds->isActive())
            ds->close();
    }
}

bool isEditField(const QWidget* w)
{
    if (qobject_cast<const QLineEdit*>(w)) {
        // The line edit inside a spin box or a drop-down is painted through its owner.
        const QWidget* owner = w->parentWidget();
        return !qobject_cast<const QAbstractSpinBox*>(owner) && !qobject_cast<const QComboBox*>(owner);
    }
    if (auto* combo = qobject_cast<const QComboBox*>(w))
        return combo->isEditable();
    return qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QPlainTextEdit*>(w)
        || qobject_cast<const QTextEdit*>(w);
}

void DestacaCampoAtivo(QWidget* window)
{
    QWidget* focused = window->focusWidget();
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!isEditField(w))
            continue;
        const bool active = focused && (w == focused || w->isAncestorOf(focused));
        const QColor color = active ? QColor(Qt::yellow) : QColor(Qt::white);
        QPalette p = w->palette();
        if (p.color(QPalette::Base) == color)
            continue;
        p.setColor(QPalette::Base, color);
        w->setPalette(p);
    }
}

bool TemInternet() { return Platform::service().hasInternet(); }

bool BaixaArquivo(const QString& url, const QString& filePath) { return Platform::service().download(url, filePath); }

bool ExecutaArquivo(const QString& filePath, const QString& parameters)
{
    return Platform::service().startProgram(filePath, QProcess::splitCommand(parameters));
}

namespace {

class UpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

}  // namespace

void setUpperCase(QLineEdit* edit) { edit->setValidator(new UpperCaseValidator(edit)); }

QLineEdit* addSearchEdit(QBoxLayout* layout, const QString& caption, const QString& objectName)
{
    auto* label = new QLabel(caption);
    auto* edit = new QLineEdit;
    edit->setObjectName(objectName);
    setUpperCase(edit);
    label->setBuddy(edit);
    layout->addWidget(label);
    layout->addWidget(edit);
    return edit;
}

void fixSizeAndCentre(QWidget* window)
{
    window->setFixedSize(window->size());
    if (QScreen* s = window->screen())
        window->move(s->availableGeometry().center() - window->rect().center());
}
