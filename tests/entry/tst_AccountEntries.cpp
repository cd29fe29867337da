/*
 * Tests the field checks, in-place normalisation and record conversion of AccountEntry and
 * AccountTransactionEntry. Each test starts from a form that passes every check and is keyed by
 * control name (trap(n) for accounts, tope(n) for transactions). changed() then overrides chosen
 * controls from a "field=value;field=value" string, and the map is copied into the form struct.
 * Data-driven rows each break one control and expect the control and message of the failure
 * reported. An empty field column means the change must pass.
 */
#include <QtTest>

#include "AccountEntry.h"
#include "AccountTransactionEntry.h"

using namespace vespo;

namespace {

// An account that passes every check, by control name.
QMap<QString, QString> goodAccount()
{
    // Several values are deliberately left unnormalised, such as "01012020", "31.12.2024", "1000"
    // and "2.500,5". The normalisation test expects check() to rewrite them.
    return {{"trap(1)", "C/C 1000"},    {"trap(2)", "01"},       {"trap(5)", "01012020"},
            {"trap(9)", "01/01/2024"},  {"trap(11)", "1000"},    {"trap(12)", "+"},
            {"trap(13)", "31.12.2024"}, {"trap(15)", "2.500,5"}, {"trap(16)", "-"}};
}

// Controls absent from the map become empty strings, because QMap::value returns a default value.
// For example, trap(4) is missing from the good account and so becomes an empty branch.
AccountForm accountForm(const QMap<QString, QString>& v)
{
    AccountForm f;
    f.number = v.value("trap(1)");
    f.typeCode = v.value("trap(2)");
    f.branch = v.value("trap(4)");
    f.opened = v.value("trap(5)");
    f.closed = v.value("trap(6)");
    f.changed = v.value("trap(7)");
    f.changeDescription = v.value("trap(8)");
    f.openingDate = v.value("trap(9)");
    f.openingAmount = v.value("trap(11)");
    f.openingSign = v.value("trap(12)");
    f.closingDate = v.value("trap(13)");
    f.closingAmount = v.value("trap(15)");
    f.closingSign = v.value("trap(16)");
    return f;
}

QMap<QString, QString> goodTransaction()
{
    return {{"tope(1)", "05/03/2024"},
            {"tope(2)", "060324"},
            {"tope(4)", "1234,5"},
            {"tope(5)", "+"},
            {"tope(6)", "001"},
            {"tope(10)", "Bonifico in uscita"},
            {"tope(7)", "RSSMRA80A01H501U"}};
}

AccountTransactionForm transactionForm(const QMap<QString, QString>& v)
{
    AccountTransactionForm f;
    f.registrationDate = v.value("tope(1)");
    f.valueDate = v.value("tope(2)");
    f.amount = v.value("tope(4)");
    f.sign = v.value("tope(5)");
    f.kindCode = v.value("tope(6)");
    f.description = v.value("tope(10)");
    f.executorFiscalCode = v.value("tope(7)");
    return f;
}

// "field=value;field=value" applied over a good form.
QMap<QString, QString> changed(QMap<QString, QString> form, const QString& changes)
{
    // Empty parts are skipped and each part is split at its first "=". For example, "trap(1)= "
    // sets trap(1) to a single space and "trap(2)=" sets it to "".
    for (const QString& change : changes.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype at = change.indexOf(QLatin1Char('='));
        form[change.left(at)] = change.mid(at + 1);
    }
    return form;
}

} // namespace

class AccountEntriesTest : public QObject
{
    Q_OBJECT

  private slots:
    void accountChecks_data();
    void accountChecks();
    void accountNormalised();
    void accountRecord();
    void transactionChecks_data();
    void transactionChecks();
    void transactionNormalised();
};

