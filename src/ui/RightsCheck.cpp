#include "ui/RightsCheck.h"

#include "ui/Messages.h"

namespace Rights {

bool check(const QString& right)
{
    const std::optional<ProfileRights> rights = current();
    if (!rights)
        return false;  // the failure was shown
    if (rights->allows(right))
        return true;
    Messages::warning(refusal(right));
    return false;
}

}  // namespace Rights
