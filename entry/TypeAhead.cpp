/*
 * Turns one key press in a municipality list's text box into the new text, selection and flags.
 * Printable keys extend the typed prefix and complete it from the finder. Backspace and Enter have
 * rules of their own, and any other key leaves the text as it is.
 */
#include "TypeAhead.h"

namespace vespo {

TypeAhead::Outcome TypeAhead::press(const Edit& current, int key, const PrefixFinder& find,
                                    const std::function<void()>& openList)
{
    const int s = current.selectionStart;
    const int l = current.selectionLength;
    const int size = int(current.text.size());
    // A selection outside the text: the key goes on untouched.
    if (s < 0 || l < 0 || s + l > size)
        return {current, true, false};

    if (key >= 32) {
        // With a selection, only the text before it is kept, so the completed tail is replaced.
        // For example, "ROMA" with start 2, length 2 and key 'X' gives "ROX".
        const QString typed = (l > 0 ? current.text.left(s) : current.text) + QChar(char16_t(key));
        if (openList)
            openList();
        const std::optional<QString> entry = find ? find(typed) : std::nullopt;
        // The entry's own case is kept, but only the tail beyond the typed text is selected: typed
        // "MIL" and entry "Milano" give start 3, length 3.
        if (entry && entry->startsWith(typed, Qt::CaseInsensitive))
            return {{*entry, int(typed.size()), int(entry->size() - typed.size())}, false, true};
        return {{typed, int(typed.size()), 0}, false, true};
    }
    if (key == backspace) {
        QString text = current.text;
        if (l > 0)
            text = text.left(s);
        else if (!text.isEmpty())
            text.chop(1);
        return {{text, int(text.size()), 0}, false, false};
    }
    if (key == enter)
        return {{current.text, size, 0}, true, false};
    return {{current.text, s, 0}, false, false};
}

} // namespace vespo
