#include "NegativeAnswerRecording.h"

#include "Conversions.h"

namespace vespo {

NegativeAnswerRecording::Result NegativeAnswerRecording::record(const QString& code, Kind kind,
                                                                const QString& responseDate,
                                                                const QString& number)
{
    Result result;
    Transaction transaction(m_db, Transaction::Kind::Writing);
    if ((result.error = transaction.error()))
        return result;
    Query q = m_db.query(
        QStringLiteral("SELECT ENTE, CF_OPERATORE_FINANZIARIO FROM A_DATIGENERALI WHERE CODICE_UNIVOCO=?"),
        {code});
    if ((result.error = q.error()))
        return result;
    if (!q.next()) {
        result.outcome = Outcome::NotFound;
        return result;
    }
    QString ente = q.text(QStringLiteral("ENTE"));
    if (ente.isEmpty())
        ente = q.text(QStringLiteral("CF_OPERATORE_FINANZIARIO"));
    QVariant answered; // Null: still to answer
    QString sortable = QStringLiteral("");
    if (!responseDate.trimmed().isEmpty()) {
        answered = responseDate.left(10) + suffix(kind);
        sortable = conv::reorderDate(answered);
    }
    result.error = m_db.exec(
        QStringLiteral(
            "UPDATE A_DATIGENERALI SET ENTE=?, ESISTONO_RAPPORTI=?, ESISTONO_OEXTRA=?, DATA_RISPOSTA=?, "
            "DTRIS=?, NUMERO_PROGRESSIVO=?, NUMERO_TOTALE=? WHERE CODICE_UNIVOCO=?"),
        {ente, kind == Kind::Negative ? QStringLiteral("0") : QStringLiteral("1"), QStringLiteral("0"),
         answered, sortable, number, QStringLiteral("1"), code});
    if (!result.error)
        result.error = transaction.commit();
    result.outcome = result.error ? Outcome::Failed : Outcome::Recorded;
    return result;
}

NegativeAnswerRecording::Result NegativeAnswerRecording::recordByType(const QString& code,
                                                                      const QString& responseDate)
{
    Result result;
    Query q = m_db.query(QStringLiteral("SELECT TIPO_RICHIESTA FROM A_DATIGENERALI WHERE CODICE_UNIVOCO=?"),
                         {code});
    if ((result.error = q.error()))
        return result;
    if (!q.next()) {
        result.outcome = Outcome::NotFound;
        return result;
    }
    bool ok = false;
    const bool documents = q.text(QStringLiteral("TIPO_RICHIESTA")).trimmed().toInt(&ok) == 4 && ok;
    return record(code, documents ? Kind::Documents : Kind::Negative, responseDate, QStringLiteral("1"));
}

} // namespace vespo
