#pragma once

#include <memory>
#include <optional>

#include <QDate>
#include <QList>
#include <QString>
#include <QXmlStreamWriter>

#include "Database.h"
#include "StoredRow.h"

class QIODevice;

namespace vespo {

class SettingsStore;
class TableCursor;

// Writes the response document of a request as it reads the rows: the request
// echo from the A_ tables and the answer from the B_ tables, element by element
// in their binding order, so memory stays the same whatever the number of
// transactions. It only reads the database.
class ResponseWriter
{
  public:
    enum class Form
    {
        Positive, // subjects, accounts, transactions, links, off-account transactions
        Short     // negative, or further documentation when the request is of type 4
    };

    struct Settings
    {
        QDate today; // the response date; its year also places two-digit years
        bool correctedDates = false;
        QString referenceVersion = defaultReferenceVersion();
        // Files that carry several requests write a blank value as an empty element
        // instead of leaving the element out.
        bool blanksAsEmpty = false;
    };

    // An element left out because its text cannot be written in an XML document.
    struct Failure
    {
        QString element;
        QString value;
    };

    ResponseWriter(const Database& db, QIODevice& out, Settings settings);
    ~ResponseWriter();

    // The document of one request: header, one investigation, end. The request's
    // A_DATIGENERALI row is given as the caller holds it (with its defaults applied).
    // The error says why the document could not be written; it is then incomplete.
    std::optional<QString> writeDocument(const StoredRow& request, Form form);

    // The same in pieces, for files that carry several requests.
    void startDocument();
    void writeHeader(const StoredRow& request, int investigations = 1);
    std::optional<QString> writeInvestigation(const StoredRow& request, Form form, int progressive = 1);
    // False when the device refused the data (disk full).
    bool endDocument();

    const QList<Failure>& failures() const { return m_failures; }

    static QString defaultReferenceVersion() { return QStringLiteral("01.01.00"); }
    // VERSIONE_RIFERIMENTO as the settings store holds it (type "XML", code
    // "VERSIONE"), so a bank follows a new version of the format without a new
    // program; the default when none is stored.
    static QString referenceVersion(const SettingsStore& store);
    // Whether a request's type asks for further documentation.
    static bool asksForDocuments(const StoredRow& request);

  private:
    // The element writer: a blank text writes nothing (or an empty element, see Settings).
    void leaf(const QString& name, const QString& text);
    void open(const QString& name) { m_xml.writeStartElement(name); }
    void close() { m_xml.writeEndElement(); }

    std::optional<QString> writeRequestEcho(const StoredRow& request);
    void writeShortAnswer(const StoredRow& request);
    std::optional<QString> writePositiveAnswer(const StoredRow& request);
    template <typename Row> void writeSubject(const Row& row, bool answered);
    // A row of a cursor that selected the movement columns, in their order.
    void writeMovement(const TableCursor& row, bool onAccount);
    template <typename Row> void writeLink(const Row& row);
    void writeAccount(const StoredRow& account);
    QString date(const QString& stored) const;
    QString dateOrZeros(const QString& stored) const;
    std::optional<QString> readError(const TableCursor& cursor) const;

    const Database& m_db;
    QIODevice& m_out;
    QXmlStreamWriter m_xml;
    Settings m_settings;
    QList<Failure> m_failures;
};

} // namespace vespo
