/*
 * Marks a request in A_DATIGENERALI as answered. All three entry points go through write().
 * write() prepares its read and update statements on first use and reuses them afterwards. Then,
 * in one writing transaction, it reads the request and chooses the answer kind. It stores the
 * answer date, the kind flags and the numbering, plus the created file when one is given.
 */
#include "NegativeAnswerRecording.h"

#include "Conversions.h"

namespace vespo {

NegativeAnswerRecording::Result NegativeAnswerRecording::record(const QString& code, Kind kind,
                                                                const QString& responseDate,
                                                                const QString& number)
{
    return write(code, kind, responseDate, number);
}

NegativeAnswerRecording::Result NegativeAnswerRecording::recordByType(const QString& code,
                                                                      const QString& responseDate)
{
    // The kind is left to write(), which derives it from TIPO_RICHIESTA; the progressive number is
    // 1.
    return write(code, std::nullopt, responseDate, QStringLiteral("1"));
}

NegativeAnswerRecording::Result NegativeAnswerRecording::recordByTypeWithFile(const QString& code,
                                                                              const QString& responseDate,
                                                                              const QString& created)
{
    return write(code, std::nullopt, responseDate, QStringLiteral("1"), created);
}

NegativeAnswerRecording::Result NegativeAnswerRecording::write(const QString& code, std::optional<Kind> kind,
                                                               const QString& responseDate,
                                                               const QString& number,
                                                               const std::optional<QString>& created)
{
    // The statements are prepared once per object, so a run over many requests reuses them.
    if (!m_prepared) {
        m_read = m_db.prepare(QStringLiteral("SELECT ENTE, CF_OPERATORE_FINANZIARIO, TIPO_RICHIESTA FROM "
                                             "A_DATIGENERALI WHERE CODICE_UNIVOCO=?"));
        const QString answer = QStringLiteral(
            "UPDATE A_DATIGENERALI SET ENTE=?, ESISTONO_RAPPORTI=?, ESISTONO_OEXTRA=?, DATA_RISPOSTA=?, "
            "DTRIS=?, NUMERO_PROGRESSIVO=?, NUMERO_TOTALE=?");
        const QString key = QStringLiteral(" WHERE CODICE_UNIVOCO=?");
        m_update = m_db.prepare(answer + key);
        // The file variant adds XML_CREATO and DIA_ESITO before the key. Its parameters are the
        // seven answer values, then the two file values, then the code.
        m_updateWithFile = m_db.prepare(answer + QStringLiteral(", XML_CREATO=?, DIA_ESITO=?") + key);
        m_prepared = true;
    }
    Result result;
    Transaction transaction(m_db, Transaction::Kind::Writing);
    if ((result.error = transaction.error()))
        return result;
    if (!m_read.exec({code})) {
        result.error = m_read.error();
        return result;
    }
    // A missing row gives NotFound, unless the statement reports an error, in which case it gives
    // Failed.
    if (!m_read.next()) {
        result.error = m_read.error();
        result.outcome = result.error ? Outcome::Failed : Outcome::NotFound;
        return result;
    }
    // An empty ENTE falls back to the financial operator's code.
    QString ente = m_read.text(QStringLiteral("ENTE"));
    if (ente.isEmpty())
        ente = m_read.text(QStringLiteral("CF_OPERATORE_FINANZIARIO"));
    if (!kind) {
        // Documentation for a request of type 4, negative otherwise.
        bool ok = false;
        // A TIPO_RICHIESTA of " 4" gives Documents. Text that is not a number leaves ok false and
        // gives Negative.
        const bool documents = m_read.text(QStringLiteral("TIPO_RICHIESTA")).trimmed().toInt(&ok) == 4 && ok;
        kind = documents ? Kind::Documents : Kind::Negative;
    }
    // The read is finished before the update runs against the same request.
    m_read.finish();
    QVariant answered; // Null: still to answer
    QString sortable = QStringLiteral("");
    // A blank response date stores DATA_RISPOSTA as null and DTRIS as an empty string. Otherwise
    // the first ten characters get the kind's suffix, and DTRIS gets conv::reorderDate's form of
    // that value.
    if (!responseDate.trimmed().isEmpty()) {
        answered = responseDate.left(10) + suffix(*kind);
        sortable = conv::reorderDate(answered);
    }
    // ESISTONO_RAPPORTI is "0" only for a negative answer; ESISTONO_OEXTRA is always "0" and
    // NUMERO_TOTALE always "1".
    QVariantList values{ente,
                        *kind == Kind::Negative ? QStringLiteral("0") : QStringLiteral("1"),
                        QStringLiteral("0"),
                        answered,
                        sortable,
                        number,
                        QStringLiteral("1")};
    Statement& update = created ? m_updateWithFile : m_update;
    if (created)
        values << *created << QStringLiteral("");
    values << code;
    if (!update.exec(values))
        result.error = update.error();
    // The commit runs only when the update succeeded, and an error from either makes the outcome
    // Failed.
    if (!result.error)
        result.error = transaction.commit();
    result.outcome = result.error ? Outcome::Failed : Outcome::Recorded;
    return result;
}

} // namespace vespo