void AccountEntriesTest::accountChecks_data()
{
    QTest::addColumn<QString>("changes");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("message");
    // A number made of one space counts as missing, just like an empty one.
    QTest::newRow("1 numero") << "trap(1)= "
                              << "trap(1)"
                              << "Indicare il Numero del  Rapporto";
    QTest::newRow("2 tipo") << "trap(2)="
                            << "trap(2)"
                            << "Indicare il Tipo Rapporto";
    QTest::newRow("3 accensione vuota")
        << "trap(5)="
        << "trap(5)"
        << "Data ACCENSIONE rapporto non valida (Doppio click per calendario)";
    // 31/04/2021 is rejected because April has only 30 days.
    QTest::newRow("4 estinzione") << "trap(6)=31/04/2021"
                                  << "trap(6)"
                                  << "Data ESTINZIONE rapporto non valida (Doppio click per calendario)";
    QTest::newRow("5 variazione") << "trap(7)=ab/cd/ef"
                                  << "trap(7)"
                                  << "Data VARIAZIONE rapporto non valida (Doppio click per calendario)";
    QTest::newRow("6 variazione senza descrizione")
        << "trap(7)=01/06/2024"
        << "trap(8)"
        << "Indicare la descrizione della variazione del rapporto";
    // Day 00 makes the date invalid even though the month and year are valid.
    QTest::newRow("7 data saldo iniziale")
        << "trap(9)=00/01/2024"
        << "trap(9)"
        << "Data contabile SALDO INIZIALE non valida (Doppio click per calendario)";
    QTest::newRow("8 importo iniziale") << "trap(11)=abc"
                                        << "trap(11)"
                                        << "Importo SALDO INIZIALE non valido";
    QTest::newRow("9 segno iniziale") << "trap(12)=*"
                                      << "trap(12)"
                                      << "Segno SALDO INIZIALE non valido (indicare + oppure -)";
    QTest::newRow("10 data saldo finale")
        << "trap(13)="
        << "trap(13)"
        << "Data contabile SALDO FINALE non valida (Doppio click per calendario)";
    QTest::newRow("11 importo finale") << "trap(15)="
                                       << "trap(15)"
                                       << "Importo SALDO FINALE non valido";
    // Two sign characters are rejected; exactly one of + or - is expected.
    QTest::newRow("12 segno finale") << "trap(16)=+-"
                                     << "trap(16)"
                                     << "Segno SALDO FINALE non valido (indicare + oppure -)";
    // A change description without a change date is not an error.
    QTest::newRow("descrizione senza variazione") << "trap(8)=chiuso"
                                                  << ""
                                                  << "";
}

void AccountEntriesTest::accountChecks()
{
    QFETCH(QString, changes);
    QFETCH(QString, field);
    QFETCH(QString, message);
    AccountForm form = accountForm(changed(goodAccount(), changes));
    // check returns nothing when every control passes; otherwise it returns the first failure,
    // with its control, message and sub-tab.
    const auto failed = AccountEntry::check(form);
    if (field.isEmpty()) {
        QVERIFY2(!failed, failed ? qPrintable(failed->message) : "");
        return;
    }
    QVERIFY(failed);
    QCOMPARE(failed->field, field);
    QCOMPARE(failed->message, message);
    // Every account failure here is expected to name no sub-tab, shown as -1.
    QCOMPARE(failed->subTab, -1);
}

void AccountEntriesTest::accountNormalised()
{
    // check rewrites the form in place. Dates "01012020" and "31.12.2024" become dd/MM/yyyy, the
    // missing branch becomes "00000", and the currencies default to EUR. Amounts gain thousands
    // dots and two decimals, so "1000" becomes "1.000,00" and "2.500,5" becomes "2.500,50".
    AccountForm form = accountForm(goodAccount());
    QVERIFY(!AccountEntry::check(form));
    QCOMPARE(form.opened, QStringLiteral("01/01/2020"));
    QCOMPARE(form.closingDate, QStringLiteral("31/12/2024"));
    QCOMPARE(form.closed, QString());
    QCOMPARE(form.branch, QStringLiteral("00000"));
    QCOMPARE(form.currency, QStringLiteral("EUR"));
    QCOMPARE(form.openingCurrency, QStringLiteral("EUR"));
    QCOMPARE(form.closingCurrency, QStringLiteral("EUR"));
    QCOMPARE(form.openingAmount, QStringLiteral("1.000,00"));
    QCOMPARE(form.closingAmount, QStringLiteral("2.500,50"));
}

