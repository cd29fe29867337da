/*
 * Parses a request file into a flat list of elements in document order, linked by index to their
 * parent, first child and next sibling, with each distinct tag name stored once. parse reads the
 * bytes in one pass with QXmlStreamReader. It keeps a stack of open elements and, beside it, the
 * last child seen under each. It refuses entities and documents over the size, depth or element
 * bounds. textContent walks the finished links to gather an element's text with its descendants',
 * and parseFile checks a file's size before handing its bytes to parse.
 */
#include "RequestDocument.h"

#include <QFile>
#include <QHash>
#include <QXmlStreamReader>

#include <unordered_map>

namespace vespo {

namespace {

// The element names seen in a document, looked up by the reader's own view of a
// name: no text is copied for a name seen before. Documents hold a few dozen names,
// so a plain FNV hash serves.
struct ViewHash
{
    // Each UTF-16 code unit is XORed into the hash, which is then multiplied, starting from the
    // FNV offset basis and using the FNV prime; equal views always hash equal, which is all the
    // map needs.
    size_t operator()(QStringView text) const noexcept
    {
        size_t h = 14695981039346656037ull;
        for (const QChar c : text)
            h = (h ^ c.unicode()) * 1099511628211ull;
        return h;
    }
};

// An empty view counts as blank; whitespace is whatever QChar::isSpace accepts.
bool isBlank(QStringView text)
{
    for (const QChar c : text)
        if (!c.isSpace())
            return false;
    return true;
}

// The XML reader reports in English: its error kinds, and the commonest of its
// reasons, are given to the user in Italian.
QString italianReason(const QXmlStreamReader& xml)
{
    static const QList<std::pair<QLatin1String, const char*>> reasons{
        {QLatin1String("Opening and ending tag mismatch."),
         "il tag di chiusura non corrisponde a quello di apertura"},
        {QLatin1String("Extra content at end of document."), "contenuto in più dopo la fine del documento"},
        {QLatin1String("Invalid XML character."), "carattere XML non valido"},
        {QLatin1String("Invalid XML name."), "nome XML non valido"},
        {QLatin1String("Start tag expected."), "atteso un tag di apertura"},
        {QLatin1String("Unsupported XML version."), "versione XML non supportata"},
        {QLatin1String("Invalid document."), "documento non valido"},
    };
    switch (xml.error()) {
    case QXmlStreamReader::NoError:
        return QString();
    case QXmlStreamReader::PrematureEndOfDocumentError:
        return QStringLiteral("fine del documento inattesa");
    case QXmlStreamReader::UnexpectedElementError:
        return QStringLiteral("elemento inatteso");
    case QXmlStreamReader::CustomError:
        // A custom error carries its own message, which is passed on unchanged.
        return xml.errorString();
    case QXmlStreamReader::NotWellFormedError:
        break;
    }
    // Only a NotWellFormedError reaches this lookup. Its English message must match an entry
    // exactly; otherwise the generic Italian reason is given.
    for (const auto& [english, italian] : reasons)
        if (xml.errorString() == english)
            return QString::fromUtf8(italian);
    return QStringLiteral("documento XML non ben formato");
}

} // namespace

std::optional<RequestDocument> RequestDocument::parseFile(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return std::nullopt;
    }
    // The size is checked before reading, so an oversized file is refused without being loaded;
    // the bound shown is maxBytes divided by 1024 * 1024, that is 64 MB.
    if (file.size() > maxBytes) {
        *error =
            QStringLiteral("il file supera la dimensione massima di %1 MB").arg(maxBytes / (1024 * 1024));
        return std::nullopt;
    }
    // Reading one byte past the bound lets parse refuse a file that grew after its size was
    // checked.
    const QByteArray bytes = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        *error = file.errorString();
        return std::nullopt;
    }
    return parse(bytes, error);
}

