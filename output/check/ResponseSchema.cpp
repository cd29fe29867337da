#include "ResponseSchema.h"

#include <memory>

#include <QFile>

#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include "DataFiles.h"

namespace vespo {

namespace {

void collect(void* sink, xmlErrorPtr error)
{
    if (!error)
        return;
    auto* lines = static_cast<QStringList*>(sink);
    QString text = QString::fromUtf8(error->message ? error->message : "errore sconosciuto").trimmed();
    if (error->line > 0)
        text = QStringLiteral("riga %1: ").arg(error->line) + text;
    *lines << text;
}

struct ParserDeleter
{
    void operator()(xmlSchemaParserCtxtPtr p) const { xmlSchemaFreeParserCtxt(p); }
};
struct SchemaDeleter
{
    void operator()(xmlSchemaPtr p) const { xmlSchemaFree(p); }
};
struct ValidDeleter
{
    void operator()(xmlSchemaValidCtxtPtr p) const { xmlSchemaFreeValidCtxt(p); }
};
struct DocDeleter
{
    void operator()(xmlDocPtr p) const { xmlFreeDoc(p); }
};

// The schema parsed once per run of the program: a parsed schema is only read by
// validation contexts, so every document can share it.
struct ParsedSchema
{
    std::unique_ptr<xmlSchema, SchemaDeleter> schema;
    QStringList problems; // why there is no schema
};

const ParsedSchema& parsedSchema()
{
    static const ParsedSchema parsed = [] {
        ParsedSchema result;
        const QByteArray xsd = ResponseSchema::definition();
        if (xsd.isEmpty()) {
            result.problems << QStringLiteral("schema ") + ResponseSchema::fileName() +
                                   QStringLiteral(" non disponibile");
            return result;
        }
        std::unique_ptr<xmlSchemaParserCtxt, ParserDeleter> parser(
            xmlSchemaNewMemParserCtxt(xsd.constData(), int(xsd.size())));
        if (!parser) {
            result.problems << QStringLiteral("schema ") + ResponseSchema::fileName() +
                                   QStringLiteral(" non leggibile");
            return result;
        }
        xmlSchemaSetParserStructuredErrors(parser.get(), collect, &result.problems);
        result.schema.reset(xmlSchemaParse(parser.get()));
        if (!result.schema && result.problems.isEmpty())
            result.problems << QStringLiteral("schema non valido");
        return result;
    }();
    return parsed;
}

// Runs check with a validation context whose errors land in problems.
template <typename Check> QStringList run(Check check)
{
    const ParsedSchema& parsed = parsedSchema();
    if (!parsed.schema)
        return parsed.problems;
    const xmlSchemaPtr schema = parsed.schema.get();
    QStringList problems;
    std::unique_ptr<xmlSchemaValidCtxt, ValidDeleter> context(xmlSchemaNewValidCtxt(schema));
    if (!context)
        return {QStringLiteral("memoria insufficiente per la validazione")};
    xmlSchemaSetValidStructuredErrors(context.get(), collect, &problems);
    const int result = check(context.get(), problems);
    if (result != 0 && problems.isEmpty())
        problems << QStringLiteral("documento non conforme (codice %1)").arg(result);
    return problems;
}

} // namespace

QByteArray ResponseSchema::definition()
{
    return DataFiles::read(fileName());
}

QStringList ResponseSchema::validateFile(const QString& path)
{
    if (!QFile::exists(path))
        return {QStringLiteral("file non trovato: ") + path};
    const QByteArray name = QFile::encodeName(path);
    return run([&](xmlSchemaValidCtxtPtr context, QStringList&) {
        return xmlSchemaValidateFile(context, name.constData(), 0);
    });
}

QStringList ResponseSchema::validate(const QByteArray& document)
{
    return run([&](xmlSchemaValidCtxtPtr context, QStringList& problems) {
        std::unique_ptr<xmlDoc, DocDeleter> doc(
            xmlReadMemory(document.constData(), int(document.size()), "risposta.xml", nullptr,
                          XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
        if (!doc) {
            collect(&problems, xmlGetLastError());
            return -1;
        }
        return xmlSchemaValidateDoc(context, doc.get());
    });
}

QString ResponseSchema::faultText(const QStringList& problems)
{
    return QStringLiteral("il documento scritto non è conforme allo schema ") + fileName() +
           QStringLiteral(" (errore del programma, da segnalare all'assistenza): ") + problems.value(0) +
           (problems.size() > 1 ? QStringLiteral(" (e altri %1 errori)").arg(problems.size() - 1)
                                : QString());
}

} // namespace vespo
