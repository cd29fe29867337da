#pragma once

#include <optional>

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace vespo {

// A mail message as saved by a mail program or fetched from the mailbox, read with
// GMime. A certified message (PEC) carries the provider's envelope: the data of the
// delivery ("daticert.xml") and the original message ("postacert.eml") with its
// attachments; a plain message carries its attachments itself. The attachments of
// every message inside are collected, flat, in their order; the envelope's own
// parts (daticert.xml, the provider's signature) are not among them.
//
// A message comes from outside: its size, the number and size of its attachments
// and the depth of messages inside messages are bounded; daticert.xml is read with
// the request files' bounded, entity-free reader.
class PecMessage
{
  public:
    static constexpr qint64 maxBytes = 100 * 1024 * 1024;
    static constexpr qint64 maxAttachmentBytes = 32 * 1024 * 1024;
    static constexpr int maxAttachments = 50;
    static constexpr int maxDepth = 16; // parts and messages inside one another

    struct Attachment
    {
        QString name; // as the message names it; no path is ever built from it unchecked
        QByteArray data;
    };

    static std::optional<PecMessage> parse(const QByteArray& bytes, QString* error);

    // Whether the provider's envelope (daticert.xml) was found.
    bool certified() const { return m_certified; }
    // The certified sender (the envelope's "mittente"), or the From address of a plain message.
    const QString& sender() const { return m_sender; }
    // The time of the envelope (its "giorno" and "ora"), or the Date of a plain message.
    const QDateTime& delivered() const { return m_delivered; }
    // The kind the envelope states ("posta-certificata", "avvenuta-consegna", ...).
    const QString& envelopeKind() const { return m_kind; }
    const QString& subject() const { return m_subject; }
    const QList<Attachment>& attachments() const { return m_attachments; }
    // Attachments left out for their size, each "name: reason".
    const QStringList& refused() const { return m_refused; }

  private:
    friend class PecMessageWalk;

    bool m_certified = false;
    QString m_sender;
    QDateTime m_delivered;
    QString m_kind;
    QString m_subject;
    QList<Attachment> m_attachments;
    QStringList m_refused;
};

} // namespace vespo
