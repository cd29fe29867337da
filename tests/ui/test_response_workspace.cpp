/*
 * Exercises the response page (FRIS) inside the workspace: the tree whose nodes open its tabs, the
 * negative and documentation panels, the subject form with its checks, save, delete and keyboard
 * path, plus screenshots. init seeds one request of type 1, starts the application, shows the
 * frame at 1366x768 and clicks Cmd_VAI, so that request is current in every test. Widgets are
 * found by object name through child<T>, and tree nodes by the key stored in their UserRole data
 * through clickNode. Data-driven tests take their cases from the matching _data tables. Results
 * are read back from ScriptedDialogs and from SQL rows joined with '|'.
 */
#include <QtTest>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include "AttachmentPolicy.h"
#include "Conversions.h"
#include "EntityTab.h"
#include "ErrorBar.h"
#include "FMDI.h"
#include "FMain.h"
#include "FRIS.h"
#include "ScriptedDialogs.h"
#include "Startup.h"
#include "TestHome.h"

using namespace vespo;

namespace {

// The code of the single seeded request; addSubject and the child-row inserts all attach to it.
const QString request = QStringLiteral("01234567890-R1");
const QString validFiscalCode = QStringLiteral("RSSMRA80A01H501U");

// Inserts a request header with dates as ddMMyyyy strings, progressive number '0',
// ESISTONO_RAPPORTI '1' and ESISTONO_OEXTRA '0'. A failed QVERIFY marks the test failed but
// returns only from this helper.
void addRequest(Database& db, const QString& code, const QString& type)
{
    QVERIFY(!db.exec(QStringLiteral("INSERT INTO A_DATIGENERALI (CODICE_UNIVOCO, CF_OPERATORE_FINANZIARIO, "
                                    "TIPO_RICHIESTA, DATA_RICHIESTA, DATA_INIZIO, DATA_FINE, "
                                    "INDAGINE_RESPONSABILE, NUMERO_PROGRESSIVO, ESISTONO_RAPPORTI, "
                                    "ESISTONO_OEXTRA, DIA_ESITO) VALUES (?, '01234567890', ?, '15032024', "
                                    "'01012023', '31122023', 'Mario Rossi', '0', '1', '0', '')"),
                     {code, type}));
}

// Adds a subject of the given kind to the fixed request; the name columns are always MARIO / '
// ROSSI' and the company name ALFA SPA.
void addSubject(Database& db, const QString& cf, const QString& piva, const QString& kind = "PF")
{
    QVERIFY(!db.exec(QStringLiteral("INSERT INTO B_SOGGETTI (CODICE_UNIVOCO, TIPO, CF, PIVA, NOME, COGNOME, "
                                    "DENOMINAZIONEPNF) VALUES (?, ?, ?, ?, 'MARIO', ' ROSSI', 'ALFA SPA')"),
                     {request, kind, cf, piva}));
}

} // namespace

class TestResponseWorkspace : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void init();
    void cleanup();
    void treeNodesOpenTheTabs();
    void requestStaysWhileAnswering();
    void preconditions_data();
    void preconditions();
    void negativeRegistration_data();
    void negativeRegistration();
    void negativeButtonWritesTheResponse();
    void documentationRequest();
    void subjectChecks_data();
    void subjectChecks();
    void legalPersonIsSaved();
    void refusedSaveKeepsNothing();
    void deleteTakesTheRowsHangingOnTheSubject();
    void keyboardOnlySubject();
    void emptyCodeTableCanBeLoaded();
    void screens();

  private:
    // FMain, the workspace that owns the request lists and the response page.
    FMain* main() { return m_frame->workspace(); }
    FRIS* fris() { return main()->response(); }
    // Searches the whole frame by object name. On a miss it logs the name, so the failing lookup
    // shows in the output, and returns null.
    template <typename T> T* child(const QString& name)
    {
        T* found = m_frame->findChild<T*>(name);
        if (!found)
            qWarning() << "no" << name;
        return found;
    }
    QLineEdit* edit(const QString& name) { return child<QLineEdit>(name); }
    QComboBox* combo(const QString& name) { return child<QComboBox>(name); }
    void clickNode(const QString& key);
    void fillValidSubject(const QString& kind);
    // Runs a query on the started database and returns one pipe-joined string per row.
    QStringList rows(const QString& sql) { return test::rows(*m_startup->database(), sql); }
    // The frame as shown, after the pending layout requests.
    QPixmap grab()
    {
        QCoreApplication::processEvents();
        return m_frame->grab();
    }
    // RIStab is the response page's tab widget; tab 0 is the negative page and 5 the extra-account
    // operations page, as the captions below show.
    int tabIndex() { return child<QTabWidget>("RIStab")->currentIndex(); }

    std::unique_ptr<test::TestHome> m_home;
    test::ScriptedDialogs m_dialogs;
    std::unique_ptr<Startup> m_startup;
    std::unique_ptr<FMDI> m_frame;
};

void TestResponseWorkspace::init()
{
    m_home = std::make_unique<test::TestHome>();
    QVERIFY(m_home->install());
    {
        auto db = m_home->open();
        addRequest(*db, request, QStringLiteral("1"));
    }
    m_dialogs = test::ScriptedDialogs();
    m_startup = std::make_unique<Startup>(m_home->path(), m_dialogs, test::TestHome::today());
    QVERIFY(m_startup->run());
    m_frame = std::make_unique<FMDI>(m_startup->settings(), *m_startup->database(), m_dialogs);
    // A fixed size, so the click positions and pictures do not depend on the platform's default
    // window size.
    m_frame->resize(1366, 768);
    m_frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_frame.get()));
    // Cmd_VAI opens the seeded request; the comparison below makes every test start with it
    // current.
    QTest::mouseClick(child<QPushButton>("Cmd_VAI"), Qt::LeftButton);
    QCOMPARE(main()->currentRequest(), request);
}

