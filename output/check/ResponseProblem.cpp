/*
 * Builds a problem's location text, naming subject, account and transaction in that order and
 * skipping each empty one.
 */
#include "ResponseProblem.h"

#include <QStringList>

namespace vespo {

QString ResponseProblem::where() const
{
    QStringList parts;
    if (!subject.isEmpty())
        parts << QStringLiteral("soggetto ") + subject;
    if (!account.isEmpty())
        parts << QStringLiteral("rapporto ") + account;
    if (!transaction.isEmpty())
        parts << QStringLiteral("operazione n. ") + transaction;
    // For example, subject "X" and transaction "3" give "soggetto X, operazione n. 3".
    return parts.isEmpty() ? QStringLiteral("dati della richiesta") : parts.join(QStringLiteral(", "));
}

} // namespace vespo
