/*
 * Installs a write-error handler that runs the screen's answer for the duplicated unique key,
 * returning whether one answered.
 */
#include "ui/DuplicateKeys.h"

#include "db/Dataset.h"
#include "db/UniqueKeys.h"

void answerDuplicateKeys(Dataset& ds, QHash<QString, std::function<void()>> answers)
{
    ds.setWriteErrorHandler([answers = std::move(answers)](const QSqlError& e) {
        const auto it = answers.constFind(UniqueKeys::duplicateKey(e));
        if (it == answers.constEnd())
            return false;
        (*it)();
        return true;
    });
}
