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

// Parses the schema and runs check with a validation context whose errors land in problems.
template <typename Check> QStringList run(Check check)
{
    QStringList problems;
    const QByteArray xsd = ResponseSchema::definition();
    if (xsd.isEmpty())
        return {QStringLiteral("schema ") + ResponseSchema::fileName() + QStringLiteral(" non disponibile")};
    std::unique_ptr<xmlSchemaParserCtxt, ParserDeleter> parser(
        xmlSchemaNewMemParserCtxt(xsd.constData(), int(xsd.size())));
    if (!parser)
        return {QStringLiteral("schema ") + ResponseSchema::fileName() + QStringLiteral(" non leggibile")};
    xmlSchemaSetParserStructuredErrors(parser.get(), collect, &problems);
    std::unique_ptr<xmlSchema, SchemaDeleter> schema(xmlSchemaParse(parser.get()));
    if (!schema)
        return problems.isEmpty() ? QStringList{QStringLiteral("schema non valido")} : problems;
    std::unique_ptr<xmlSchemaValidCtxt, ValidDeleter> context(xmlSchemaNewValidCtxt(schema.get()));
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