void TestResponseWorkspace::cleanup()
{
    m_frame.reset();
    m_startup.reset();
    m_home.reset();
}

// Walks every item of the Albero tree, collapsed branches included, and clicks the first whose
// UserRole data equals the key. scrollToItem makes the row visible, so its visual rect is valid,
// and the click lands on the centre of that rect in viewport coordinates. A missing key fails the
// test.
void TestResponseWorkspace::clickNode(const QString& key)
{
    auto* tree = child<QTreeWidget>("Albero");
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if ((*it)->data(0, Qt::UserRole).toString() != key)
            continue;
        tree->scrollToItem(*it);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(*it).center());
        return;
    }
    QFAIL(qPrintable(QStringLiteral("no node ") + key));
}

void TestResponseWorkspace::treeNodesOpenTheTabs()
{
    // Giving the request a response date moves it to the answered requests, which the CGE button
    // shows.
    QVERIFY(!m_startup->database()->exec(
        QStringLiteral("UPDATE A_DATIGENERALI SET DATA_RISPOSTA='02/04/2024', NUMERO_PROGRESSIVO='0'")));
    QTest::mouseClick(child<QPushButton>("CGE"), Qt::LeftButton); // now an answered request
    QCOMPARE(main()->currentRequest(), request);
    clickNode(QStringLiteral("NRIS"));
    QVERIFY(child<QWidget>("FRIS")->isVisible());
    QVERIFY(!child<QWidget>("FRIC")->isVisible());
    QCOMPARE(tabIndex(), 0);
    // The header of the request.
    QCOMPARE(edit("tris(7)")->text(), request);
    // The stored '15032024' is shown as 15/03/2024.
    QCOMPARE(edit("tris(8)")->text(), QString("15/03/2024"));
    QCOMPARE(edit("tris(12)")->text(), QString("Mario Rossi"));
    QCOMPARE(edit("tris(0)")->text(), QString("02/04/2024"));
    QCOMPARE(edit("tris(1)")->text(), QString("1"));
    // The boxes show the inverse of the stored flags. ESISTONO_RAPPORTI '1' leaves RADG34
    // unchecked, and ESISTONO_OEXTRA '0' checks RADG35.
    QVERIFY(!child<QCheckBox>("RADG34")->isChecked());
    QVERIFY(child<QCheckBox>("RADG35")->isChecked());
    QVERIFY(!m_frame->findChild<QLineEdit*>("tris(11)"));
    // The captions are compared exactly, including their leading and trailing spaces.
    const QStringList captions{"  Negativa / Doc.", "  Soggetti",      "  Rapporti ",
                               "  Operazioni ",     "  Collegamenti ", "  Op. Extraconto"};
    for (int i = 0; i < captions.size(); ++i)
        QCOMPARE(child<QTabWidget>("RIStab")->tabText(i), captions[i]);

    // The subject is added after the page is open. Clicking NRIS6 still selects it, which shows
    // that the node reloads the subjects.
    addSubject(*m_startup->database(), validFiscalCode, QString());
    clickNode(QStringLiteral("NRIS6"));
    QCOMPARE(tabIndex(), 5);
    QCOMPARE(fris()->selection().subjectFiscalCode, validFiscalCode);
    QCOMPARE(edit("tris(3)")->text(), QString("MARIO ROSSI"));
    QVERIFY(edit("tris(2)")->isVisible());
    QVERIFY(!child<QLabel>("rap_lab")->isVisible());
    clickNode(QStringLiteral("NRIS2"));
    QCOMPARE(tabIndex(), 1);
    // Back to the list: the subject is forgotten.
    clickNode(QStringLiteral("NRIC"));
    QVERIFY(child<QWidget>("FRIC")->isVisible());
    QVERIFY(!fris()->selection().hasSubject());
    QCOMPARE(m_dialogs.texts(), QStringList());
}

void TestResponseWorkspace::requestStaysWhileAnswering()
{
    Database& db = *m_startup->database();
    // A second request keeps the list non-empty once the first is deleted below.
    QVERIFY(!db.exec(
        QStringLiteral("INSERT INTO A_DATIGENERALI (CODICE_UNIVOCO, DIA_ESITO) VALUES ('ALTRA', '')")));
    main()->rebuildList();
    QCOMPARE(main()->currentRequest(), request);
    clickNode(QStringLiteral("NRIS1"));
    // Answered elsewhere (a response file), the request leaves the list shown but stays the one answered.
    QVERIFY(!db.exec(
        QStringLiteral("UPDATE A_DATIGENERALI SET DATA_RISPOSTA='05/03/2024' WHERE CODICE_UNIVOCO=?"),
        {request}));
    // After the answer the request no longer belongs to the list being shown, yet rebuildList
    // keeps it current and the response page stays open.
    main()->rebuildList();
    QCOMPARE(main()->currentRequest(), request);
    QCOMPARE(fris()->selection().request, request);
    QVERIFY(child<QWidget>("FRIS")->isVisible());
    // Deleted, it is gone: the request list shows again.
    QVERIFY(!db.exec(QStringLiteral("DELETE FROM A_DATIGENERALI WHERE CODICE_UNIVOCO=?"), {request}));
    // After the delete, the current request falls to the only one left, ALTRA, and the list page
    // replaces the response page.
    main()->rebuildList();
    QCOMPARE(main()->currentRequest(), QString("ALTRA"));
    QVERIFY(child<QWidget>("FRIC")->isVisible());
    QVERIFY(!child<QWidget>("FRIS")->isVisible());
}

