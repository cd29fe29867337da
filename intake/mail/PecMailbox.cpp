#include "PecMailbox.h"

#include <mutex>

#include <QRegularExpression>
#include <QUrl>

#include <curl/curl.h>

namespace vespo {

namespace {

struct Sink
{
    QByteArray* bytes = nullptr;
    qint64 limit = 0;
    bool overflow = false;
};

size_t collect(char* data, size_t size, size_t count, void* user)
{
    auto* sink = static_cast<Sink*>(user);
    const size_t length = size * count;
    if (!sink->bytes)
        return length;
    if (sink->limit > 0 && sink->bytes->size() + qint64(length) > sink->limit) {
        sink->overflow = true;
        return 0; // libcurl stops the transfer
    }
    sink->bytes->append(data, qsizetype(length));
    return length;
}

CURL* handle(void* p)
{
    return static_cast<CURL*>(p);
}

} // namespace

PecMailbox::Account PecMailbox::Account::fromSettings(const RunSettings& settings)
{
    Account a;
    const Configuration& c = settings.config;
    a.server = c.pecServer;
    bool ok = false;
    const int port = c.pecPort.toInt(&ok);
    a.port = c.pecPort.isEmpty() ? 993 : (ok ? port : 0);
    a.user = c.pecUser;
    a.password = c.pecPassword;
    if (!c.pecFolder.isEmpty())
        a.folder = c.pecFolder;
    a.certificates = c.pecCertificates;
    return a;
}

QString PecMailbox::Account::problem() const
{
    QStringList missing;
    if (server.isEmpty())
        missing << QStringLiteral("PEC_Server");
    if (user.isEmpty())
        missing << QStringLiteral("PEC_Utente");
    if (password.isEmpty())
        missing << QStringLiteral("PEC_Password");
    if (!missing.isEmpty())
        return QStringLiteral("casella PEC non configurata: mancano nella sezione [opzioni] le chiavi ") +
               missing.join(QStringLiteral(", "));
    if (port <= 0 || port > 65535)
        return QStringLiteral("casella PEC non configurata: PEC_Porta non è un numero di porta");
    // The server name goes into a URL: nothing that could change its meaning.
    static const QRegularExpression host(QStringLiteral("^[A-Za-z0-9.\\-]+$|^\\[[0-9A-Fa-f:.]+\\]$"));
    if (!host.match(server).hasMatch())
        return QStringLiteral("casella PEC non configurata: PEC_Server non è un nome di server");
    return {};
}

QString PecMailbox::Account::address() const
{
    return QStringLiteral("imaps://%1:%2/").arg(server).arg(port) +
           QString::fromLatin1(QUrl::toPercentEncoding(folder));
}

PecMailbox::PecMailbox(Account account) : m_account(std::move(account))
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    m_curl = curl_easy_init();
}

PecMailbox::~PecMailbox()
{
    if (m_curl)
        curl_easy_cleanup(handle(m_curl));
}

bool PecMailbox::command(const QString& imapCommand, QByteArray* body, QByteArray* raw, qint64 limit,
                         QString* error)
{
    CURL* curl = handle(m_curl);
    if (!curl) {
        *error = QStringLiteral("libreria di rete non disponibile");
        return false;
    }
    const QByteArray url = m_account.address().toUtf8();
    const QByteArray user = m_account.user.toUtf8();
    const QByteArray password = m_account.password.toUtf8();
    const QByteArray request = imapCommand.toUtf8();
    const QByteArray certificates = m_account.certificates.toLocal8Bit();
    Sink bodySink{body, limit};
    Sink rawSink{raw, limit};
    char message[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "imaps");
    curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!certificates.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, certificates.constData());
    curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.constData());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &bodySink);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &rawSink);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, message);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
    // A server that stops answering ends the fetch instead of holding it for ever.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 120L);
    // Long lines of a message arrive whole (a shorter buffer would cut them).
    curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, 512L * 1024L);
    const CURLcode code = curl_easy_perform(curl);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, nullptr);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, nullptr);
    if (code == CURLE_OK)
        return true;
    if (bodySink.overflow || rawSink.overflow)
        *error =
            QStringLiteral("il messaggio supera la dimensione massima di %1 MB").arg(limit / (1024 * 1024));
    else
        *error = QString::fromUtf8(message[0] ? message : curl_easy_strerror(code)).trimmed() +
                 QStringLiteral(" (") + m_account.address() + QLatin1Char(')');
    return false;
}

std::optional<QList<qint64>> PecMailbox::unread(QString* error)
{
    QByteArray body;
    if (!command(QStringLiteral("UID SEARCH UNSEEN"), &body, nullptr, 16 * 1024 * 1024, error))
        return std::nullopt;
    QList<qint64> uids;
    for (const QByteArray& line : body.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (!trimmed.startsWith("* SEARCH"))
            continue;
        for (const QByteArray& word : trimmed.mid(8).split(' ')) {
            bool ok = false;
            const qint64 uid = word.toLongLong(&ok);
            if (ok && uid > 0)
                uids << uid;
        }
    }
    std::sort(uids.begin(), uids.end());
    return uids;
}

std::optional<QByteArray> PecMailbox::fetch(qint64 uid, qint64 maxBytes, QString* error)
{
    // The size first: a message over the bound is not downloaded at all.
    QByteArray sizeAnswer;
    if (!command(QStringLiteral("UID FETCH %1 RFC822.SIZE").arg(uid), &sizeAnswer, nullptr, 1024 * 1024,
                 error))
        return std::nullopt;
    static const QRegularExpression sizeField(QStringLiteral("RFC822\\.SIZE (\\d+)"));
    const auto size = sizeField.match(QString::fromLatin1(sizeAnswer));
    if (!size.hasMatch()) {
        *error = QStringLiteral("messaggio %1 non trovato nella casella").arg(uid);
        return std::nullopt;
    }
    if (size.captured(1).toLongLong() > maxBytes) {
        *error = QStringLiteral("il messaggio supera la dimensione massima di %1 MB")
                     .arg(maxBytes / (1024 * 1024));
        return std::nullopt;
    }
    // The message arrives as a literal "{n}" followed by its n bytes, among the
    // lines libcurl hands over as they come.
    QByteArray raw;
    if (!command(QStringLiteral("UID FETCH %1 BODY.PEEK[]").arg(uid), nullptr, &raw, maxBytes + 64 * 1024,
                 error))
        return std::nullopt;
    const qsizetype open = raw.indexOf(" BODY[] {");
    const qsizetype close = open < 0 ? -1 : raw.indexOf("}\r\n", open);
    bool ok = false;
    const qint64 length = close < 0 ? -1 : raw.mid(open + 9, close - open - 9).toLongLong(&ok);
    if (!ok || length < 0) {
        *error = QStringLiteral("risposta del server non riconosciuta per il messaggio %1").arg(uid);
        return std::nullopt;
    }
    const qint64 start = close + 3;
    if (start + length > raw.size()) {
        *error = QStringLiteral("messaggio %1 scaricato solo in parte").arg(uid);
        return std::nullopt;
    }
    return raw.mid(start, length);
}

bool PecMailbox::markRead(qint64 uid, QString* error)
{
    QByteArray body;
    return command(QStringLiteral("UID STORE %1 +FLAGS (\\Seen)").arg(uid), &body, nullptr, 1024 * 1024,
                   error);
}

} // namespace vespo
