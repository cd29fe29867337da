// GMime's headers first: they use names Qt's headers define as macros.
#include <gmime/gmime.h>

#include "PecMessage.h"

#include <mutex>

#include <QRegularExpression>

#include "RequestDocument.h"

namespace vespo {

namespace {

const char* envelopeName = "daticert.xml";

void initGMime()
{
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

// Unrefs a GObject when it leaves scope.
template <typename T> struct Ref
{
    T* p = nullptr;
    explicit Ref(T* pointer) : p(pointer) {}
    ~Ref()
    {
        if (p)
            g_object_unref(p);
    }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
};

QString text(const char* s)
{
    return s ? QString::fromUtf8(s) : QString();
}

// The first element of that name in the envelope, its text trimmed.
QString envelopeValue(const RequestDocument& doc, const QString& name)
{
    for (int i = 0; i < doc.elementCount(); ++i)
        if (doc.name(i) == name)
            return doc.textContent(i).trimmed();
    return {};
}

} // namespace

// Walks the parts of a message and of the messages inside it.
class PecMessageWalk
{
  public:
    PecMessageWalk(PecMessage& message, QString* error) : m(message), m_error(error) {}

    bool message(GMimeMessage* msg, int depth)
    {
        if (depth > PecMessage::maxDepth)
            return fail(QStringLiteral("messaggio annidato oltre %1 livelli").arg(PecMessage::maxDepth));
        if (depth == 0) {
            m.m_subject = text(g_mime_message_get_subject(msg));
            if (InternetAddressList* from = g_mime_message_get_from(msg);
                from && internet_address_list_length(from) > 0) {
                InternetAddress* address = internet_address_list_get_address(from, 0);
                if (INTERNET_ADDRESS_IS_MAILBOX(address))
                    m_from = text(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address)));
            }
            if (GDateTime* date = g_mime_message_get_date(msg))
                m_date = QDateTime::fromSecsSinceEpoch(g_date_time_to_unix(date), Qt::UTC);
        }
        GMimeObject* body = g_mime_message_get_mime_part(msg);
        return !body || part(body, depth);
    }

    bool part(GMimeObject* object, int depth)
    {
        if (depth > PecMessage::maxDepth)
            return fail(QStringLiteral("messaggio annidato oltre %1 livelli").arg(PecMessage::maxDepth));
        if (GMIME_IS_MESSAGE_PART(object)) {
            GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
            return !inner || message(inner, depth + 1);
        }
        if (GMIME_IS_MULTIPART(object)) {
            GMimeMultipart* multipart = GMIME_MULTIPART(object);
            const int count = g_mime_multipart_get_count(multipart);
            for (int i = 0; i < count; ++i)
                if (!part(g_mime_multipart_get_part(multipart, i), depth + 1))
                    return false;
            return true;
        }
        if (!GMIME_IS_PART(object))
            return true;
        GMimePart* leaf = GMIME_PART(object);
        const QString name = text(g_mime_part_get_filename(leaf)).trimmed();
        GMimeContentType* type = g_mime_object_get_content_type(object);
        // The provider's signature of the envelope, and the message's own text, are no attachments.
        if (type && (g_mime_content_type_is_type(type, "application", "pkcs7-signature") ||
                     g_mime_content_type_is_type(type, "application", "x-pkcs7-signature")))
            return true;
        if (name.isEmpty())
            return true;
        GMimeDataWrapper* content = g_mime_part_get_content(leaf);
        if (!content)
            return true;
        // Decoding never makes Base64 or quoted-printable larger.
        const gint64 encoded = g_mime_stream_length(g_mime_data_wrapper_get_stream(content));
        if (encoded > PecMessage::maxAttachmentBytes * 4 / 3 + 1024 * 1024) {
            m.m_refused << name + QStringLiteral(": supera la dimensione massima di %1 MB")
                                      .arg(PecMessage::maxAttachmentBytes / (1024 * 1024));
            return true;
        }
        Ref<GMimeStream> out(g_mime_stream_mem_new());
        if (g_mime_data_wrapper_write_to_stream(content, out.p) < 0)
            return fail(QStringLiteral("allegato illeggibile: ") + name);
        GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(out.p));
        QByteArray data(reinterpret_cast<const char*>(bytes->data), qsizetype(bytes->len));
        if (data.size() > PecMessage::maxAttachmentBytes) {
            m.m_refused << name + QStringLiteral(": supera la dimensione massima di %1 MB")
                                      .arg(PecMessage::maxAttachmentBytes / (1024 * 1024));
            return true;
        }
        if (!m.m_certified && name.compare(QLatin1String(envelopeName), Qt::CaseInsensitive) == 0)
            return envelope(data);
        if (m.m_attachments.size() >= PecMessage::maxAttachments)
            return fail(QStringLiteral("il messaggio ha più di %1 allegati").arg(PecMessage::maxAttachments));
        m.m_attachments << PecMessage::Attachment{name, data};
        return true;
    }

    bool envelope(const QByteArray& data)
    {
        QString reason;
        const auto doc = RequestDocument::parse(data, &reason);
        if (!doc)
            return fail(QStringLiteral("daticert.xml non leggibile: ") + reason);
        m.m_certified = true;
        static const QRegularExpression kind(QStringLiteral("<postacert[^>]*\\btipo\\s*=\\s*\"([^\"]*)\""));
        m.m_kind = kind.match(QString::fromUtf8(data.left(4096))).captured(1);
        m.m_sender = envelopeValue(*doc, QStringLiteral("mittente"));
        const QDate day =
            QDate::fromString(envelopeValue(*doc, QStringLiteral("giorno")), QStringLiteral("dd/MM/yyyy"));
        const QTime time =
            QTime::fromString(envelopeValue(*doc, QStringLiteral("ora")), QStringLiteral("HH:mm:ss"));
        if (day.isValid())
            m.m_delivered = QDateTime(day, time.isValid() ? time : QTime(0, 0));
        return true;
    }

    void finish()
    {
        if (m.m_certified)
            return;
        m.m_sender = m_from;
        m.m_delivered = m_date.toLocalTime();
    }

  private:
    bool fail(const QString& why)
    {
        *m_error = why;
        return false;
    }

    PecMessage& m;
    QString* m_error;
    QString m_from;
    QDateTime m_date;
};

std::optional<PecMessage> PecMessage::parse(const QByteArray& bytes, QString* error)
{
    QString ignored;
    if (!error)
        error = &ignored;
    if (bytes.size() > maxBytes) {
        *error = QStringLiteral("il messaggio supera la dimensione massima di %1 MB")
                     .arg(maxBytes / (1024 * 1024));
        return std::nullopt;
    }
    initGMime();
    Ref<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(
        reinterpret_cast<const char*>(bytes.constData()), size_t(bytes.size())));
    Ref<GMimeParser> parser(g_mime_parser_new_with_stream(stream.p));
    Ref<GMimeMessage> message(g_mime_parser_construct_message(parser.p, nullptr));
    if (!message.p) {
        *error = QStringLiteral("il file non è un messaggio di posta leggibile");
        return std::nullopt;
    }
    PecMessage result;
    PecMessageWalk walk(result, error);
    if (!walk.message(message.p, 0))
        return std::nullopt;
    walk.finish();
    return result;
}

} // namespace vespo
