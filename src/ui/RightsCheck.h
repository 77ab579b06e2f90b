#pragma once

#include "db/Rights.h"

#include <QString>

namespace Rights {

// As may(), and when not, tells the user so (through the messages service); use it where the act
// runs: `if (!Rights::check(Rights::ExcluirViagem)) return;`. The database layer only answers;
// telling the user is the screens' part, so this lives with them.
bool check(const QString& right);

}  // namespace Rights