// Each row names a tree node, whether a subject exists first, the expected error text and title,
// and the tab the page ends on. An empty message means no dialog at all. For example, NRIS4 with a
// subject but no accounts complains that an account is missing and stays on tab 2. NRIS6 with a
// subject needs no account and reaches tab 5.
void TestResponseWorkspace::preconditions_data()
{
    QTest::addColumn<QString>("node");
    QTest::addColumn<bool>("subject");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("tab");
    const QString noSubject = "Soggetto non selezionato";
    const QString noAccount = "Rapporto non selezionato";
    QTest::newRow("Rapporti without subjects")
        << "NRIS3" << false << "Registrare un soggetto a cui attribuire un rapporto" << noSubject << 1;
    QTest::newRow("Operazioni without subjects")
        << "NRIS4" << false << "Registrare un soggetto a cui attribuire un rapporto" << noSubject << 1;
    QTest::newRow("Collegamenti without subjects")
        << "NRIS5" << false << "Registrare un soggetto a cui attribuire un rapporto" << noSubject << 1;
    QTest::newRow("Extra Conto without subjects")
        << "NRIS6" << false << "Registrare un soggetto a cui attribuire operazioni Extra Conto" << noSubject
        << 1;
    QTest::newRow("Operazioni without accounts")
        << "NRIS4" << true << "Registrare un rapporto a cui attribuire operazioni" << noAccount << 2;
    QTest::newRow("Collegamenti without accounts")
        << "NRIS5" << true << "Registrare un rapporto a cui attribuire collegamenti" << noAccount << 2;
    QTest::newRow("Rapporti with a subject") << "NRIS3" << true << ""
                                             << "" << 2;
    QTest::newRow("Extra Conto without accounts") << "NRIS6" << true << ""
                                                  << "" << 5;
}

