#pragma once

#include <QHash>
#include <QString>
#include <functional>

class Dataset;

// A screen's own message for a value another record already holds, given when the database refuses
// the write on the column's unique key (another copy may have saved the same value a moment
// before, after the screen's own check). Keys by name, lower case; any other refusal keeps the
// error box.
void answerDuplicateKeys(Dataset& ds, QHash<QString, std::function<void()>> answers);
