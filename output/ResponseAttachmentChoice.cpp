/*
 * Decides whether a written response is filed as an attachment: the caller's explicit choice wins,
 * otherwise the response policy gives yes, no or a Yes/No question.
 */
#include "ResponseAttachmentChoice.h"

#include "Dialogs.h"
#include "RunSettings.h"

namespace vespo {

bool responseAttachmentWanted(const RunSettings& settings, Dialogs& dialogs, std::optional<bool> given,
                              const QString& question)
{
    if (given)
        return *given;
    switch (settings.policy.mode(AttachmentPolicy::Operation::Response)) {
    case AttachmentPolicy::Mode::Always:
        return true;
    case AttachmentPolicy::Mode::Ask:
        return dialogs.question(question, QStringLiteral("Gestione Automatica Allegati"), Buttons::YesNo,
                                Icon::Question) == Answer::Yes;
    case AttachmentPolicy::Mode::Never:
        break;
    }
    return false;
}

} // namespace vespo
