#pragma once

#include <optional>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace vespo {

// A request file parsed into a compact element tree, so that it is walked only
// once it is known to be well formed. A file comes from outside: entity
// declarations are refused (no expansion, nothing external is ever read), and
// size, depth and element count are bounded; exceeding a bound is a parse
// error with its own reason.
class RequestDocument
{
  public:
    static constexpr qint64 maxBytes = 64 * 1024 * 1024;
    static constexpr int maxDepth = 256;
    static constexpr int maxElements = 2'000'000;

    struct Element
    {
        int name = -1; // index into names()
        int parent = -1;
        int firstChild = -1; // first child element
        int nextSibling = -1;
        bool hasChildNodes = false; // child elements or text other than blanks
        QString text;               // the element's own text
    };

    static std::optional<RequestDocument> parse(const QByteArray& bytes, QString* error);
    static std::optional<RequestDocument> parseFile(const QString& path, QString* error);

    int root() const { return m_elements.isEmpty() ? -1 : 0; }
    const Element& element(int index) const { return m_elements[index]; }
    const QString& name(int index) const { return m_names[m_elements[index].name]; }
    // The distinct element names of the document; Element::name indexes them.
    const QStringList& names() const { return m_names; }
    // The full text content: the element's own text and that of all its descendants.
    QString textContent(int index) const;
    int elementCount() const { return int(m_elements.size()); }

  private:
    QList<Element> m_elements;
    QStringList m_names;
};

} // namespace vespo
