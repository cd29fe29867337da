#pragma once

#include <optional>

#include <QByteArray>
#include <QList>
#include <QString>

#include "RunSettings.h"

namespace vespo {

// The certified mailbox over IMAPS with libcurl: TLS always, the server's
// certificate and name always checked (against the system's authorities, or the
// file of [opzioni] PEC_Certificati). Messages are read without marking them read
// (BODY.PEEK); marking is a separate step, taken once a message is stored. The
// password goes to libcurl only: no URL, message or log line holds it.
class PecMailbox
{
  public:
    struct Account
    {
        QString server;
        int port = 993;
        QString user;
        QString password;
        QString folder = QStringLiteral("INBOX");
        QString certificates; // file of the authorities to check the server against; empty: the system's

        static Account fromSettings(const RunSettings& settings);
        // What is missing or wrong in the settings; empty when the account can be used.
        QString problem() const;
        // "imaps://server:port/folder", for messages and the log (no credentials in it).
        QString address() const;
    };

    explicit PecMailbox(Account account);
    ~PecMailbox();
    PecMailbox(const PecMailbox&) = delete;
    PecMailbox& operator=(const PecMailbox&) = delete;

    // The unique identifiers of the unread messages of the folder, oldest first.
    std::optional<QList<qint64>> unread(QString* error);
    // The whole message, left unread; refused when larger than maxBytes.
    std::optional<QByteArray> fetch(qint64 uid, qint64 maxBytes, QString* error);
    bool markRead(qint64 uid, QString* error);

  private:
    // Runs one IMAP command on the folder; body: the untagged responses, raw: every
    // line the server sent (a literal's bytes come that way).
    bool command(const QString& imapCommand, QByteArray* body, QByteArray* raw, qint64 limit, QString* error);

    Account m_account;
    void* m_curl = nullptr; // one connection, kept for the whole fetch
};

} // namespace vespo