void TestResponseWorkspace::preconditions()
{
    QFETCH(QString, node);
    QFETCH(bool, subject);
    QFETCH(QString, message);
    QFETCH(QString, title);
    QFETCH(int, tab);
    // With a subject present, landing on any of these tabs selects it, which the last comparison
    // checks.
    if (subject)
        addSubject(*m_startup->database(), validFiscalCode, QString());
    clickNode(node);
    QCOMPARE(m_dialogs.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    if (!message.isEmpty()) {
        QCOMPARE(m_dialogs.last().title, title);
        // Precondition messages use the critical icon.
        QCOMPARE(m_dialogs.last().icon, Icon::Critical);
    }
    QCOMPARE(tabIndex(), tab);
    QCOMPARE(fris()->selection().hasSubject(), subject);
}

// expected joins the six selected columns in order. For "both boxes, blank date": the checked
// boxes store 0|0, the blank date leaves DATA_RISPOSTA null and DTRIS empty, then progressive 3
// and total 1. For "a date, no box": both flags are 1, and 05/03/2024 is also stored as DTRIS
// 20240305.
void TestResponseWorkspace::negativeRegistration_data()
{
    QTest::addColumn<bool>("noAccounts");
    QTest::addColumn<bool>("noOffAccount");
    QTest::addColumn<QString>("date");
    QTest::addColumn<bool>("keyboard");
    QTest::addColumn<QString>("expected"); // ESISTONO_RAPPORTI|ESISTONO_OEXTRA|DATA_RISPOSTA|DTRIS|NUMERO_*
    // The blank date is two spaces, so it exercises the trimming rather than an empty field.
    QTest::newRow("both boxes, blank date") << true << true << "  " << false << "0|0|<null>||3|1";
    QTest::newRow("a date, no box") << false << false << "05/03/2024" << false
                                    << "1|1|05/03/2024|20240305|3|1";
    QTest::newRow("Ctrl+Enter") << true << false << "05/03/2024" << true << "0|1|05/03/2024|20240305|3|1";
}

void TestResponseWorkspace::negativeRegistration()
{
    QFETCH(bool, noAccounts);
    QFETCH(bool, noOffAccount);
    QFETCH(QString, date);
    QFETCH(bool, keyboard);
    QFETCH(QString, expected);
    clickNode(QStringLiteral("NRIS1"));
    QVERIFY(child<QGroupBox>("Frn")->isVisible());
    QVERIFY(!child<QGroupBox>("FDoc")->isVisible());
    child<QCheckBox>("RADG34")->setChecked(noAccounts);
    child<QCheckBox>("RADG35")->setChecked(noOffAccount);
    edit("tris(0)")->setText(date);
    edit("tris(1)")->setText(QStringLiteral("3"));
    // Ctrl+Return on the checkbox registers the answer just as the cmd(21) button does.
    if (keyboard)
        QTest::keyClick(child<QCheckBox>("RADG34"), Qt::Key_Return, Qt::ControlModifier);
    else
        QTest::mouseClick(child<QPushButton>("cmd(21)"), Qt::LeftButton);
    QCOMPARE(m_dialogs.texts(), QStringList{"Risposta Negativa registrata"});
    QCOMPARE(m_dialogs.last().title, QString("Conferma"));
    QCOMPARE(m_dialogs.last().icon, Icon::Information);
    QCOMPARE(rows("SELECT ESISTONO_RAPPORTI, ESISTONO_OEXTRA, DATA_RISPOSTA, DTRIS, NUMERO_PROGRESSIVO, "
                  "NUMERO_TOTALE FROM A_DATIGENERALI"),
             QStringList{expected});

    // The spy only counts the emission of negativeResponseRequested; no file path is queued in
    // this test.
    QSignalSpy spy(fris(), &FRIS::negativeResponseRequested);
    QTest::mouseClick(child<QPushButton>("cmd_risneg"), Qt::LeftButton);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(child<QPushButton>("cmd_risneg")->text(), QString("Crea Risposta NEGATIVA in formato XML "));
}

void TestResponseWorkspace::negativeButtonWritesTheResponse()
{
    // The attachment policy is fixed for responses, and the path is queued before the click, so
    // the only dialog left is the completion message.
    m_startup->settings().policy.set(AttachmentPolicy::Operation::Response, AttachmentPolicy::Mode::Never);
    clickNode(QStringLiteral("NRIS1"));
    child<QCheckBox>("RADG34")->setChecked(false);
    edit("tris(0)")->setText(QStringLiteral("05/03/2026"));
    edit("tris(1)")->setText(QStringLiteral("2"));
    const QString path = m_home->file(QStringLiteral("risposta.xml"));
    m_dialogs.shown.clear();
    m_dialogs.answerFile(path);
    QTest::mouseClick(child<QPushButton>("cmd_risneg"), Qt::LeftButton);

    // The answer recorded as negative, the file written, the request lists shown again.
    QVERIFY(QFile::exists(path));
    QCOMPARE(m_dialogs.texts().size(), 1);
    QVERIFY(m_dialogs.texts().constFirst().contains(QStringLiteral("*** RISPOSTA NEGATIVA  ***")));
    // The row is expected to read 0|0 even though RADG34 was unchecked before writing. The date
    // carries the " (Negativa)" suffix and the progressive keeps the typed 2.
    QCOMPARE(rows("SELECT ESISTONO_RAPPORTI, ESISTONO_OEXTRA, DATA_RISPOSTA, NUMERO_PROGRESSIVO FROM "
                  "A_DATIGENERALI"),
             QStringList{"0|0|05/03/2026 (Negativa)|2"});
    // After writing, the workspace leaves the response page and shows the request list.
    QVERIFY(!fris()->isVisible());
    QVERIFY(child<QWidget>("FRIC")->isVisible());
}

void TestResponseWorkspace::documentationRequest()
{
    // Type '4' turns the request into one for further documentation. rebuildList reloads it before
    // the page opens.
    QVERIFY(!m_startup->database()->exec(QStringLiteral("UPDATE A_DATIGENERALI SET TIPO_RICHIESTA='4'")));
    main()->rebuildList();
    const QStringList before = rows("SELECT * FROM A_DATIGENERALI");
    clickNode(QStringLiteral("NRIS1"));
    QVERIFY(!child<QGroupBox>("Frn")->isVisible());
    QVERIFY(!child<QPushButton>("cmd(21)")->isVisible());
    QVERIFY(child<QGroupBox>("FDoc")->isVisible());
    // Called directly, because the cmd(21) button is hidden for this type; the unchanged row and
    // the empty dialog list show the command does nothing.
    fris()->command(21); // ignored for a request of further documentation
    QCOMPARE(m_dialogs.texts(), QStringList());
    QCOMPARE(rows("SELECT * FROM A_DATIGENERALI"), before);
    QSignalSpy spy(fris(), &FRIS::documentationResponseRequested);
    auto* create = child<QPushButton>("Cmd_RisDOC");
    QCOMPARE(create->text(), QString("Crea Risposta PER ULTERIORE DOCUMENTAZIONE  in formato XML "));
    QTest::mouseClick(create, Qt::LeftButton);
    QCOMPARE(spy.size(), 1);
}

// Starts a new subject with cmd(1), checks the ITA / ITALIA defaults, then fills a form that
// passes every check for the given kind. PF gets only the fiscal code and PNF only the VAT number;
// the other fields are filled for both kinds. The comuni are editable combos, so they take edit
// text rather than a selected item.
void TestResponseWorkspace::fillValidSubject(const QString& kind)
{
    QTest::mouseClick(child<QPushButton>("cmd(1)"), Qt::LeftButton);
    QCOMPARE(edit("tsog(16)")->text(), QString("ITA"));
    QCOMPARE(combo("sta(2)")->currentText(), QString("ITALIA"));
    combo("cmb(1)")->setCurrentIndex(combo("cmb(1)")->findText(kind));
    const QList<QPair<const char*, QString>> texts{
        {"tsog(2)", kind == "PF" ? validFiscalCode : QString()},
        {"tsog(3)", kind == "PF" ? QString() : QStringLiteral("01234567890")},
        {"tsog(4)", "BETA SRL"},
        {"tsog(5)", "MARIO"},
        {"tsog(6)", "ROSSI"},
        {"tsog(9)", "01/01/1980"},
        {"tsog(12)", "VIA ROMA 1"},
        {"tsog(13)", "00100"},
        {"tsog(15)", "RM"},
        {"tsog(17)", "VIA MILANO 2"},
        {"tsog(18)", "20100"},
        {"tsog(20)", "MI"}};
    for (const auto& [name, text] : texts)
        edit(QString::fromLatin1(name))->setText(text);
    combo("com(1)")->setEditText(QStringLiteral("ROMA"));
    combo("com(2)")->setEditText(QStringLiteral("ROMA"));
    combo("com(3)")->setEditText(QStringLiteral("MILANO"));
}

// Each case starts from a valid form and breaks one field. The row name is "kind field", and
// subTab is the inner tab that must be brought forward to show that field. For example, "PF
// tsog(9)" with 31/02/1980 is an impossible date and must switch to subTab 1.
void TestResponseWorkspace::subjectChecks_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("subTab");
    const auto row = [](const char* kind, const char* field, const char* value, const char* message,
                        int subTab) {
        QTest::addRow("%s %s", kind, field) << kind << field << value << QString::fromUtf8(message) << subTab;
    };
    // The empty kind stands for no person type chosen: the form is filled as PF and then the combo
    // is cleared.
    row("", "cmb(1)", "", "Indicare il Tipo Persona (Fisica - Non Fisica)", 0);
    row("PF", "tsog(2)", "", "Indicare il Codice Fiscale e/o la Partita Iva", 0);
    row("PF", "tsog(6)", "", "Indicare il Cognome/Nome della Persona Fisica", 0);
    row("PF", "tsog(2)", "RSSMRA80A01H501X", "Codice Fiscale errato", 0);
    row("PF", "tsog(9)", "31/02/1980", "Data di nascita errata (Doppio click per calendario)", 1);
    row("PF", "com(1)", "", "Indicare il comune di nascita della Persona Fisica", 1);
    row("PF", "tsog(11)", "", "Indicare lo stato di nascita della Persona Fisica", 1);
    row("PF", "tsog(12)", "", "Indicare l'indirizzo di residenza della Persona Fisica", 2);
    row("PF", "tsog(16)", "", "Indicare lo stato di residenza della Persona Fisica", 2);
    row("PF", "tsog(13)", "", "Indicare il cap di residenza della Persona Fisica", 2);
    row("PF", "com(2)", "", "Indicare il comune di residenza della Persona Fisica", 2);
    row("PF", "tsog(15)", "", "Indicare la provincia di residenza della Persona Fisica", 2);
    row("PNF", "tsog(4)", "", "Indicare la Denominazione della Persona Giuridica", 0);
    row("PNF", "tsog(17)", "", "Indicare l'indirizzo della sede della persona giuridica", 3);
    row("PNF", "tsog(21)", "", "Indicare lo stato della sede della persona giuridica", 3);
    row("PNF", "tsog(18)", "", "Indicare il cap della sede della persona giuridica", 3);
    row("PNF", "com(3)", "", "Indicare il comune della sede della persona giuridica", 3);
    row("PNF", "tsog(20)", "", "Indicare la provincia della sede della persona giuridica", 3);
}

