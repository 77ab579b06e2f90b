/*
 * Checks a right for the current user and, when it is refused, warns with the refusal or, for an
 * inactive user, the inactive message.
 */
#include "ui/RightsCheck.h"

#include "ui/Messages.h"

namespace Rights {

bool check(const QString& right)
{
    const std::optional<UserRights> user = current();
    if (!user)
        return false;  // the failure was shown
    if (user->allows(right))
        return true;
    Messages::warning(user->active ? refusal(right) : inactiveMessage());
    return false;
}

}  // namespace Rights
