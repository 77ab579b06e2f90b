#include "registry/RegistryFields.h"

#include <QHBoxLayout>
#include <QPushButton>

RecordButtons addRecordButtons(QHBoxLayout* bar, const QStringList& captions)
{
    // kRecordBar's names and stretch with these captions; the texts live until the buttons exist.
    QList<QByteArray> texts;
    for (const QString& caption : captions)
        texts << caption.toUtf8();
    QList<BarButton> table;
    int next = 0;
    for (const BarButton& b : kRecordBar) {
        const char* caption = b.name && next < texts.size() ? texts[next++].constData() : "";
        table << (b.name ? BarButton{b.name, caption} : b);
    }
    return recordButtons(addBarButtons(bar->parentWidget(), bar, table));
}