void TestResponseWorkspace::subjectChecks()
{
    QFETCH(QString, kind);
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, message);
    QFETCH(int, subTab);
    clickNode(QStringLiteral("NRIS2"));
    fillValidSubject(kind.isEmpty() ? QStringLiteral("PF") : kind);
    // For an empty fiscal code, the VAT field is cleared as well, so neither code is present.
    if (kind.isEmpty())
        combo("cmb(1)")->setCurrentIndex(-1);
    else if (field == "tsog(2)" && value.isEmpty())
        edit("tsog(3)")->clear();
    // The field is a line edit or an editable combo. cmb(1) is left alone here because it was
    // already cleared above.
    if (auto* e = m_frame->findChild<QLineEdit*>(field))
        e->setText(value);
    else if (field != "cmb(1)")
        combo(field)->setEditText(value);
    // Another inner tab is shown first, so the check must switch to subTab itself.
    child<QTabWidget>("RISsogTab")->setCurrentIndex(subTab == 0 ? 3 : 0);
    QTest::mouseClick(child<QPushButton>("cmd(3)"), Qt::LeftButton);
    QCOMPARE(child<QLabel>("Lerr")->text(), message);
    QVERIFY(child<QWidget>("Ferr")->isVisible());
    // The error bar keeps a pointer to the offending widget, and its object name must match the
    // field broken in this case.
    QCOMPARE(child<ErrorBar>("Ferr")->field()->objectName(), field);
    QCOMPARE(child<QTabWidget>("RISsogTab")->currentIndex(), subTab);
    QCOMPARE(rows("SELECT CF FROM B_SOGGETTI"), QStringList());
    QCOMPARE(m_dialogs.texts(), QStringList());
    // A refused save leaves the form in adding mode with nothing stored.
    QVERIFY(fris()->entityTab(FRIS::Subjects)->adding());
}

void TestResponseWorkspace::legalPersonIsSaved()
{
    clickNode(QStringLiteral("NRIS2"));
    fillValidSubject(QStringLiteral("PNF"));
    // A legal person needs no birth date; the empty field is stored as the zero date checked
    // below.
    edit("tsog(9)")->clear();
    // Saving a subject also writes the header. The response date typed here comes back as DTRIS
    // 20240305, with progressive and total both 1.
    edit("tris(0)")->setText(QStringLiteral("05/03/2024"));
    QTest::mouseClick(child<QPushButton>("cmd(3)"), Qt::LeftButton);
    QCOMPARE(m_dialogs.texts(), QStringList{"    Dati aggiornati          "});
    QCOMPARE(m_dialogs.last().title, QString("Conferma"));
    // CAB_SPORTELLO is expected as 00000 and SSTATO as ITA, the country default the form starts
    // with.
    QCOMPARE(rows("SELECT TIPO, CF, PIVA, DENOMINAZIONEPNF, SVIA, SCOMUNE, SPROVINCIA, SCAP, SSTATO, "
                  "CAB_SPORTELLO FROM B_SOGGETTI"),
             QStringList{"PNF||01234567890|BETA SRL|VIA MILANO 2|MILANO|MI|20100|ITA|00000"});
    Query q = m_startup->database()->query(QStringLiteral("SELECT DATA_NASCITA FROM B_SOGGETTI"));
    QVERIFY(q.next());
    QVERIFY(conv::isZeroDate(conv::toDate(q.value(0))));
    QCOMPARE(rows("SELECT DATA_RISPOSTA, DTRIS, NUMERO_PROGRESSIVO, NUMERO_TOTALE FROM A_DATIGENERALI"),
             QStringList{"05/03/2024|20240305|1|1"});
    // The list reload shows the saved subject, its CAB and the context strip.
    QVERIFY(!fris()->entityTab(FRIS::Subjects)->adding());
    QCOMPARE(edit("tsog(22)")->text(), QString("00000"));
    QCOMPARE(edit("tris(2)")->text(), QString("01234567890"));
    QCOMPARE(edit("tris(3)")->text(), QString("BETA SRL"));
}

