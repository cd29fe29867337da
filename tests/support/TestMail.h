/*
 * Builds raw mail messages for the tests as byte arrays, with CRLF line ends. plainMessage makes a
 * multipart/mixed message: a fixed text part, then one base64 attachment for each MailPart.
 * certifiedMessage puts such a message inside a multipart/signed envelope. The envelope's mixed
 * part holds a text part, a base64 daticert.xml built by daticert, and the original message. Its
 * last part is a signature part that holds a plain phrase, not real signature bytes. base64Lines
 * encodes every base64 body in both builders.
 */
#pragma once

#include <QByteArray>
#include <QList>

namespace vespo::test {

// Mail messages built by the tests: a plain message with its attachments, and the
// certified envelope a provider wraps around one (daticert.xml, postacert.eml, the
// provider's signature part).
struct MailPart
{
    // Written into both the Content-Type name parameter and the Content-Disposition filename of
    // the attachment.
    QByteArray name;
    QByteArray data;
    // Content-Type of the attachment when the caller gives none.
    QByteArray type = "application/octet-stream";
};

// Splits the base64 text into lines of at most 76 characters, each ending in CRLF, the last one
// included. For example, 100 bytes encode to 136 characters, which become a 76-character line and
// a 60-character line. Empty input gives an empty result.
inline QByteArray base64Lines(const QByteArray& data)
{
    const QByteArray encoded = data.toBase64();
    QByteArray lines;
    for (qsizetype i = 0; i < encoded.size(); i += 76)
        lines += encoded.mid(i, 76) + "\r\n";
    return lines;
}

inline QByteArray plainMessage(const QByteArray& from, const QByteArray& subject,
                               const QList<MailPart>& parts)
{
    QByteArray m =
        "From: " + from + "\r\nTo: banca@pec.example.it\r\nSubject: " + subject +
        "\r\nDate: Mon, 2 Mar 2026 10:12:00 +0100\r\nMIME-Version: 1.0\r\n"
        "Content-Type: multipart/mixed; boundary=\"interno\"\r\n\r\n"
        "--interno\r\nContent-Type: text/plain; charset=UTF-8\r\n\r\nSi trasmette quanto allegato.\r\n";
    // Every part opens with the shared boundary line. The closing boundary comes only after the
    // loop, so an empty list leaves just the text part.
    for (const MailPart& p : parts)
        m += "--interno\r\nContent-Type: " + p.type + "; name=\"" + p.name +
             "\"\r\nContent-Disposition: attachment; filename=\"" + p.name +
             "\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" + base64Lines(p.data);
    m += "--interno--\r\n";
    return m;
}

// kind becomes the tipo attribute of the root element; sender, day and time fill their elements,
// and every other value is fixed.
inline QByteArray daticert(const QByteArray& sender, const QByteArray& day, const QByteArray& time,
                           const QByteArray& kind = "posta-certificata")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<postacert tipo=\"" + kind +
           "\" errore=\"nessuno\">\n<intestazione><mittente>" + sender +
           "</mittente><destinatari tipo=\"certificato\">banca@pec.example.it</destinatari>"
           "<oggetto>Richiesta</oggetto></intestazione>\n<dati><gestore-emittente>GESTORE DI "
           "PROVA</gestore-emittente>"
           "<data zona=\"+0100\"><giorno>" +
           day + "</giorno><ora>" + time +
           "</ora></data><identificativo>opec.1@pec.example.it</identificativo>"
           "<msgid>&lt;1@example.it&gt;</msgid></dati>\n</postacert>\n";
}

// The provider's envelope around the original message.
inline QByteArray certifiedMessage(const QByteArray& sender, const QByteArray& original,
                                   const QByteArray& day = "02/03/2026", const QByteArray& time = "10:12:01")
{
    // The original goes in as message/rfc822 with no transfer encoding, so its bytes appear
    // unchanged. The sender appears twice: in the From display name and, through daticert, in the
    // mittente element.
    return "From: \"Per conto di: " + sender +
           "\" <posta-certificata@pec.example.it>\r\nTo: banca@pec.example.it\r\n"
           "Subject: POSTA CERTIFICATA: Richiesta\r\nDate: Mon, 2 Mar 2026 10:12:01 +0100\r\n"
           "X-Trasporto: posta-certificata\r\nMIME-Version: 1.0\r\n"
           "Content-Type: multipart/signed; protocol=\"application/x-pkcs7-signature\"; micalg=sha-256; "
           "boundary=\"firma\"\r\n\r\n"
           "--firma\r\nContent-Type: multipart/mixed; boundary=\"busta\"\r\n\r\n"
           "--busta\r\nContent-Type: text/plain; charset=UTF-8\r\n\r\nMessaggio di posta certificata.\r\n"
           "--busta\r\nContent-Type: application/xml; name=\"daticert.xml\"\r\n"
           "Content-Disposition: inline; filename=\"daticert.xml\"\r\nContent-Transfer-Encoding: "
           "base64\r\n\r\n" +
           base64Lines(daticert(sender, day, time)) +
           "--busta\r\nContent-Type: message/rfc822; name=\"postacert.eml\"\r\n"
           "Content-Disposition: inline; filename=\"postacert.eml\"\r\n\r\n" +
           original +
           "\r\n--busta--\r\n"
           "--firma\r\nContent-Type: application/x-pkcs7-signature; name=\"smime.p7s\"\r\n"
           "Content-Disposition: attachment; filename=\"smime.p7s\"\r\nContent-Transfer-Encoding: "
           "base64\r\n\r\n" +
           base64Lines("firma del gestore") + "--firma--\r\n";
}

} // namespace vespo::test
