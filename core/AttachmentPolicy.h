#pragma once

#include <array>
#include <optional>

#include <QString>

#include "Database.h"

namespace vespo {

class SettingsStore;

// How a file is attached to its request, for each operation that produces one:
// always, after asking, or never. Stored as the letters "S", "C" and "M" under
// "CFA"/"OP1".."OP3" of the settings store.
class AttachmentPolicy
{
  public:
    enum class Mode
    {
        Always, // "S"
        Ask,    // "C"
        Never   // "M"
    };
    enum class Operation
    {
        Load,     // OP1: loading new requests
        Response, // OP2: writing responses
        Receipt   // OP3: loading diagnostic receipts
    };
    static constexpr int operationCount = 3;

    // Nothing stored reads as Ask.
    AttachmentPolicy() = default;

    static AttachmentPolicy load(const SettingsStore& store);
    // Writes the three choices; the first error, if any.
    std::optional<DbError> store(SettingsStore& store) const;

    // What the program does: nothing stored asks, a letter other than "S" or "C" never attaches.
    Mode mode(Operation operation) const;
    // The option the configuration screen shows chosen: "C" and "M" as stored,
    // anything else (also nothing stored) the recommended Always.
    Mode shown(Operation operation) const;
    void set(Operation operation, Mode mode);

    // Nothing stored yet for loading: the configuration screen opens at start-up.
    bool firstRun() const { return m_letters[0].isEmpty(); }

  private:
    std::array<QString, operationCount> m_letters;
};

} // namespace vespo
