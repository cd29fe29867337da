#pragma once

#include <functional>
#include <optional>

#include <QString>

namespace vespo {

// The type-ahead of the municipality lists: each key completes the typed text
// with the first list entry that begins with it and selects the completed tail.
class TypeAhead
{
  public:
    // Character codes of the keys with a rule of their own.
    static constexpr int backspace = 8;
    static constexpr int enter = 13;

    struct Edit
    {
        QString text;
        int selectionStart = 0;
        int selectionLength = 0;

        bool operator==(const Edit&) const = default;
    };

    struct Outcome
    {
        Edit edit;
        bool passOn = false;       // the key goes on to the control (code 0 otherwise)
        bool openDropDown = false; // the list is dropped down before it is searched
    };

    // The first list entry that begins with a text (case ignored), if any.
    using PrefixFinder = std::function<std::optional<QString>(const QString& prefix)>;

    // The key is a character code: 32 and above printable, 8 Backspace, 13 Enter,
    // others control keys. openList runs before the search of a printable key.
    static Outcome press(const Edit& current, int key, const PrefixFinder& find,
                         const std::function<void()>& openList = {});
};

} // namespace vespo