void TestResponseWorkspace::refusedSaveKeepsNothing()
{
    // The trigger aborts every update of the header, so the save fails partway through.
    QVERIFY(
        !m_startup->database()->exec(QStringLiteral("CREATE TRIGGER rifiuta BEFORE UPDATE ON A_DATIGENERALI "
                                                    "BEGIN SELECT RAISE(ABORT, 'modifica rifiutata'); END")));
    clickNode(QStringLiteral("NRIS2"));
    fillValidSubject(QStringLiteral("PF"));
    QTest::mouseClick(child<QPushButton>("cmd(3)"), Qt::LeftButton);
    // One critical dialog carries the database's message. No subject row remains, and the typed
    // values stay in the form.
    QCOMPARE(m_dialogs.shown.size(), 1);
    QVERIFY(m_dialogs.last().text.contains(QLatin1String("modifica rifiutata")));
    QCOMPARE(m_dialogs.last().icon, Icon::Critical);
    QCOMPARE(rows("SELECT CF FROM B_SOGGETTI"), QStringList());
    QVERIFY(fris()->entityTab(FRIS::Subjects)->adding());
    QCOMPARE(edit("tsog(2)")->text(), validFiscalCode); // the typed subject stays
}

// Two subjects share the request, each with one account, two operations, one link and one
// extra-account operation, so the counts start at 2 2 4 2 2. Deleting a subject first asks for
// confirmation, with No as the default. When rows hang on the subject, a second question lists
// them by number.
void TestResponseWorkspace::deleteTakesTheRowsHangingOnTheSubject()
{
    Database& db = *m_startup->database();
    addSubject(db, validFiscalCode, QString());
    addSubject(db, QString(), QStringLiteral("01234567890"), QStringLiteral("PNF"));
    for (const QString& cf : {validFiscalCode, QString()}) {
        const QString piva = cf.isEmpty() ? QStringLiteral("01234567890") : QString();
        QVERIFY(!db.exec(QStringLiteral("INSERT INTO B_RAPPORTI (CODICE_UNIVOCO, CF, PIVA, NUMERO_RAPPORTO) "
                                        "VALUES (?, ?, ?, 'C1')"),
                         {request, cf, piva}));
        for (int n : {1, 2})
            QVERIFY(!db.exec(QStringLiteral("INSERT INTO B_OPERAZIONI (CODICE_UNIVOCO, CF, PIVA, "
                                            "NUMERO_RAPPORTO, PROG_OPE) VALUES (?, ?, ?, 'C1', ?)"),
                             {request, cf, piva, n}));
        QVERIFY(!db.exec(QStringLiteral("INSERT INTO B_COLLEGAMENTI (CODICE_UNIVOCO, CF, PIVA, "
                                        "NUMERO_RAPPORTO, PROG_COL) VALUES (?, ?, ?, 'C1', 1)"),
                         {request, cf, piva}));
        QVERIFY(!db.exec(QStringLiteral("INSERT INTO B_OEXTRA (CODICE_UNIVOCO, CF, PIVA, PROG_OPX) "
                                        "VALUES (?, ?, ?, 1)"),
                         {request, cf, piva}));
    }
    // Counts five tables in a fixed order and returns them space-separated, e.g. "2 2 4 2 2".
    const auto counts = [&] {
        QStringList n;
        for (const char* table : {"B_SOGGETTI", "B_RAPPORTI", "B_OPERAZIONI", "B_COLLEGAMENTI", "B_OEXTRA"})
            n << rows(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(table));
        return n.join(QLatin1Char(' '));
    };
    clickNode(QStringLiteral("NRIS2"));
    // Whichever subject the tab selects first is the one deleted; the check below works for
    // either.
    const QString selected = fris()->selection().subjectFiscalCode;

    // No at the second question: nothing goes.
    m_dialogs.answer(Answer::Yes);
    m_dialogs.answer(Answer::No);
    QTest::mouseClick(child<QPushButton>("cmd(2)"), Qt::LeftButton);
    QCOMPARE(m_dialogs.shown.size(), 2);
    QCOMPARE(m_dialogs.shown[0].text, QString("Sei sicuro di voler cancellare questo soggetto?"));
    QCOMPARE(m_dialogs.shown[0].title, QString("Conferma Eliminazione Definitiva"));
    QCOMPARE(m_dialogs.shown[0].defaultButton, Answer::No);
    QCOMPARE(
        m_dialogs.shown[1].text,
        QString("Al soggetto sono collegati 1 rapporti, 2 operazioni, 1 collegamenti e 1 operazioni Extra "
                "Conto.\rEliminarli insieme al soggetto?"));
    QCOMPARE(counts(), QString("2 2 4 2 2"));

    // Yes, Yes: the subject and its rows go, the other subject keeps its own.
    m_dialogs.answer(Answer::Yes);
    m_dialogs.answer(Answer::Yes);
    QTest::mouseClick(child<QPushButton>("cmd(2)"), Qt::LeftButton);
    QCOMPARE(counts(), QString("1 1 2 1 1"));
    // The surviving operation 1 must belong to the subject not deleted.
    QCOMPARE(rows("SELECT CF, PIVA FROM B_OPERAZIONI WHERE PROG_OPE=1"),
             QStringList{selected == validFiscalCode ? "|01234567890" : validFiscalCode + "|"});
    // The last subject has nothing left hanging on it after its rows are gone: one question.
    QVERIFY(!db.exec(QStringLiteral("DELETE FROM B_RAPPORTI")));
    QVERIFY(!db.exec(QStringLiteral("DELETE FROM B_OPERAZIONI")));
    QVERIFY(!db.exec(QStringLiteral("DELETE FROM B_COLLEGAMENTI")));
    QVERIFY(!db.exec(QStringLiteral("DELETE FROM B_OEXTRA")));
    m_dialogs.shown.clear();
    // With no rows left hanging, a single Yes is enough.
    m_dialogs.answer(Answer::Yes);
    QTest::mouseClick(child<QPushButton>("cmd(2)"), Qt::LeftButton);
    QCOMPARE(m_dialogs.shown.size(), 1);
    QCOMPARE(counts(), QString("0 0 0 0 0"));
    QVERIFY(!fris()->selection().hasSubject());
    // Zero means every question asked had a queued answer.
    QCOMPARE(m_dialogs.unscripted, 0);
}

