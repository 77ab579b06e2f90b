#include "db/Rights.h"

namespace Rights {

// Until profiles restrict anything, every profile may do everything.
bool may(const QString& right)
{
    Q_UNUSED(right);
    return true;
}

bool check(const QString& right) { return may(right); }

}  // namespace Rights
