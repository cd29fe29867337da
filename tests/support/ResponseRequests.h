/*
 * Seeds a database with the rows of stored requests and their answers, inserting one map of column
 * names to values per row. addRequest writes the request side: the general data, the requested
 * subject and one requested transaction. addPositive calls it and then adds the answer side under
 * the same CODICE_UNIVOCO: subjects, accounts, transactions, a link and off-account transactions.
 * movement builds the columns that answer transactions share, and each caller adds its own columns
 * before inserting. Each helper returns false once an insert fails, and the && chaining then runs
 * no further inserts.
 */
#pragma once

#include <QDate>
#include <QVariantMap>

#include "Conversions.h"
#include "Database.h"

namespace vespo::test {

// Requests with their answers, as the reference response documents in
// tests/data/responses describe them.
namespace responses {

// Column names come from the map's keys and values from its values. QVariantMap keeps both in the
// same sorted-key order, so each value lands in its own column whatever order the braces list them
// in. The result is whatever the statement's exec reports.
inline bool insert(Database& db, const QString& table, const QVariantMap& values)
{
    Statement s = db.prepareInsert(table, values.keys());
    return s.exec(values.values());
}

// Distinct request codes let a test keep more than one request in the same database, since every
// row below is keyed by the code it is given.
inline const QString positiveCode = QStringLiteral("01234567890-TESTPOSITIVA0001XYZ");
inline const QString negativeCode = QStringLiteral("01234567890-NEG-0002");
inline const QString documentsCode = QStringLiteral("01234567890-DOC-0003");
// Both values contain a single quote. The joint account number is used by the accounts of two
// subjects, and the VAT number is the company's PIVA in every row that names it.
inline const QString jointAccount = QStringLiteral("CC'001");
inline const QString companyVat = QStringLiteral("0987'6543210");

// The request's row, its requested subject and one requested transaction without
// currency and amount.
inline bool addRequest(Database& db, const QString& code, const QString& type, const QVariant& answerDate)
{
    // A default QVariant is null, unlike the empty strings in other columns, so the stored rows
    // hold both NULL and empty text.
    const QVariant null;
    // The three inserts chain with &&, so a failed general-data row skips the subject and
    // transaction rows and the call returns false. The caller supplies the type and the answer
    // date; the date is a QVariant, so it can be text or NULL.
    return insert(db, QStringLiteral("A_DATIGENERALI"),
                  {{QStringLiteral("CODICE_UNIVOCO"), code},
                   {QStringLiteral("CF_OPERATORE_FINANZIARIO"), QStringLiteral("01234567890")},
                   {QStringLiteral("ENTE"), QStringLiteral("01234567890")},
                   {QStringLiteral("CODICE_ORGANO_PROCEDENTE"), QStringLiteral("AGE")},
                   {QStringLiteral("PROTOCOLLO_RICHIESTA"), QStringLiteral("PROT/1")},
                   {QStringLiteral("DATA_RICHIESTA"), QStringLiteral("01022026")},
                   {QStringLiteral("CODICE_STRUTTURA_RICHIEDENTE"), QStringLiteral("S01")},
                   {QStringLiteral("DES_STRUTTURA_RICHIEDENTE"),
                    QStringLiteral("Direzione Provinciale di Roma")},
                   {QStringLiteral("CF_STRUTTURA_RICHIEDENTE"), QStringLiteral("97000000001")},
                   {QStringLiteral("PROTOCOLLO_AUTORIZZAZIONE"), QStringLiteral("AUT-7")},
                   {QStringLiteral("DATA_AUTORIZZAZIONE"), QStringLiteral("")},
                   {QStringLiteral("CODICE_STRUTTURA_AUTORIZZANTE"), QStringLiteral("S02")},
                   {QStringLiteral("DES_STRUTTURA_AUTORIZZANTE"), QStringLiteral("Direzione Regionale")},
                   {QStringLiteral("DATA_INIZIO"), QStringLiteral("022024")},
                   {QStringLiteral("DATA_FINE"), QStringLiteral("022024")},
                   {QStringLiteral("TIPO_RICHIESTA"), type},
                   {QStringLiteral("CF_STRUTT_ACCENTRATA"), QStringLiteral("")},
                   {QStringLiteral("TERMINE_RISPOSTA"), QStringLiteral("")},
                   {QStringLiteral("MOTIVAZIONI"), QStringLiteral("Verifica & controllo <urgente>")},
                   {QStringLiteral("ANNOTAZIONI"), QStringLiteral("Nessuna nota")},
                   {QStringLiteral("DATA_RISPOSTA"), answerDate},
                   {QStringLiteral("NUMERO_PROGRESSIVO"), null},
                   {QStringLiteral("NUMERO_TOTALE"), QStringLiteral("")},
                   {QStringLiteral("DIA_ESITO"), QStringLiteral("ESITO POSITIVO")},
                   {QStringLiteral("DIA_DATA"), QStringLiteral("02/03/2026")}}) &&
           insert(db, QStringLiteral("A_SOGGETTI"),
                  {{QStringLiteral("CODICE_UNIVOCO"), code},
                   {QStringLiteral("TIPO"), QStringLiteral("PF")},
                   {QStringLiteral("CF"), QStringLiteral("RSSMRA80A01H501U")},
                   {QStringLiteral("PIVA"), null},
                   {QStringLiteral("NOME"), QStringLiteral("MARIO")},
                   {QStringLiteral("COGNOME"), QStringLiteral("ROSSI")},
                   {QStringLiteral("DATA_NASCITA"), QStringLiteral("01011980")},
                   {QStringLiteral("COMUNE_NASCITA"), QStringLiteral("ROMA")},
                   {QStringLiteral("STATO_NASCITA"), QStringLiteral("")},
                   {QStringLiteral("RVIA"), QStringLiteral("VIA ROMA 1")},
                   {QStringLiteral("RCOMUNE"), QStringLiteral("ROMA")},
                   {QStringLiteral("RPROVINCIA"), QStringLiteral("RM")},
                   {QStringLiteral("RCAP"), QStringLiteral("")},
                   {QStringLiteral("RSTATO"), null},
                   {QStringLiteral("SVIA"), null}}) &&
           insert(db, QStringLiteral("A_OPERAZIONI"),
                  {{QStringLiteral("CODICE_UNIVOCO"), code},
                   {QStringLiteral("CODICE_INDAGINE"), QStringLiteral("01")},
                   {QStringLiteral("DATA_REGISTRAZIONE"), QStringLiteral("10022024")},
                   {QStringLiteral("DATA_VALUTA"), QStringLiteral("")},
                   {QStringLiteral("DIVISA"), QStringLiteral(" ")},
                   {QStringLiteral("SEGNO"), QStringLiteral("")},
                   {QStringLiteral("IMPORTO"), null},
                   {QStringLiteral("CODICE_EXTRACONTO"), QStringLiteral("0")},
                   {QStringLiteral("DESCRIZIONE_OPERAZIONE"), QStringLiteral("Bonifico")}});
}

// Builds an answer transaction without inserting it; callers add the account or progressive
// columns and choose the table. The registration day is number + 1 within the month the code
// fixes: number 1 gives day 2 and number 3 gives day 4. number must stay between 0 and 28 to keep
// that day valid.
inline QVariantMap movement(const QString& code, const QString& cf, const QString& piva, int number,
                            const QVariant& valueDate, double amount, const QString& sign)
{
    return {{QStringLiteral("CODICE_UNIVOCO"), code},
            {QStringLiteral("CF"), cf},
            {QStringLiteral("PIVA"), piva},
            {QStringLiteral("CODICE_EXTRACONTO"), QStringLiteral("9")},
            {QStringLiteral("CODICE_INDAGINE"), QStringLiteral("01")},
            {QStringLiteral("DATA_REGISTRAZIONE"), QDate(2024, 2, number + 1)},
            {QStringLiteral("DATA_VALUTA"), valueDate},
            {QStringLiteral("DESCRIZIONE"), QStringLiteral("Operazione %1").arg(number)},
            {QStringLiteral("SEGNO"), sign},
            {QStringLiteral("IMPORTO"), amount},
            {QStringLiteral("DIVISA"), QStringLiteral("EUR")},
            {QStringLiteral("CF_ESECUTORE"), QStringLiteral("")},
            {QStringLiteral("NOME_ESECUTORE"), QStringLiteral("")},
            {QStringLiteral("COGNOME_ESECUTORE"), QStringLiteral("")}};
}

// Two answered subjects (a person with an empty SVIA, a company) sharing the joint
// account; the person has a second account without transactions and links; the
// company has a link on the joint account and off-account transactions with and
// without value date.
inline bool addPositive(Database& db, const QString& code = positiveCode)
{
    // The person's fiscal code is the same as that of the requested subject addRequest stores,
    // which ties the answer to that subject.
    const QVariant null;
    const QString person = QStringLiteral("RSSMRA80A01H501U");
    const QString company = QStringLiteral("09876543210");
    // The request type is "1" with a textual answer date. If this insert fails, ok stays false and
    // every later step is skipped.
    bool ok = addRequest(db, code, QStringLiteral("1"), QStringLiteral("01/03/2026"));
    // The person row fills every address column: SVIA is empty while SCOMUNE is set, and the birth
    // date is a QDate where the request side stored text.
    ok = ok && insert(db, QStringLiteral("B_SOGGETTI"),
                      {{QStringLiteral("CODICE_UNIVOCO"), code},
                       {QStringLiteral("TIPO"), QStringLiteral("PF")},
                       {QStringLiteral("CF"), person},
                       {QStringLiteral("PIVA"), QStringLiteral("")},
                       {QStringLiteral("NOME"), QStringLiteral("MARIO")},
                       {QStringLiteral("COGNOME"), QStringLiteral("ROSSI")},
                       {QStringLiteral("DENOMINAZIONEPNF"), QStringLiteral("")},
                       {QStringLiteral("DATA_NASCITA"), QDate(1980, 1, 1)},
                       {QStringLiteral("COMUNE_NASCITA"), QStringLiteral("ROMA")},
                       {QStringLiteral("STATO_NASCITA"), QStringLiteral("ITA")},
                       {QStringLiteral("RVIA"), QStringLiteral("VIA ROMA 1")},
                       {QStringLiteral("RCOMUNE"), QStringLiteral("ROMA")},
                       {QStringLiteral("RPROVINCIA"), QStringLiteral("RM")},
                       {QStringLiteral("RCAP"), QStringLiteral("00184")},
                       {QStringLiteral("RSTATO"), QStringLiteral("ITA")},
                       {QStringLiteral("SVIA"), QStringLiteral("")},
                       {QStringLiteral("SCOMUNE"), QStringLiteral("ROMA")},
                       {QStringLiteral("CAB_SPORTELLO"), QStringLiteral("")},
                       {QStringLiteral("RAMO_ATTIVITA"), QStringLiteral("")},
                       {QStringLiteral("SETTORE_ATTIVITA"), QStringLiteral("")}});
    // Only the keys given enter the INSERT. The company row therefore leaves NOME, COGNOME,
    // COMUNE_NASCITA, STATO_NASCITA and RSTATO to whatever the table supplies.
    ok = ok && insert(db, QStringLiteral("B_SOGGETTI"),
                      {{QStringLiteral("CODICE_UNIVOCO"), code},
                       {QStringLiteral("TIPO"), QStringLiteral("PNF")},
                       {QStringLiteral("CF"), company},
                       {QStringLiteral("PIVA"), companyVat},
                       {QStringLiteral("DENOMINAZIONEPNF"), QStringLiteral("L'ALBERO S.R.L.")},
                       {QStringLiteral("DATA_NASCITA"), null},
                       {QStringLiteral("RVIA"), QStringLiteral("VIA MILANO 2")},
                       {QStringLiteral("RCOMUNE"), QStringLiteral("MILANO")},
                       {QStringLiteral("RPROVINCIA"), QStringLiteral("MI")},
                       {QStringLiteral("RCAP"), null},
                       {QStringLiteral("SVIA"), QStringLiteral("VIA TORINO 3")},
                       {QStringLiteral("SCOMUNE"), QStringLiteral("MILANO")},
                       {QStringLiteral("SPROVINCIA"), QStringLiteral("MI")},
                       {QStringLiteral("SCAP"), QStringLiteral("")},
                       {QStringLiteral("SSTATO"), QStringLiteral("")},
                       {QStringLiteral("CAB_SPORTELLO"), QStringLiteral("03200")},
                       {QStringLiteral("RAMO_ATTIVITA"), QStringLiteral("600")},
                       {QStringLiteral("SETTORE_ATTIVITA"), QStringLiteral("430")}});
    // Inserts one account. Every account gets the same currency, the same opening balance (1000.5,
    // sign +) and closing balance (250.0, sign -), and a null closing date and RAP fields. Only
    // the owner, the number and the type vary. It captures db, code and null by reference.
    const auto account = [&](const QString& cf, const QString& piva, const QString& number,
                             const QString& type) {
        return insert(db, QStringLiteral("B_RAPPORTI"),
                      {{QStringLiteral("CODICE_UNIVOCO"), code},
                       {QStringLiteral("CF"), cf},
                       {QStringLiteral("PIVA"), piva},
                       {QStringLiteral("NUMERO_RAPPORTO"), number},
                       {QStringLiteral("TIPO_RAPPORTO"), type},
                       {QStringLiteral("DIVISA"), QStringLiteral("EUR")},
                       {QStringLiteral("DATA_ACCENSIONE"), QDate(2015, 5, 10)},
                       {QStringLiteral("DATA_ESTINZIONE"), null},
                       {QStringLiteral("DATA_VARIAZIONE"), conv::zeroDate()},
                       {QStringLiteral("DES_VARIAZIONE"), QStringLiteral("")},
                       {QStringLiteral("CAB_SPORTELLO"), QStringLiteral("03200")},
                       {QStringLiteral("SI_DATA_CONTABILE"), QDate(2024, 2, 1)},
                       {QStringLiteral("SI_DIVISA"), QStringLiteral("EUR")},
                       {QStringLiteral("SI_IMPORTO"), 1000.5},
                       {QStringLiteral("SI_SEGNO"), QStringLiteral("+")},
                       {QStringLiteral("SF_DATA_CONTABILE"), QDate(2024, 2, 29)},
                       {QStringLiteral("SF_DIVISA"), QStringLiteral("EUR")},
                       {QStringLiteral("SF_IMPORTO"), 250.0},
                       {QStringLiteral("SF_SEGNO"), QStringLiteral("-")},
                       {QStringLiteral("RAP_SEGNO"), null},
                       {QStringLiteral("RAP_IMPORTO"), null},
                       {QStringLiteral("RAP_DES"), QStringLiteral("")}});
    };
    // The person's joint account and second account come first, then the company's account under
    // the same number. The two rows for that number differ only in CF and PIVA.
    ok = ok && account(person, QStringLiteral(""), jointAccount, QStringLiteral("01"));
    ok = ok && account(person, QStringLiteral(""), QStringLiteral("DR002"), QStringLiteral("02"));
    ok = ok && account(company, companyVat, jointAccount, QStringLiteral("01"));
    // Stored out of order: the document lists them by number.
    auto second = movement(code, person, QStringLiteral(""), 2, null, 12.345, QStringLiteral("-"));
    // movement leaves out the account number and PROG_OPE, so they are added here. This row has
    // progressive 2, a null value date and 12.345 with sign -.
    second.insert(QStringLiteral("NUMERO_RAPPORTO"), jointAccount);
    second.insert(QStringLiteral("PROG_OPE"), 2);
    // Progressive 1 has a real value date and 1500.0 with an empty sign. Its executor is the
    // account's own subject.
    auto first = movement(code, person, QStringLiteral(""), 1, QDate(2024, 2, 3), 1500.0, QStringLiteral(""));
    first.insert(QStringLiteral("NUMERO_RAPPORTO"), jointAccount);
    first.insert(QStringLiteral("PROG_OPE"), 1);
    first.insert(QStringLiteral("CF_ESECUTORE"), QStringLiteral("RSSMRA80A01H501U"));
    first.insert(QStringLiteral("NOME_ESECUTORE"), QStringLiteral("MARIO"));
    first.insert(QStringLiteral("COGNOME_ESECUTORE"), QStringLiteral("ROSSI"));
    // The second insert runs only if the first succeeded. Both rows belong to the person on the
    // joint account.
    ok = ok && insert(db, QStringLiteral("B_OPERAZIONI"), second) &&
         insert(db, QStringLiteral("B_OPERAZIONI"), first);
    // The link sits on the company's copy of the joint account. It names a third natural person,
    // with PIVA_SC and the end date left NULL.
    ok = ok && insert(db, QStringLiteral("B_COLLEGAMENTI"),
                      {{QStringLiteral("CODICE_UNIVOCO"), code},
                       {QStringLiteral("CF"), company},
                       {QStringLiteral("PIVA"), companyVat},
                       {QStringLiteral("NUMERO_RAPPORTO"), jointAccount},
                       {QStringLiteral("PROG_COL"), 1},
                       {QStringLiteral("TIPO_COLLEGAMENTO"), QStringLiteral("02")},
                       {QStringLiteral("DATA_INIZIO"), QDate(2020, 1, 1)},
                       {QStringLiteral("DATA_FINE"), null},
                       {QStringLiteral("TIPOPF"), QStringLiteral("PF")},
                       {QStringLiteral("CF_SC"), QStringLiteral("BNCLRA85B41F205X")},
                       {QStringLiteral("PIVA_SC"), null},
                       {QStringLiteral("NOME"), QStringLiteral("LAURA")},
                       {QStringLiteral("COGNOME"), QStringLiteral("BIANCHI")}});
    // One value date for each off-account transaction: a real date, NULL, and the value
    // conv::zeroDate() returns.
    const QVariant valueDates[] = {QDate(2024, 2, 12), null, conv::zeroDate()};
    for (int i = 0; i < 3; ++i) {
        // For i = 0, 1, 2 the rows get number and PROG_OPX 1, 2, 3, amounts 100, 200 and 300 with
        // sign +, and registration days 2, 3 and 4. All of them belong to the company.
        auto off =
            movement(code, company, companyVat, i + 1, valueDates[i], 100.0 * (i + 1), QStringLiteral("+"));
        off.insert(QStringLiteral("PROG_OPX"), i + 1);
        ok = ok && insert(db, QStringLiteral("B_OEXTRA"), off);
    }
    // True only when the request and every answer row were inserted.
    return ok;
}

} // namespace responses

} // namespace vespo::test
