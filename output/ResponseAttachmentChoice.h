#pragma once

#include <optional>

#include <QString>

namespace vespo {

class Dialogs;
struct RunSettings;

// Whether written responses are filed among their requests' attachments: as the
// caller says when it says, else by the policy for responses ("S" yes, "M" no,
// "C" the question, with its own text for one file or for several).
bool responseAttachmentWanted(const RunSettings& settings, Dialogs& dialogs, std::optional<bool> given,
                              const QString& question);

} // namespace vespo
