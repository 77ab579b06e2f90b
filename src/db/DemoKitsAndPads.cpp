#include "db/DemoData.h"
#include "db/DemoSupport.h"

namespace DemoData {

bool fillKitsAndPads(QSqlDatabase& db, int scale, QString* error)
{
    Q_UNUSED(db);
    Q_UNUSED(scale);
    Q_UNUSED(error);
    return true;  // no rows of its own yet
}

}  // namespace DemoData
