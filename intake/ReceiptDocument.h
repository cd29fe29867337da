#pragma once

#include <optional>

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

namespace vespo {

// A diagnostic receipt as the loading reads it. Its structure is not relied on:
// elements are looked up by name anywhere in the file, each value taken from the
// first element of that name (its whole text content), and every
// IDENTIFICATIVO_RICHIESTA names one request, in document order. The file is read
// with the same bounded, entity-free reader as request files.
class ReceiptDocument
{
  public:
    // The recognition rule: one of the first ten lines (a line ends at a carriage
    // return, with or without a line feed after it) holds "DIAGNOSTICO" within its
    // first 5000 characters.
    static bool looksLikeReceipt(const QByteArray& bytes);

    // Parses a file already read; nullopt with the reason when it is no well-formed XML.
    static std::optional<ReceiptDocument> parse(const QByteArray& bytes, QString* error);

    // The text of the first element of that name, empty when there is none.
    QString value(const QString& name) const { return m_values.value(name); }
    const QStringList& requestIds() const { return m_requestIds; }

    QString operatorCode() const { return value(QStringLiteral("CF_OPERATORE")); }
    QString outcome() const { return value(QStringLiteral("CODICE_DIAGNOSTICO")); }

  private:
    QHash<QString, QString> m_values;
    QStringList m_requestIds;
};

} // namespace vespo
