#include "ui/ApplicationDefaults.h"

#include <QApplication>
#include <QEvent>
#include <QLocale>
#include <QPalette>
#include <QProxyStyle>
#include <QToolTip>
#include <QWidget>

namespace {

constexpr int kHintDelayMs = 100;
constexpr int kHintShowMs = 7000;

// The delay before a hint appears is a style hint; the rest of the style stays as it was.
class HintDelayStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_ToolTip_WakeUpDelay)
            return kHintDelayMs;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// Gives every widget that did not choose its own the hint display time, just before its hint shows.
class HintDuration : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ToolTip && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            if (w->toolTipDuration() < 0)
                w->setToolTipDuration(kHintShowMs);
        }
        return false;
    }
};

}  // namespace

void applyApplicationDefaults()
{
    QPalette hints = QToolTip::palette();
    hints.setColor(QPalette::ToolTipBase, Qt::yellow);
    hints.setColor(QPalette::ToolTipText, Qt::black);
    QToolTip::setPalette(hints);

    if (QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay) != kHintDelayMs)
        QApplication::setStyle(new HintDelayStyle(QApplication::style()));

    static HintDuration* duration = nullptr;
    if (!duration) {
        duration = new HintDuration(qApp);
        qApp->installEventFilter(duration);
    }

    // pt_BR writes short dates as dd/MM/yyyy.
    const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    if (QLocale() != brazil)
        QLocale::setDefault(brazil);
}
