/*
 * Gathers helpers that work on a whole window through findChildren, which reaches every descendant
 * and not only direct children: formatting and closing its datasets, and repainting its edit
 * fields as the focus moves. The operating-system calls only forward to Platform::service(), so a
 * service a test installs answers them as well. The rest builds controls: an upper-casing
 * validator, a captioned search edit, and value labels. A value label gets its accessible
 * interface from a factory that the first valueLabel call installs, and the factory picks labels
 * by a dynamic property set before Qt first asks for an interface.
 */
#include "ui/FormUtils.h"

#include "db/Dataset.h"
#include "ui/Platform.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAccessibleWidget>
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
    // Datasets owned by nested widgets are reached as well; a dataset parented outside the window
    // is not.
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
    // A drop-down that cannot be typed into is not an edit field.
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
        // A field also counts as active when the focus is on one of its children, such as an inner
        // editor, so a compound field lights up as one.
        const bool active = focused && (w == focused || w->isAncestorOf(focused));
        const QColor color = active ? QColor(Qt::yellow) : QColor(Qt::white);
        QPalette p = w->palette();
        // Fields already in the right colour are skipped, so setPalette is called only on the
        // fields whose state changed.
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
    // splitCommand splits on spaces and honours double quotes, so `-a "b c"` gives the two
    // arguments -a and b c; an empty string gives no arguments.
    return Platform::service().startProgram(filePath, QProcess::splitCommand(parameters));
}

namespace {

class UpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Rewrites the input in capitals and accepts every string, so text is changed rather than
    // refused; the cursor position is left as it was.
    State validate(QString& input, int&) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

}  // namespace

// The validator is parented to the edit and is deleted with it.
void setUpperCase(QLineEdit* edit) { edit->setValidator(new UpperCaseValidator(edit)); }

QLineEdit* addSearchEdit(QBoxLayout* layout, const QString& caption, const QString& objectName)
{
    // Neither widget has a parent here; the layout reparents both to the widget it manages.
    auto* label = new QLabel(caption);
    auto* edit = new QLineEdit;
    edit->setObjectName(objectName);
    setUpperCase(edit);
    // A mnemonic in the caption (an & before a letter) then moves the focus to the edit.
    label->setBuddy(edit);
    layout->addWidget(label);
    layout->addWidget(edit);
    return edit;
}

void fixSizeAndCentre(QWidget* window)
{
    // The current size becomes both the minimum and the maximum, so the window must already have
    // its final size; a window with no screen is fixed but not moved.
    window->setFixedSize(window->size());
    // For example, an available area centred at (960, 520) and a 560x380 window, whose rect centre
    // is (279, 189), put the top-left corner at (681, 331).
    if (QScreen* s = window->screen())
        window->move(s->availableGeometry().center() - window->rect().center());
}

namespace {

// Name of the dynamic property that tells the factory a label is a value label.
const char* const kValueLabel = "ventoraValueLabel";

// A value label's caption is its name and the figure it shows its value.
class ValueLabelAccessible : public QAccessibleWidget {
public:
    explicit ValueLabelAccessible(QLabel* label)
        : QAccessibleWidget(label, QAccessible::StaticText)
    {
    }
    // The figure is reported as the Value role and the caption, kept as the accessible name, as
    // the Name role; every other role comes from the plain widget interface.
    QString text(QAccessible::Text t) const override
    {
        const auto* label = static_cast<const QLabel*>(widget());
        if (t == QAccessible::Value)
            return label->text();
        if (t == QAccessible::Name)
            return label->accessibleName();
        return QAccessibleWidget::text(t);
    }
};

// Qt consults this factory for each object; returning null leaves the interface to Qt's own
// factories, so only QLabels that carry the property get the value interface.
QAccessibleInterface* valueLabelAccessible(const QString& key, QObject* object)
{
    if (key == QLatin1String("QLabel") && object && object->property(kValueLabel).toBool())
        return new ValueLabelAccessible(static_cast<QLabel*>(object));
    return nullptr;
}

}  // namespace

QLabel* valueLabel(const char* objectName, const QString& caption, const QString& text, QWidget* parent)
{
    // The initialiser of a local static runs once, so the factory is installed on the first call
    // only.
    static const bool installed = [] {
        QAccessible::installFactory(valueLabelAccessible);
        return true;
    }();
    Q_UNUSED(installed);
    // Marked before it is named or placed: its accessible interface is made (and kept) at the
    // first of those events.
    auto* label = new QLabel;
    label->setProperty(kValueLabel, true);
    // An interface made while the label was being built is the plain one: it makes way for ours.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(label);
        made && !dynamic_cast<ValueLabelAccessible*>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    label->setObjectName(QString::fromLatin1(objectName));
    label->setText(text);
    label->setAccessibleName(caption);
    // Without a parent, the caller places and owns the label.
    if (parent)
        label->setParent(parent);
    return label;
}
