#include "ReceiptDocument.h"

#include <algorithm>

#include <QStringDecoder>

#include "RequestDocument.h"

namespace vespo {

namespace {

const QLatin1String keyword("DIAGNOSTICO");
constexpr int linesLooked = 10;
constexpr int charactersLooked = 5000;

// The elements whose first occurrence the loading reads.
const QStringList& singleElements()
{
    static const QStringList names{QStringLiteral("CF_OPERATORE"),
                                   QStringLiteral("DATA_ELABORAZIONE"),
                                   QStringLiteral("CODICE_DIAGNOSTICO"),
                                   QStringLiteral("IDENTIFICATIVO_RICEVUTA"),
                                   QStringLiteral("INDIRIZZO"),
                                   QStringLiteral("MSG_ID"),
                                   QStringLiteral("OGGETTO"),
                                   QStringLiteral("DESCRIZIONE_ANOMALIA")};
    return names;
}

bool linesHoldKeyword(QStringView text)
{
    qsizetype start = 0;
    for (int line = 0; line < linesLooked && start < text.size(); ++line) {
        qsizetype end = text.indexOf(QLatin1Char('\r'), start);
        if (end < 0)
            end = text.size();
        if (text.mid(start, std::min<qsizetype>(end - start, charactersLooked)).contains(keyword))
            return true;
        start = end + 1;
        if (start < text.size() && text[start] == QLatin1Char('\n'))
            ++start;
    }
    return false;
}

} // namespace

bool ReceiptDocument::looksLikeReceipt(const QByteArray& bytes)
{
    // UTF-16 (with its byte-order mark) is read as text.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(bytes.startsWith('\xFF') ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        return linesHoldKeyword(QString(utf16.decode(bytes)));
    }
    // Only the head of each line is decoded: a carriage return is the same byte in
    // UTF-8 and in the single-byte code pages, and 5000 characters take at most four
    // bytes each.
    QString head;
    qsizetype start = 0;
    for (int line = 0; line < linesLooked && start < bytes.size(); ++line) {
        qsizetype end = bytes.indexOf('\r', start);
        if (end < 0)
            end = bytes.size();
        const QString text =
            QString::fromUtf8(bytes.mid(start, std::min<qsizetype>(end - start, 4 * charactersLooked)));
        if (QStringView(text).left(charactersLooked).contains(keyword))
            return true;
        start = end + 1;
        if (start < bytes.size() && bytes[start] == '\n')
            ++start;
    }
    return false;
}

std::optional<ReceiptDocument> ReceiptDocument::parse(const QByteArray& bytes, QString* error)
{
    const auto doc = RequestDocument::parse(bytes, error);
    if (!doc)
        return std::nullopt;
    ReceiptDocument receipt;
    const QString requestId = QStringLiteral("IDENTIFICATIVO_RICHIESTA");
    // Elements are kept in the order their start tags appear: a pre-order walk.
    for (int i = 0; i < doc->elementCount(); ++i) {
        const QString& name = doc->name(i);
        if (name == requestId)
            receipt.m_requestIds << doc->textContent(i);
        else if (!receipt.m_values.contains(name) && singleElements().contains(name))
            receipt.m_values.insert(name, doc->textContent(i));
    }
    return receipt;
}

} // namespace vespo
