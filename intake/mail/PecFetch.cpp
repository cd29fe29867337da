#include "PecFetch.h"

#include "PecMailbox.h"
#include "PecMessage.h"

namespace vespo {

bool PecFetch::Result::failed() const
{
    if (!error.isEmpty())
        return true;
    for (const MessageOutcome& m : messages)
        if (!m.markedRead)
            return true;
    return false;
}

PecFetch::PecFetch(Database& db, Dialogs& dialogs, const RunSettings& settings, DebugLog log,
                   const FileCommands& commands)
    : m_db(db), m_dialogs(dialogs), m_settings(settings), m_log(std::move(log)), m_commands(commands)
{
}

PecFetch::Result PecFetch::run(bool attach, const std::function<void(int, int)>& progress)
{
    Result result;
    const PecMailbox::Account account = PecMailbox::Account::fromSettings(m_settings);
    if (result.error = account.problem(); !result.error.isEmpty())
        return result;
    m_log.write(QStringLiteral("Scarica da PEC: ") + account.address() + QStringLiteral(" utente ") +
                account.user);
    PecMailbox mailbox(account);
    const auto uids = mailbox.unread(&result.error);
    if (!uids) {
        m_log.write(QStringLiteral("Scarica da PEC non riuscito: ") + result.error);
        return result;
    }
    m_log.write(QStringLiteral("Scarica da PEC: %1 messaggi non letti").arg(uids->size()));
    const int total = int(uids->size());
    MailLoader loader(m_db, m_dialogs, m_settings, m_log, m_commands);
    for (int i = 0; i < total; ++i) {
        if (progress)
            progress(i, total);
        MessageOutcome outcome;
        outcome.uid = uids->at(i);
        outcome.result.name = QStringLiteral("messaggio PEC %1 (%2)").arg(outcome.uid).arg(account.folder);
        const auto bytes = mailbox.fetch(outcome.uid, PecMessage::maxBytes, &outcome.error);
        if (!bytes) {
            m_log.write(outcome.result.name + QStringLiteral(" non scaricato: ") + outcome.error);
            m_dialogs.message(QStringLiteral("Il ") + outcome.result.name +
                                  QStringLiteral(" non è stato scaricato e resta da leggere: ") +
                                  outcome.error,
                              QStringLiteral("Scarica da PEC"), Icon::Warning);
            result.messages << outcome;
            continue;
        }
        outcome.result = loader.loadMessage(outcome.result.name, *bytes, attach);
        if (!outcome.result.failed()) {
            outcome.markedRead = mailbox.markRead(outcome.uid, &outcome.error);
            if (!outcome.markedRead)
                m_dialogs.message(
                    QStringLiteral("Il ") + outcome.result.name +
                        QStringLiteral(" è stato caricato ma non è stato segnato come letto: ") +
                        outcome.error,
                    QStringLiteral("Scarica da PEC"), Icon::Warning);
        }
        m_log.write(outcome.result.name + (outcome.markedRead
                                               ? QStringLiteral(" caricato e segnato come letto")
                                               : QStringLiteral(" lasciato da leggere")));
        result.messages << outcome;
    }
    if (progress)
        progress(total, total);
    return result;
}

} // namespace vespo