void AccountEntriesTest::accountRecord()
{
    AccountForm form = accountForm(goodAccount());
    // Invalid values in these two fields do not make check fail.
    form.furtherAmount = QStringLiteral("abc");
    form.furtherSign = QStringLiteral("?");
    QVERIFY(!AccountEntry::check(form));
    // The unparsable further amount "abc" is stored as 0.0, and the "?" sign is kept as typed.
    const Account a = AccountEntry::toRecord({"R", "CF", ""}, form);
    QCOMPARE(a.key(), (AccountKey{{"R", "CF", ""}, "C/C 1000"}));
    QVERIFY(a.closed.isValid() && a.changed.isValid()); // the zero date, not Null
    QCOMPARE(a.opening.amount, std::optional<double>(1000.0));
    QCOMPARE(a.closing.amount, std::optional<double>(2500.5));
    QCOMPARE(a.furtherAmount, std::optional<double>(0.0));
    QCOMPARE(a.furtherSign, QStringLiteral("?"));
    // Converting back shows the zero date as empty and formats the further amount as "0,00".
    const AccountForm shown = AccountEntry::toForm(a);
    QCOMPARE(shown.closed, QString());
    QCOMPARE(shown.opened, QStringLiteral("01/01/2020"));
    QCOMPARE(shown.furtherAmount, QStringLiteral("0,00"));
}

void AccountEntriesTest::transactionChecks_data()
{
    QTest::addColumn<QString>("changes");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("message");
    QTest::newRow("1 registrazione")
        << "tope(1)="
        << "tope(1)"
        << "Data REGISTRAZIONE operazione non valida (Doppio click per calendario)";
    // The unpadded date 1/2/2020 is rejected, while the good value is the six digits "060324".
    QTest::newRow("2 valuta") << "tope(2)=1/2/2020"
                              << "tope(2)"
                              << "Data VALUTA operazione non valida (Doppio click per calendario)";
    // A dot as decimal separator is rejected, while the good value "1234,5" uses a comma.
    QTest::newRow("3 importo") << "tope(4)=1234.5"
                               << "tope(4)"
                               << "Importo operazione non valido";
    QTest::newRow("4 segno") << "tope(5)="
                             << "tope(5)"
                             << "Segno operazione non valido (indicare + oppure -)";
    // An empty kind code is reported on the combo control cmb(3) rather than on tope(6).
    QTest::newRow("5 tipo") << "tope(6)="
                            << "cmb(3)"
                            << "Codice indagine (tipo movimento) non valido";
    QTest::newRow("6 descrizione") << "tope(10)=  "
                                   << "tope(10)"
                                   << "Descrizione operazione non valida";
    QTest::newRow("7 esecutore vuoto") << "tope(7)="
                                       << "tope(7)"
                                       << "Codice fiscale Esecutore non valido";
    // An eleven-digit code gets its own message, different from the one for an empty code.
    QTest::newRow("8 esecutore persona giuridica") << "tope(7)=01234567890"
                                                   << "tope(7)"
                                                   << "Codice Fiscale Esecutore errato";
    // A value date earlier than the registration date is accepted, and so is a lower-case fiscal
    // code.
    QTest::newRow("valuta prima della registrazione") << "tope(2)=01/03/2024"
                                                      << ""
                                                      << "";
    QTest::newRow("esecutore minuscolo") << "tope(7)=rssmra80a01h501u"
                                         << ""
                                         << "";
}

void AccountEntriesTest::transactionChecks()
{
    QFETCH(QString, changes);
    QFETCH(QString, field);
    QFETCH(QString, message);
    AccountTransactionForm form = transactionForm(changed(goodTransaction(), changes));
    const auto failed = AccountTransactionEntry::check(form);
    if (field.isEmpty()) {
        QVERIFY2(!failed, failed ? qPrintable(failed->message) : "");
        return;
    }
    QVERIFY(failed);
    QCOMPARE(failed->field, field);
    QCOMPARE(failed->message, message);
}

void AccountEntriesTest::transactionNormalised()
{
    AccountTransactionForm form = transactionForm(goodTransaction());
    QVERIFY(!AccountTransactionEntry::check(form));
    // "060324" is read as ddMMyy and becomes "06/03/2024", and the amount "1234,5" becomes
    // "1.234,50".
    QCOMPARE(form.valueDate, QStringLiteral("06/03/2024"));
    QCOMPARE(form.currency, QStringLiteral("EUR"));
    QCOMPARE(form.amount, QStringLiteral("1.234,50"));
    AccountTransaction row;
    // apply copies the checked form into the row. The booking date "05/03/2024" is read day first,
    // giving 5 March 2024.
    AccountTransactionEntry::apply(form, row);
    QCOMPARE(row.amount, std::optional<double>(1234.5));
    QCOMPARE(row.extraAccountCode, QStringLiteral("1"));
    QCOMPARE(row.bookingDate.date(), QDate(2024, 3, 5));
}

QTEST_GUILESS_MAIN(AccountEntriesTest)
#include "tst_AccountEntries.moc"