// Builds a legal person using only the keyboard. Return moves focus along a fixed order of fields,
// and Ctrl+Return saves.
void TestResponseWorkspace::keyboardOnlySubject()
{
    clickNode(QStringLiteral("NRIS2"));
    auto* add = child<QPushButton>("cmd(1)");
    add->setFocus();
    QTest::keyClick(add, Qt::Key_Space);
    QVERIFY(fris()->entityTab(FRIS::Subjects)->adding());
    // Types the text into whatever has focus, then presses Return on the widget focused
    // afterwards, which may differ if typing moved focus.
    const auto type = [](const QString& text) {
        QWidget* w = QApplication::focusWidget();
        QVERIFY(w);
        if (!text.isEmpty())
            QTest::keyClicks(w, text);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    };
    // Focus may sit on an inner widget, such as a combo's line edit. The lambda climbs to the
    // nearest ancestor whose name contains '(' and returns its name, or an empty string.
    const auto focused = [] {
        QWidget* w = QApplication::focusWidget();
        while (w && !w->objectName().contains(QLatin1Char('(')))
            w = w->parentWidget();
        return w ? w->objectName() : QString();
    };
    QCOMPARE(focused(), QString("cmb(1)"));
    type("PNF");
    QCOMPARE(combo("cmb(1)")->currentText(), QString("PNF"));
    QCOMPARE(focused(), QString("tsog(2)"));
    type("");
    QCOMPARE(focused(), QString("tsog(3)"));
    type("01234567890");
    QCOMPARE(focused(), QString("tsog(4)"));
    type("GAMMA SPA");
    // After the fields shared with physical persons, the focus order crosses the birth and
    // residence tabs. The fields are left empty, which the legal person allows.
    for (const char* next : {"tsog(5)", "tsog(6)", "cmb(7)", "tsog(8)", "tsog(22)", "tsog(9)", "com(1)",
                             "sta(4)", "tsog(12)", "com(2)", "tsog(15)", "tsog(13)", "sta(2)"}) {
        QCOMPARE(focused(), QString(next));
        type("");
    }
    // Leaving sta(2) brings forward inner tab 3, where the seat fields are.
    QCOMPARE(child<QTabWidget>("RISsogTab")->currentIndex(), 3);
    QCOMPARE(focused(), QString("tsog(17)"));
    type("VIA TORINO 3");
    QCOMPARE(focused(), QString("com(3)"));
    QTest::keyClicks(combo("com(3)"), "TORINO");
    QCOMPARE(combo("com(3)")->currentText(), QString("TORINO"));
    // The type-ahead may have opened the list: Enter takes the entry, then moves on.
    if (combo("com(3)")->view()->isVisible())
        QTest::keyClick(combo("com(3)")->view(), Qt::Key_Return);
    QVERIFY(!combo("com(3)")->view()->isVisible());
    // Offscreen, nothing gives the focus back to the window when the list closes.
    QApplication::setActiveWindow(m_frame.get());
    combo("com(3)")->setFocus();
    QTest::keyClick(combo("com(3)"), Qt::Key_Return);
    QCOMPARE(focused(), QString("tsog(20)"));
    // The province and postcode are typed only if the form has not filled them already.
    if (edit("tsog(20)")->text().isEmpty())
        QTest::keyClicks(edit("tsog(20)"), "TO");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(focused(), QString("tsog(18)"));
    if (edit("tsog(18)")->text().isEmpty())
        QTest::keyClicks(edit("tsog(18)"), "10100");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(m_dialogs.texts(), QStringList{"    Dati aggiornati          "});
    QCOMPARE(rows("SELECT TIPO, PIVA, DENOMINAZIONEPNF, SVIA, SCOMUNE, SSTATO FROM B_SOGGETTI"),
             QStringList{"PNF|01234567890|GAMMA SPA|VIA TORINO 3|TORINO|ITA"});
}

// cmd(1) opens a new subject, and the empty branch table shows a notice next to cmb(7) but none
// next to sta(2). A two-row CSV with a header is written and loaded through carica_cmb(7). This
// fills the combo and hides the notice.
void TestResponseWorkspace::emptyCodeTableCanBeLoaded()
{
    // A fresh installation has no branches: the list says so and offers to load them.
    clickNode(QStringLiteral("NRIS2"));
    QTest::mouseClick(child<QPushButton>("cmd(1)"), Qt::LeftButton);
    auto* notice = child<QWidget>("vuota_cmb(7)");
    QVERIFY(notice && notice->isVisible());
    QVERIFY(notice->findChild<QLabel*>()->text().startsWith(
        QStringLiteral("Tabella dei rami di attività vuota")));
    QVERIFY(!m_frame->findChild<QWidget*>("vuota_sta(2)") ||
            !m_frame->findChild<QWidget*>("vuota_sta(2)")->isVisible());
    m_home->writeFile(QStringLiteral("rami.csv"), "COD;DES\n01;AGRICOLTURA\n02;INDUSTRIA\n");
    m_dialogs.answerFile(m_home->file(QStringLiteral("rami.csv")));
    QTest::mouseClick(child<QPushButton>("carica_cmb(7)"), Qt::LeftButton);
    QCOMPARE(m_dialogs.texts(), QStringList{"Tabella T_RAMO caricata: 2 righe"});
    QVERIFY(!notice->isVisible());
    QCOMPARE(combo("cmb(7)")->count(), 2);
    combo("cmb(7)")->setCurrentIndex(1);
    // setCurrentIndex does not emit textActivated, which Qt sends only for user choices. It is
    // emitted by hand so the code of the chosen branch, 02 for INDUSTRIA, reaches tsog(7).
    Q_EMIT combo("cmb(7)")->textActivated(QStringLiteral("INDUSTRIA"));
    QCOMPARE(edit("tsog(7)")->text(), QString("02"));
}

