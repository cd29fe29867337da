#pragma once

#include <QString>

namespace vespo {

// The first check that failed on a save of the response workspace: the control
// name of the field to mark (`tsog(6)`), the message, and the sub-tab that holds
// the field (-1 for a tab without sub-tabs).
struct EntryError
{
    QString field;
    QString message;
    int subTab = -1;

    bool operator==(const EntryError&) const = default;
};

} // namespace vespo
