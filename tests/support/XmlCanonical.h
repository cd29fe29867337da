#pragma once

#include <QFile>
#include <QStringList>
#include <QXmlStreamReader>

namespace vespo::test {

// The elements and texts of a document, one per line, without the blanks between
// elements: the reference files are laid out for reading, the written ones are not.
inline QStringList canonical(const QByteArray& xml)
{
    QStringList lines;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            lines << QStringLiteral("<") + reader.name().toString() + QStringLiteral(">");
            break;
        case QXmlStreamReader::EndElement:
            lines << QStringLiteral("</") + reader.name().toString() + QStringLiteral(">");
            break;
        case QXmlStreamReader::Characters:
            if (!reader.isWhitespace())
                lines << QStringLiteral("  ") + reader.text().toString();
            break;
        default:
            break;
        }
    }
    if (reader.hasError())
        lines << QStringLiteral("ERROR ") + reader.errorString();
    return lines;
}

inline QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace vespo::test
