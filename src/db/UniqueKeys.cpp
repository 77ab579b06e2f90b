/*
 * Takes the quoted key name after "for key" from a duplicate-entry error (1062), drops any
 * "table." prefix, and returns it in lower case.
 */
#include "db/UniqueKeys.h"

#include <QRegularExpression>

namespace UniqueKeys {

QString duplicateKey(const QSqlError& e)
{
    if (e.nativeErrorCode() != QLatin1String("1062"))
        return {};
    static const QRegularExpression forKey(QStringLiteral("for key '([^']*)'"));
    const QRegularExpressionMatch m = forKey.match(e.databaseText());
    if (!m.hasMatch())
        return {};
    return m.captured(1).section('.', -1).toLower();
}

}  // namespace UniqueKeys