// Pictures of every tab, filled and while adding, at two screen sizes, for a
// person to look at (VESPO_SCREENS names the folder).
void TestResponseWorkspace::screens()
{
    const QString folder = qEnvironmentVariable("VESPO_SCREENS");
    // QSKIP ends the test here, so no data is seeded without a folder.
    if (folder.isEmpty())
        QSKIP("VESPO_SCREENS non impostata: nessuna immagine");
    Database& db = *m_startup->database();
    addSubject(db, validFiscalCode, QString());
    // One subject with full data, then one account with three operations of 1250.5, 2501 and
    // 3751.5, one link and one extra-account operation. Every tab therefore has rows to show.
    QVERIFY(!db.exec(
        QStringLiteral(
            "UPDATE B_SOGGETTI SET DATA_NASCITA=?, COMUNE_NASCITA='ROMA', STATO_NASCITA='ITA', "
            "RVIA='VIA APPIA NUOVA 10', RCOMUNE='ROMA', RPROVINCIA='RM', RCAP='00183', RSTATO='ITA', "
            "CAB_SPORTELLO='03200', SETTORE_ATTIVITA='COMMERCIO'"),
        {QDateTime(QDate(1980, 1, 1), QTime(0, 0))}));
    const QDateTime day(QDate(2024, 3, 5), QTime(0, 0));
    QVERIFY(!db.exec(QStringLiteral("INSERT INTO B_RAPPORTI (CODICE_UNIVOCO, CF, PIVA, NUMERO_RAPPORTO, "
                                    "TIPO_RAPPORTO, DIVISA, DATA_ACCENSIONE, CAB_SPORTELLO) "
                                    "VALUES (?, ?, '', 'CC000123456', '01', 'EUR', ?, '03200')"),
                     {request, validFiscalCode, day}));
    for (int n = 1; n <= 3; ++n)
        QVERIFY(!db.exec(
            QStringLiteral("INSERT INTO B_OPERAZIONI (CODICE_UNIVOCO, CF, PIVA, NUMERO_RAPPORTO, "
                           "PROG_OPE, CODICE_EXTRACONTO, DATA_REGISTRAZIONE, DATA_VALUTA, "
                           "DESCRIZIONE, SEGNO, IMPORTO, DIVISA) "
                           "VALUES (?, ?, '', 'CC000123456', ?, '1', ?, ?, 'BONIFICO', '+', ?, 'EUR')"),
            {request, validFiscalCode, n, day, day, 1250.5 * n}));
    QVERIFY(!db.exec(QStringLiteral("INSERT INTO B_COLLEGAMENTI (CODICE_UNIVOCO, CF, PIVA, NUMERO_RAPPORTO, "
                                    "PROG_COL, TIPOPF, CF_SC, NOME, COGNOME) "
                                    "VALUES (?, ?, '', 'CC000123456', 1, 'PF', 'BNCLRA80A41H501X', 'LAURA', "
                                    "'BIANCHI')"),
                     {request, validFiscalCode}));
    QVERIFY(
        !db.exec(QStringLiteral("INSERT INTO B_OEXTRA (CODICE_UNIVOCO, CF, PIVA, PROG_OPX, "
                                "CODICE_EXTRACONTO, DATA_REGISTRAZIONE, DESCRIZIONE, SEGNO, IMPORTO, DIVISA) "
                                "VALUES (?, ?, '', 1, '0', ?, 'VERSAMENTO', '+', 500, 'EUR')"),
                 {request, validFiscalCode, day}));
    const QList<QPair<const char*, const char*>> nodes{{"NRIS1", "negativa"},     {"NRIS2", "soggetti"},
                                                       {"NRIS3", "rapporti"},     {"NRIS4", "operazioni"},
                                                       {"NRIS5", "collegamenti"}, {"NRIS6", "extraconto"}};
    // Parallel to nodes: the button that starts adding on each page and the one that cancels it. 0
    // means the page has no add step; for example rapporti adds with cmd(5) and cancels with
    // cmd(8).
    const int addButton[] = {0, 1, 5, 9, 13, 18};
    const int cancelButton[] = {0, 4, 8, 12, 16, 20};
    for (const QSize size : {QSize(1366, 768), QSize(1920, 1080)}) {
        m_frame->resize(size);
        for (int i = 0; i < nodes.size(); ++i) {
            clickNode(QStringLiteral("NRIC")); // so that the node below is a change
            clickNode(QString::fromLatin1(nodes[i].first));
            // For example folder/FRIS_1366x768_soggetti.png, plus
            // FRIS_1366x768_soggetti_aggiungi.png while adding.
            const QString name = QStringLiteral("%1/FRIS_%2x%3_%4")
                                     .arg(folder)
                                     .arg(size.width())
                                     .arg(size.height())
                                     .arg(QString::fromLatin1(nodes[i].second));
            QVERIFY(grab().save(name + QStringLiteral(".png")));
            if (addButton[i]) {
                QTest::mouseClick(child<QPushButton>(QStringLiteral("cmd(%1)").arg(addButton[i])),
                                  Qt::LeftButton);
                QVERIFY(grab().save(name + QStringLiteral("_aggiungi.png")));
                QTest::mouseClick(child<QPushButton>(QStringLiteral("cmd(%1)").arg(cancelButton[i])),
                                  Qt::LeftButton); // Annulla
            }
        }
    }
}

// QTEST_MAIN supplies main(). The moc include is required for the Q_OBJECT class defined in this
// .cpp.
QTEST_MAIN(TestResponseWorkspace)
#include "test_response_workspace.moc"
