/*
 * Builds the description of the registry from the configuration. When PC is set, it is the
 * external table named by the PC* keys, each checked as a plain identifier. Otherwise it is the
 * sibling's fixed table, reached through the connection stored under "CFG"/"DIR". odbcOf turns a
 * stored sibling string into the form the driver takes, and refused words the message for an
 * identifier that is not accepted.
 */
#include "RegistrySource.h"

#include <QRegularExpression>

#include "OdbcString.h"

namespace vespo {

namespace {

QString refused(const QString& key, const QString& value)
{
    return QStringLiteral("Controllo Anagrafiche: il valore della chiave ") + key +
           QStringLiteral(" (sezione opzioni) non è un nome valido: \"") + value +
           QStringLiteral("\". Sono ammessi solo lettere, cifre e il carattere _ (con l'eventuale schema "
                          "seguito da un punto, per esempio ANAGRAFE.CLIENTI).");
}

} // namespace

bool RegistrySource::isPlainIdentifier(const QString& name)
{
    // "CLIENTI" and "ANAGRAFE.CLIENTI" match. "1A", "A.B.C", "A-B" and the empty text do not.
    static const QRegularExpression plain(
        QStringLiteral(R"(^[A-Za-z_][A-Za-z0-9_]*(\.[A-Za-z_][A-Za-z0-9_]*)?$)"));
    return plain.match(name).hasMatch();
}

QString RegistrySource::odbcOf(const QString& storedConnection)
{
    // Example: "Provider=Microsoft.Jet.OLEDB.4.0; Data Source=C:\X\T.mdb" becomes
    // "DRIVER={MDBTools};DBQ=C:/X/T.mdb". The keywords match regardless of case.
    static const QRegularExpression jet(
        QStringLiteral(R"(^\s*provider\s*=\s*Microsoft\.Jet\.OLEDB\.4\.0\s*;\s*Data Source\s*=\s*(.*)$)"),
        QRegularExpression::CaseInsensitiveOption);
    const auto match = jet.match(storedConnection);
    if (match.hasMatch()) {
        QString file = match.captured(1).trimmed();
        file.replace(QLatin1Char('\\'), QLatin1Char('/'));
        return QStringLiteral("DRIVER={MDBTools};DBQ=") + file;
    }
    // "dsn=NAME; UID=..; PWD=..": the parts without the blanks around them.
    QStringList parts;
    // Any other string goes through OdbcString::adapted. Its ';'-separated parts are then trimmed,
    // and blank ones are dropped: " UID=u" becomes "UID=u", and a trailing ';' adds no empty part.
    for (const QString& part : OdbcString::adapted(storedConnection).split(QLatin1Char(';')))
        if (!part.trimmed().isEmpty())
            parts << part.trimmed();
    return parts.join(QLatin1Char(';'));
}

RegistrySource RegistrySource::sibling(const QString& storedConnection)
{
    RegistrySource s;
    s.kind = Kind::Sibling;
    s.connection = storedConnection;
    s.odbc = odbcOf(storedConnection);
    // The sibling has no VAT column, so its look-ups always go by codice fiscale and operator.
    s.table = QStringLiteral("CANA");
    s.codeColumn = QStringLiteral("ACF");
    s.operatorColumn = QStringLiteral("ocod");
    return s;
}

RegistryLoad RegistrySource::external(const Configuration& c)
{
    RegistrySource s;
    s.kind = Kind::External;
    // A password holding ';' in braces, so that the messages can mask it whole.
    s.connection = QStringLiteral("dsn=") + c.pcOdbc + QStringLiteral("; UID=") + c.pcUser +
                   QStringLiteral("; PWD=") + OdbcString::value(c.pcPassword);
    s.odbc = OdbcString::dataSource(c.pcOdbc, c.pcUser, c.pcPassword);
    // The checks run in order, and the first failure is returned: PCODBC, then PCANA, then at
    // least one of PCCF and PCPIVA, then each of those that is not empty. An empty PCANA fails the
    // identifier check and gets the refused message.
    if (c.pcOdbc.isEmpty())
        return {std::nullopt,
                QStringLiteral("Controllo Anagrafiche: la chiave PCODBC (sezione opzioni) è vuota: "
                               "deve contenere il nome dell'origine dati ODBC dell'anagrafe.")};
    if (!isPlainIdentifier(c.pcAna))
        return {std::nullopt, refused(QStringLiteral("PCANA"), c.pcAna)};
    if (c.pcCf.isEmpty() && c.pcPiva.isEmpty())
        return {std::nullopt,
                QStringLiteral("Controllo Anagrafiche: le chiavi PCCF e PCPIVA (sezione opzioni) "
                               "sono vuote: almeno una deve nominare la colonna da cercare.")};
    if (!c.pcCf.isEmpty() && !isPlainIdentifier(c.pcCf))
        return {std::nullopt, refused(QStringLiteral("PCCF"), c.pcCf)};
    if (!c.pcPiva.isEmpty() && !isPlainIdentifier(c.pcPiva))
        return {std::nullopt, refused(QStringLiteral("PCPIVA"), c.pcPiva)};
    s.table = c.pcAna;
    s.codeColumn = c.pcCf;
    s.vatColumn = c.pcPiva;
    return {s, {}};
}

RegistryLoad RegistrySource::load(const Configuration& config, const SettingsStore& store)
{
    if (!config.pc.isEmpty()) {
        // Any PC value other than "E" or "e" is refused.
        if (config.pc.compare(externalMode(), Qt::CaseInsensitive) != 0)
            return {std::nullopt, QStringLiteral("Controllo Anagrafiche: valore non valido per la chiave PC "
                                                 "(sezione opzioni): \"") +
                                      config.pc +
                                      QStringLiteral("\". Lasciarla vuota per l'anagrafe del programma "
                                                     "TARSEL, oppure E per l'anagrafe esterna via ODBC.")};
        return external(config);
    }
    const QString stored = store.read(SettingsStore::cfg(), QStringLiteral("DIR"));
    // A blank stored connection gives an empty RegistryLoad: no source and no problem, meaning not
    // configured.
    if (stored.trimmed().isEmpty())
        return {};
    return {sibling(stored), {}};
}

} // namespace vespo
