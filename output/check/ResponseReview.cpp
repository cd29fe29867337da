/*
 * Runs the response check on the requests about to be written and shows every problem as a table
 * row in one review window, but only when something is found. approve() builds the check from the
 * run's start date and corrected dates, keeps the result for result(), and turns the user's answer
 * into going on or stopping. approveMerged() gathers its codes from BASE_CSR and hands them to
 * approve() in the short form.
 */
#include "ResponseReview.h"

namespace vespo {

ResponseReview::ResponseReview(const Database& db, Dialogs& dialogs, const RunSettings& settings)
    : m_db(db), m_dialogs(dialogs), m_settings(settings)
{
}

QStringList ResponseReview::headers()
{
    return {QStringLiteral("Tipo"), QStringLiteral("Indagine"), QStringLiteral("Dove"),
            QStringLiteral("Elemento"), QStringLiteral("Problema")};
}

QStringList ResponseReview::row(const ResponseProblem& p)
{
    return {p.severityText(), p.request, p.where(), p.element, p.message};
}

QString ResponseReview::summary(const ResponseCheck::Result& result)
{
    const int errors = result.errors();
    const int warnings = result.warnings();
    // For example, 1 error and 3 warnings read "…trovato 1 errore e 3 avvisi.".
    QString text = QStringLiteral("Il controllo delle risposte da scrivere ha trovato ") +
                   (errors == 1 ? QStringLiteral("1 errore") : QStringLiteral("%1 errori").arg(errors)) +
                   QStringLiteral(" e ") +
                   (warnings == 1 ? QStringLiteral("1 avviso") : QStringLiteral("%1 avvisi").arg(warnings)) +
                   QLatin1Char('.');
    // A database error met during the check is added after the counts, so the user knows the list
    // may be incomplete.
    if (result.error)
        text += QStringLiteral("\rControllo incompleto, errore del database: ") + result.error->describe();
    return text + QStringLiteral("\rCorreggere prima di scrivere, oppure scrivere comunque?");
}

bool ResponseReview::approve(const QStringList& codes, ResponseWriter::Form form)
{
    // The start date is read as dd/MM/yyyy; text in any other form gives an invalid QDate, which
    // is passed on as it is.
    const ResponseCheck check(m_db, QDate::fromString(m_settings.startDate, QStringLiteral("dd/MM/yyyy")),
                              m_settings.correctedDates);
    QStringList present;
    // Empty codes are left out, so the check sees only real request codes.
    for (const QString& code : codes)
        if (!code.isEmpty())
            present << code;
    m_result = check.check(present, form);
    // Nothing found: writing goes on without asking.
    if (m_result.clean())
        return true;
    QList<QStringList> rows;
    for (const ResponseProblem& p : std::as_const(m_result.problems))
        rows << row(p);
    // Only Yes, the "write anyway" button, lets writing go on; any other answer stops it.
    return m_dialogs.review(title(), summary(m_result), headers(), rows, goOnText(), stopText()) ==
           Answer::Yes;
}

bool ResponseReview::approveMerged()
{
    QStringList codes;
    Query q = m_db.query(QStringLiteral("SELECT CUNI FROM BASE_CSR WHERE TREC=? ORDER BY CUNI"),
                         {QStringLiteral("B")});
    while (q.ok() && q.next())
        codes << q.text(QStringLiteral("CUNI")).trimmed();
    // A table that cannot be read leaves nothing to check; the creation then says why it stops.
    return approve(codes, ResponseWriter::Form::Short);
}

} // namespace vespo
