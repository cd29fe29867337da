/*
 * Validates response documents against the XSD with libxml2, either a whole file or a document
 * pushed in pieces. The schema is parsed once, on first use, and is then shared read-only by every
 * validation; when it cannot be parsed, each validation returns the reasons instead. collect()
 * turns every parsing and validation error into a line of text. A Stream plugs the validation into
 * a push parser's events, takes pieces through feed(), and must be ended with finish().
 */
#include "ResponseSchema.h"

#include <memory>

#include <QFile>

#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include "DataFiles.h"

namespace vespo {

namespace {

// Structured-error callback: sink is the QStringList given at registration; each error becomes one
// trimmed line, prefixed "riga N: " when libxml2 knows the line.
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

// Each libxml2 object is freed by its own function when its unique_ptr goes out of scope.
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
struct ParserCtxtDeleter
{
    void operator()(xmlParserCtxtPtr p) const { xmlFreeParserCtxt(p); }
};

// The line the parser has reached: the validation of events has no tree to take it from.
int currentLine(void* parser, const char** file, unsigned long* line)
{
    // With no parser or no input yet, the line reported is 0 and no file name is given.
    const auto* p = static_cast<xmlParserCtxtPtr>(parser);
    *file = nullptr;
    *line = p && p->input ? static_cast<unsigned long>(p->input->line) : 0;
    return 0;
}

// The schema parsed once per run of the program: a parsed schema is only read by
// validation contexts, so every document can share it.
struct ParsedSchema
{
    std::unique_ptr<xmlSchema, SchemaDeleter> schema;
    QStringList problems; // why there is no schema
};

const ParsedSchema& parsedSchema()
{
    // A function-local static: the lambda runs once, on the first call, and its result lives until
    // the program exits.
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
        // Registered before parsing, so the schema's own errors become the reasons.
        xmlSchemaSetParserStructuredErrors(parser.get(), collect, &result.problems);
        result.schema.reset(xmlSchemaParse(parser.get()));
        // A failed parse that reported nothing still gets a reason, so a missing schema always
        // carries at least one problem.
        if (!result.schema && result.problems.isEmpty())
            result.problems << QStringLiteral("schema non valido");
        return result;
    }();
    return parsed;
}

// Runs check with a validation context whose errors land in problems.
template <typename Check> QStringList run(Check check)
{
    // With no schema, its reasons are returned, so a caller never mistakes a missing schema for a
    // conforming document.
    const ParsedSchema& parsed = parsedSchema();
    if (!parsed.schema)
        return parsed.problems;
    const xmlSchemaPtr schema = parsed.schema.get();
    QStringList problems;
    std::unique_ptr<xmlSchemaValidCtxt, ValidDeleter> context(xmlSchemaNewValidCtxt(schema));
    if (!context)
        return {QStringLiteral("memoria insufficiente per la validazione")};
    xmlSchemaSetValidStructuredErrors(context.get(), collect, &problems);
    // libxml2 returns 0 for a valid document; a nonzero code with no message collected still
    // yields "documento non conforme (codice N)".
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
    // encodeName gives the path in the file system's 8-bit encoding for the C API.
    const QByteArray name = QFile::encodeName(path);
    return run([&](xmlSchemaValidCtxtPtr context, QStringList&) {
        return xmlSchemaValidateFile(context, name.constData(), 0);
    });
}

QStringList ResponseSchema::validate(const QByteArray& document)
{
    // The whole array goes through a Stream as one piece, so both paths report problems the same
    // way.
    Stream stream;
    stream.feed(document.constData(), int(document.size()));
    return stream.finish();
}

// libxml2's push parser with the validation plugged into its events: the parser
// keeps only what it has not yet parsed of the pieces given to it.
struct ResponseSchema::Stream::State
{
    std::unique_ptr<xmlSchemaValidCtxt, ValidDeleter> context;
    std::unique_ptr<xmlParserCtxt, ParserCtxtDeleter> parser;
    // finish() unplugs and clears it; the destructor unplugs only while it is still set, so
    // unplugging never happens twice.
    xmlSchemaSAXPlugPtr plug = nullptr;
    // Where the plug keeps the events it replaced and gives them back when unplugged.
    xmlSAXHandlerPtr events = nullptr;
    void* eventData = nullptr;
    QStringList problems;
    // Set by finish(); after that feed() ignores data and finish() returns the same problems
    // again.
    bool finished = false;
};

ResponseSchema::Stream::Stream() : m_state(std::make_unique<State>())
{
    State& s = *m_state;
    const ParsedSchema& parsed = parsedSchema();
    // Without a schema the Stream keeps the reasons and no parser, so feed() does nothing and
    // finish() returns them.
    if (!parsed.schema) {
        s.problems = parsed.problems;
        return;
    }
    s.context.reset(xmlSchemaNewValidCtxt(parsed.schema.get()));
    if (s.context)
        s.plug = xmlSchemaSAXPlug(s.context.get(), &s.events, &s.eventData);
    if (s.plug)
        s.parser.reset(xmlCreatePushParserCtxt(s.events, s.eventData, nullptr, 0, "risposta.xml"));
    if (!s.parser) {
        s.problems << QStringLiteral("memoria insufficiente per la validazione");
        return;
    }
    // NONET keeps the parser off the network; NOERROR and NOWARNING silence its default reports,
    // since only the collected errors are returned.
    xmlCtxtUseOptions(s.parser.get(), XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    xmlSchemaSetValidStructuredErrors(s.context.get(), collect, &s.problems);
    xmlSchemaValidateSetLocator(s.context.get(), currentLine, s.parser.get());
}

ResponseSchema::Stream::~Stream()
{
    if (m_state->plug)
        xmlSchemaSAXUnplug(m_state->plug);
}

void ResponseSchema::Stream::feed(const char* data, int size)
{
    // Empty pieces, pieces after finish() and pieces for a stream with no parser are dropped.
    if (m_state->parser && !m_state->finished && size > 0)
        xmlParseChunk(m_state->parser.get(), data, size, 0);
}

QStringList ResponseSchema::Stream::finish()
{
    State& s = *m_state;
    if (!s.parser || s.finished)
        return s.problems;
    s.finished = true;
    // An empty chunk with terminate set ends the document.
    xmlParseChunk(s.parser.get(), nullptr, 0, 1);
    const bool wellFormed = s.parser->wellFormed != 0;
    if (!wellFormed)
        collect(&s.problems, xmlCtxtGetLastError(s.parser.get()));
    xmlSchemaSAXUnplug(s.plug); // ends the validation
    s.plug = nullptr;
    // A malformed or invalid document with no message collected still gets one line, so a
    // non-empty list always means the document does not conform.
    if ((!wellFormed || xmlSchemaIsValid(s.context.get()) != 1) && s.problems.isEmpty())
        s.problems << QStringLiteral("documento non conforme");
    return s.problems;
}

QString ResponseSchema::faultText(const QStringList& problems)
{
    // Only the first problem is quoted; three problems add " (e altri 2 errori)".
    return QStringLiteral("il documento scritto non è conforme allo schema ") + fileName() +
           QStringLiteral(" (errore del programma, da segnalare all'assistenza): ") + problems.value(0) +
           (problems.size() > 1 ? QStringLiteral(" (e altri %1 errori)").arg(problems.size() - 1)
                                : QString());
}

} // namespace vespo