std::optional<RequestDocument> RequestDocument::parse(const QByteArray& bytes, QString* error)
{
    if (bytes.size() > maxBytes) {
        *error =
            QStringLiteral("il file supera la dimensione massima di %1 MB").arg(maxBytes / (1024 * 1024));
        return std::nullopt;
    }
    RequestDocument doc;
    // Views into doc.m_names' strings, which stay in place while the list grows.
    std::unordered_map<QStringView, int, ViewHash> nameIndex;
    QList<int> open;      // the chain of open elements
    QList<int> lastChild; // last child element of each open element
    QXmlStreamReader xml(bytes);
    // Without namespace processing qualifiedName keeps any prefix, so "a:b" and "b" are distinct
    // names.
    xml.setNamespaceProcessing(false);
    // A limit of 0 allows no entity expansion at all; declared entities are also refused below.
    xml.setEntityExpansionLimit(0);

    // fail sets the reason with the reader's current line and column and returns nullopt, so each
    // case can return it directly.
    const auto fail = [&](const QString& reason) {
        *error =
            reason + QStringLiteral(", riga %1, colonna %2").arg(xml.lineNumber()).arg(xml.columnNumber());
        return std::nullopt;
    };

    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
            if (!xml.entityDeclarations().isEmpty())
                return fail(QStringLiteral("dichiarazioni di entità non ammesse"));
            break;
        case QXmlStreamReader::EntityReference:
            return fail(QStringLiteral("entità non ammessa: &") + xml.name().toString() + QLatin1Char(';'));
        case QXmlStreamReader::StartElement: {
            // Both bounds are checked before the element is added: at most maxDepth elements are
            // open at once and at most maxElements are stored.
            if (open.size() >= maxDepth)
                return fail(QStringLiteral("il documento supera i %1 livelli di annidamento").arg(maxDepth));
            if (doc.m_elements.size() >= maxElements)
                return fail(QStringLiteral("il documento supera i %1 elementi").arg(maxElements));
            const QStringView name = xml.qualifiedName();
            // A name seen before is found through the reader's view without copying; a new name is
            // stored first, and the map is keyed by a view into that stored copy.
            auto it = nameIndex.find(name);
            if (it == nameIndex.end()) {
                doc.m_names << name.toString();
                it = nameIndex.emplace(QStringView(doc.m_names.last()), int(doc.m_names.size() - 1)).first;
            }
            const int index = int(doc.m_elements.size());
            Element e;
            e.name = it->second;
            if (!open.isEmpty()) {
                const int parent = open.last();
                e.parent = parent;
                Element& p = doc.m_elements[parent];
                p.hasChildNodes = true;
                // lastChild holds -1 until the open element gets its first child. Example:
                // <a><b/><c/></a> gives a=0, then b=1 as a's firstChild, then c=2 as b's
                // nextSibling.
                if (lastChild.last() < 0)
                    p.firstChild = index;
                else
                    doc.m_elements[lastChild.last()].nextSibling = index;
                lastChild.last() = index;
            }
            doc.m_elements << e;
            open << index;
            lastChild << -1;
            break;
        }
        case QXmlStreamReader::EndElement:
            // The reader reports an end element only for an element it opened, so each pop matches
            // an earlier push.
            open.removeLast();
            lastChild.removeLast();
            break;
        case QXmlStreamReader::Characters:
            // Text outside any open element is dropped. Whitespace-only text is kept in text but
            // does not set hasChildNodes; CDATA always sets it.
            if (!open.isEmpty()) {
                Element& e = doc.m_elements[open.last()];
                const QStringView text = xml.text();
                if (xml.isCDATA() || !isBlank(text))
                    e.hasChildNodes = true;
                e.text += text;
            }
            break;
        default:
            break;
        }
    }
    // The loop ends at the first reader error, and that error is reported in Italian.
    if (xml.hasError())
        return fail(italianReason(xml));
    // Every parsed document has at least one element, so root() returns 0 for it.
    if (doc.m_elements.isEmpty())
        return fail(QStringLiteral("il documento non contiene elementi"));
    return doc;
}

QString RequestDocument::textContent(int index) const
{
    const Element& e = m_elements[index];
    // The recursion is at most maxDepth deep, the bound that parse enforces.
    if (e.firstChild < 0)
        return e.text;
    // Text between child elements is rare in request files; it is kept before the children's text.
    QString text = isBlank(e.text) ? QString() : e.text;
    for (int child = e.firstChild; child >= 0; child = m_elements[child].nextSibling)
        text += textContent(child);
    return text;
}

} // namespace vespo
