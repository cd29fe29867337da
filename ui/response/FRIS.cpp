/*
 * Builds and drives the response workspace: a context strip with the request, the answer date and
 * number and the selected subject and account, above a tab widget whose first page registers a
 * negative answer or offers a documentation answer, followed by five entity tabs. The entity tabs
 * share one ResponseContext with the database, dialogs, error bar, settings, selection and entry
 * fields, and its header callback reads the answer boxes when called. Entering a tab runs
 * enterTab, which checks the subject and account that tab needs and moves to the tab that supplies
 * a missing one. Code lists are filled from code tables, and each empty list gets a notice whose
 * table file can be loaded into the database before the lists are refilled.
 */
#include "FRIS.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>

#include "CalendarButton.h"
#include "CodeListBinding.h"
#include "CodeTableLoader.h"
#include "Database.h"
#include "DebugLog.h"
#include "Dialogs.h"
#include "EmptyCodeTableNotice.h"
#include "EntityTab.h"
#include "EntryFieldRules.h"
#include "ErrorBar.h"
#include "MunicipalityCombo.h"
#include "MunicipalityListLoader.h"
#include "NegativeAnswerRegistration.h"
#include "RunSettings.h"
#include "TabCollegamenti.h"
#include "TabExtraconto.h"
#include "TabOperazioni.h"
#include "TabRapporti.h"
#include "TabSoggetti.h"
#include "TextFile.h"

namespace vespo {

namespace {

using F = EntryField;

// Captions in tab order: index 0 for the negative page and 1 to 5 for the entity tabs, matching
// FRIS::Tab.
const char* const tabCaptions[] = {"  Negativa / Doc.", "  Soggetti",      "  Rapporti ",
                                   "  Operazioni ",     "  Collegamenti ", "  Op. Extraconto"};

// A strip box's tris index with the caption shown above it.
struct StripField
{
    int index;
    const char* label;
};

// The request's fields of the strip, left to right.
const StripField requestFields[] = {{7, " CF Op.Finanziario - Codice Univoco Richiesta"},
                                    {8, "Data Richiesta"},
                                    {9, "Inizio Indagine"},
                                    {10, "Fine Indagine"},
                                    {12, "Responsabile"}};

// The code lists of the workspace and the table each is filled from, with the
// notice shown when that table is empty.
struct CodeListTable
{
    // list is looked up in m_fields; table is the code table's name handed to the notice and to
    // loadCodeTableFile; what completes the empty-table text.
    EntryField list;
    const char* table;
    const char* what;
};

// T_STATO feeds four lists and T_INDAGINI two, so an empty table puts a notice on each list it
// feeds.
const CodeListTable codeListTables[] = {
    {F::SubjectBranchList, "T_RAMO", "dei rami di attività"},
    {F::BirthStateList, "T_STATO", "degli stati"},
    {F::ResidenceStateList, "T_STATO", "degli stati"},
    {F::SeatStateList, "T_STATO", "degli stati"},
    {F::AccountTypeList, "T_TRAP", "dei tipi rapporto"},
    {F::KindList, "T_INDAGINI", "dei tipi movimento"},
    {F::OffAccountKindList, "T_INDAGINI", "dei tipi movimento"},
    {F::LinkTypeList, "T_TCOL", "dei tipi collegamento"},
    {F::LinkStateList, "T_STATO", "degli stati"},
};

// Puts the table's description into the notice, e.g. "dei tipi rapporto" for T_TRAP.
QString emptyNotice(const char* what)
{
    return QStringLiteral("Tabella %1 vuota: caricarla con «Carica…» / vespo codici")
        .arg(QString::fromUtf8(what));
}

} // namespace

FRIS::FRIS(Database& db, Dialogs& dialogs, ErrorBar& errors, const RunSettings& settings, QWidget* parent)
    : QWidget(parent), m_db(db), m_dialogs(dialogs), m_errors(errors), m_settings(settings)
{
    setObjectName(QStringLiteral("FRIS"));
    // The context is made first because the entity tabs are constructed with it; the header
    // callback reads tris(0) and tris(1) when called, so it sees later edits.
    m_context = std::make_unique<ResponseContext>(ResponseContext{
        m_db, m_dialogs, m_errors, m_settings, m_selection, m_fields, [this] { return answerHeader(); }});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* title = new QPushButton(QStringLiteral("Gestione RISPOSTA"), this);
    title->setObjectName(QStringLiteral("TitoloRIS"));
    title->setFlat(true);
    title->setFocusPolicy(Qt::NoFocus);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    layout->addWidget(buildStrip());

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("RIStab"));
    m_tabs->addTab(buildNegativePage(), QString::fromLatin1(tabCaptions[0]));
    makeEntityTabs();
    // The entity tabs follow the negative page, so tab i+1 holds m_entityTabs[i], matching the Tab
    // enum.
    for (int i = 0; i < 5; ++i)
        m_tabs->addTab(m_entityTabs[std::size_t(i)], QString::fromLatin1(tabCaptions[i + 1]));
    layout->addWidget(m_tabs, 1);
    // Connected only after every tab is added, so the currentChanged that adding the first tab
    // emits runs no entry routine during construction; m_entering suppresses it during openTab.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (!m_entering)
            enterTab(index);
    });
    // Runs after the tabs are built because it fetches their lists from m_fields and skips any it
    // does not find.
    bindCodeLists();
}

FRIS::~FRIS() = default;

// The five entity tabs are made here and nowhere else.
void FRIS::makeEntityTabs()
{
    ResponseContext& c = *m_context;
    // The subjects tab is also kept as its own type, since the strip reads its Strip and
    // requireSubject reloads its list.
    m_subjects = new TabSoggetti(c, m_tabs);
    m_entityTabs = {m_subjects, new TabRapporti(c, m_tabs), new TabOperazioni(c, m_tabs),
                    new TabCollegamenti(c, m_tabs), new TabExtraconto(c, m_tabs)};
    m_entityTabs[1]->setObjectName(QStringLiteral("TabRapporti"));
    m_entityTabs[2]->setObjectName(QStringLiteral("TabOperazioni"));
    m_entityTabs[3]->setObjectName(QStringLiteral("TabCollegamenti"));
    m_entityTabs[4]->setObjectName(QStringLiteral("TabExtraconto"));
    // Only the subjects and accounts tabs update the strip; selections in the other tabs leave it
    // unchanged.
    connect(m_subjects, &EntityTab::selectionChanged, this, &FRIS::updateSubjectStrip);
    connect(m_entityTabs[1], &EntityTab::selectionChanged, this, &FRIS::updateAccountStrip);
}

QWidget* FRIS::buildStrip()
{
    auto* strip = new QFrame(this);
    strip->setObjectName(QStringLiteral("Fcontesto"));
    auto* grid = new QGridLayout(strip);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setVerticalSpacing(2);
    // Creates strip box tris(index) and records it in m_tris: 0 and 1 (answer date and number)
    // stay editable, while higher indices are read-only, skipped by Tab and painted with the
    // window colour.
    const auto box = [this, strip](int index) {
        auto* e = new QLineEdit(strip);
        e->setObjectName(QStringLiteral("tris(%1)").arg(index));
        e->setReadOnly(index > 1);
        if (index > 1) {
            e->setFocusPolicy(Qt::NoFocus);
            QPalette locked = e->palette();
            locked.setColor(QPalette::Base, palette().color(QPalette::Window));
            e->setPalette(locked);
        }
        m_tris[std::size_t(index)] = e;
        return e;
    };
    int column = 0;
    for (const StripField& f : requestFields) {
        auto* label = new QLabel(QString::fromLatin1(f.label), strip);
        grid->addWidget(label, 0, column);
        grid->addWidget(box(f.index), 1, column);
        // The request-code column (tris(7)) gets three times the stretch of the others.
        grid->setColumnStretch(column, f.index == 7 ? 3 : 1);
        ++column;
    }

    auto* answer = new QGroupBox(QStringLiteral("RISPOSTA"), strip);
    answer->setObjectName(QStringLiteral("FrameRISPOSTA"));
    auto* answerLayout = new QGridLayout(answer);
    answerLayout->setContentsMargins(6, 2, 6, 4);
    answerLayout->addWidget(new QLabel(QStringLiteral("Data"), answer), 0, 0);
    // box gives the date and number the strip as parent; they are then moved into the RISPOSTA
    // group.
    QLineEdit* date = box(0);
    date->setParent(answer);
    date->setMaxLength(10);
    date->setMinimumWidth(90);
    answerLayout->addWidget(date, 0, 1);
    const QString startDate = m_settings.startDate;
    // The calendar opens on the start-up date copied at build time, or on today when that text is
    // not a dd/MM/yyyy date.
    answerLayout->addWidget(new CalendarButton(13, date, CalendarButton::calendar([startDate] {
                                                   const QDate d = QDate::fromString(
                                                       startDate, QStringLiteral("dd/MM/yyyy"));
                                                   return d.isValid() ? d : QDate::currentDate();
                                               }),
                                               answer),
                            0, 2);
    answerLayout->addWidget(new QLabel(QStringLiteral("Numero"), answer), 0, 3);
    QLineEdit* number = box(1);
    number->setParent(answer);
    number->setMaximumWidth(60);
    answerLayout->addWidget(number, 0, 4);
    // After the five request columns, column is 5: the RISPOSTA group spans rows 0 and 1 there,
    // and the selection row below spans all six columns.
    grid->addWidget(answer, 0, column, 2, 1);

    // The current subject and account.
    auto* selected = new QHBoxLayout;
    m_subjectLabel = new QLabel(QStringLiteral("Soggetto Selezionato"), strip);
    m_subjectLabel->setObjectName(QStringLiteral("soggetto_lab"));
    selected->addWidget(m_subjectLabel);
    selected->addWidget(box(2), 2);
    selected->addWidget(box(3), 3);
    m_accountLabel = new QLabel(QStringLiteral("Rapporto Selezionato"), strip);
    m_accountLabel->setObjectName(QStringLiteral("rap_lab"));
    selected->addSpacing(12);
    selected->addWidget(m_accountLabel);
    selected->addWidget(box(4), 2);
    selected->addWidget(box(5), 1);
    selected->addWidget(box(6), 3);
    grid->addLayout(selected, 2, 0, 1, column + 1);
    // The subject and account boxes start hidden; enterTab and the strip updates show them.
    showContext(false, false);
    return strip;
}

QWidget* FRIS::buildNegativePage()
{
    // Made without a parent; addTab takes it into the tab widget.
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("PaginaNegativa"));
    auto* layout = new QVBoxLayout(page);

    m_negative = new QGroupBox(QStringLiteral("Risposta NEGATIVA"), page);
    m_negative->setObjectName(QStringLiteral("Frn"));
    auto* negative = new QVBoxLayout(m_negative);
    m_noAccounts = new QCheckBox(QStringLiteral("NON esistono RAPPORTI"), m_negative);
    m_noAccounts->setObjectName(QStringLiteral("RADG34"));
    m_noOffAccount = new QCheckBox(QStringLiteral("NON esistono Operazioni Extra Conto"), m_negative);
    m_noOffAccount->setObjectName(QStringLiteral("RADG35"));
    negative->addWidget(m_noAccounts);
    negative->addWidget(m_noOffAccount);
    auto* explain = new QLabel(
        QStringLiteral(
            "Spuntare le caselle che valgono per questa indagine e premere \"Conferma\" (Ctrl+Invio): "
            "la risposta negativa viene registrata con la data e il numero indicati nel riquadro "
            "RISPOSTA. La registrazione basta: il file della risposta si può creare anche in "
            "seguito, con il pulsante qui sotto."),
        m_negative);
    explain->setObjectName(QStringLiteral("Lnegativa"));
    explain->setWordWrap(true);
    negative->addWidget(explain);
    auto* createNegative =
        new QPushButton(QStringLiteral("Crea Risposta NEGATIVA in formato XML "), m_negative);
    createNegative->setObjectName(QStringLiteral("cmd_risneg"));
    createNegative->setAutoDefault(false);
    connect(createNegative, &QPushButton::clicked, this, &FRIS::negativeResponseRequested);
    auto* createRow = new QHBoxLayout;
    createRow->addWidget(createNegative);
    createRow->addStretch();
    negative->addLayout(createRow);
    layout->addWidget(m_negative);

    m_register = new QPushButton(QStringLiteral("Conferma"), page);
    m_register->setObjectName(QStringLiteral("cmd(21)"));
    m_register->setAutoDefault(false);
    m_register->setToolTip(QStringLiteral("Conferma (Ctrl+Invio)"));
    QFont bold = m_register->font();
    bold.setBold(true);
    m_register->setFont(bold);
    connect(m_register, &QPushButton::clicked, this, &FRIS::registerNegative);
    auto* registerRow = new QHBoxLayout;
    registerRow->addStretch();
    registerRow->addWidget(m_register);
    layout->addLayout(registerRow);

    m_documentation = new QGroupBox(QStringLiteral("Risposta per ULTERIORE DOCUMENTAZIONE"), page);
    m_documentation->setObjectName(QStringLiteral("FDoc"));
    auto* documentation = new QVBoxLayout(m_documentation);
    auto* explainDoc = new QLabel(
        QStringLiteral("L'indagine è una richiesta di ulteriore documentazione: la risposta accompagna i "
                       "documenti inviati e non riporta rapporti né operazioni. Crearla con il pulsante qui "
                       "sotto."),
        m_documentation);
    explainDoc->setObjectName(QStringLiteral("Ldocumentazione"));
    explainDoc->setWordWrap(true);
    documentation->addWidget(explainDoc);
    auto* createDoc = new QPushButton(
        QStringLiteral("Crea Risposta PER ULTERIORE DOCUMENTAZIONE  in formato XML "), m_documentation);
    createDoc->setObjectName(QStringLiteral("Cmd_RisDOC"));
    createDoc->setAutoDefault(false);
    connect(createDoc, &QPushButton::clicked, this, &FRIS::documentationResponseRequested);
    auto* docRow = new QHBoxLayout;
    docRow->addWidget(createDoc);
    docRow->addStretch();
    documentation->addLayout(docRow);
    layout->addWidget(m_documentation);
    layout->addStretch();

    // Ctrl+Enter registers the negative answer from anywhere on the page.
    for (const auto& key :
         {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(key, page);
        // Fires only while focus is inside the page; when Conferma is hidden for a documentation
        // request, the shortcut does nothing.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] {
            if (!m_register->isHidden())
                m_register->click();
        });
    }
    return page;
}

void FRIS::bindCodeLists()
{
    m_codeLists = new CodeListBinding(m_fields, m_db, this);
    m_rules = new EntryFieldRules(m_fields, this);
    m_municipalities = new MunicipalityListLoader(MunicipalityDirectory(m_db), this, this);
    // Each municipality list that exists is attached to the shared loader before the code lists
    // are filled once.
    for (EntryField f : {F::BirthMunicipalityList, F::ResidenceMunicipalityList, F::SeatMunicipalityList,
                         F::LinkMunicipalityList})
        if (auto* combo = m_fields.as<MunicipalityCombo>(f))
            m_municipalities->attach(combo);
    reloadCodeTables();
}

void FRIS::reloadCodeTables()
{
    // The lists are filled afresh; a description chosen before stays shown.
    QHash<QComboBox*, QString> shown;
    // Each combo's text is kept before clearing, with signals blocked so clearing and refilling do
    // not set off the tabs' handlers.
    for (const CodeListTable& entry : codeListTables) {
        if (auto* combo = m_fields.as<QComboBox>(entry.list)) {
            shown.insert(combo, combo->currentText());
            const QSignalBlocker blocker(combo);
            combo->clear();
        }
    }
    m_codeLists->loadCodeTables(
        DebugLog(QDir(m_settings.home).filePath(QStringLiteral("DebugList.txt")), m_settings.config.debug));
    // Restores each kept text by case-insensitive exact match; when the new list lacks it, an
    // editable combo shows it as typed and a non-editable one keeps what the load selected.
    for (auto it = shown.cbegin(); it != shown.cend(); ++it) {
        const QSignalBlocker blocker(it.key());
        const int index = it.key()->findText(it.value(), Qt::MatchFixedString);
        if (index >= 0)
            it.key()->setCurrentIndex(index);
        else if (it.key()->isEditable())
            it.key()->setEditText(it.value());
    }
    // Runs after the refill so the notices follow the new counts.
    markEmptyCodeLists();
}

void FRIS::markEmptyCodeLists()
{
    for (const CodeListTable& entry : codeListTables) {
        auto* combo = m_fields.as<QComboBox>(entry.list);
        if (!combo)
            continue;
        EmptyCodeTableNotice* notice = nullptr;
        // An existing notice is found by the name "vuota_" plus the combo's name; a new one is
        // made only for an empty list without one, so reloads do not stack notices.
        for (EmptyCodeTableNotice* n : m_notices)
            if (n->objectName() == QStringLiteral("vuota_") + combo->objectName())
                notice = n;
        if (combo->count() == 0 && !notice) {
            notice =
                new EmptyCodeTableNotice(combo, QString::fromLatin1(entry.table), emptyNotice(entry.what));
            connect(notice, &EmptyCodeTableNotice::loadRequested, this, &FRIS::loadCodeTableFile);
            m_notices << notice;
        }
        // A notice, once made, is only shown or hidden, e.g. hidden after its table has been
        // loaded.
        if (notice)
            notice->setVisible(combo->count() == 0);
    }
}

void FRIS::loadCodeTableFile(const QString& table)
{
    const QString path = m_dialogs.openFile(QStringLiteral("Carica la tabella ") + table, m_settings.home,
                                            QStringLiteral("File COD;DES (*.csv *.txt);;Tutti i file (*)"));
    // An empty path means the dialog was cancelled, so nothing changes.
    if (path.isEmpty())
        return;
    // Each step (read, parse, store in the database) stops with a critical message on failure,
    // before the lists are reloaded; only a stored table refills them.
    const auto text = TextFile::read(path);
    if (!text) {
        m_dialogs.message(QStringLiteral("Impossibile leggere il file ") + QDir::toNativeSeparators(path),
                          programTitle(), Icon::Critical);
        return;
    }
    QString error;
    const auto rows = CodeTableLoader::parse(table, *text, &error);
    if (!rows) {
        m_dialogs.message(QStringLiteral("La tabella ") + table + QStringLiteral(" non è stata caricata: ") +
                              error,
                          programTitle(), Icon::Critical);
        return;
    }
    if (auto dbError = CodeTableLoader::replace(m_db, table, *rows)) {
        m_dialogs.message(QStringLiteral("La tabella ") + table + QStringLiteral(" non è stata caricata: ") +
                              dbError->describe(),
                          programTitle(), Icon::Critical);
        return;
    }
    reloadCodeTables();
    // Reports how many parsed rows were stored.
    m_dialogs.message(QStringLiteral("Tabella %1 caricata: %2 righe").arg(table).arg(rows->size()),
                      programTitle(), Icon::Information);
}

void FRIS::setRequest(const RequestHeader& header)
{
    // A different request code drops the subject, account and pending reselections; loading the
    // same request again keeps them.
    if (header.code != m_selection.request)
        clearSubject();
    m_selection.request = header.code;
    m_selection.requestType = header.type;
    m_requestType = header.type;
    tris(7)->setText(header.code);
    tris(8)->setText(header.requestDate);
    tris(9)->setText(header.start);
    tris(10)->setText(header.end);
    tris(12)->setText(header.personInCharge);
    // tris(0) and tris(1) are the editable answer date and number that answerHeader returns.
    tris(0)->setText(header.responseDate);
    tris(1)->setText(header.responseNumber);
    m_noAccounts->setChecked(header.noAccounts);
    m_noOffAccount->setChecked(header.noOffAccount);
}

void FRIS::clearSubject()
{
    m_selection.clearSubject();
    m_selection.reselectTransaction = 0;
    m_selection.reselectLink = 0;
    m_selection.reselectOffAccount = 0;
}

int FRIS::currentTab() const
{
    return m_tabs->currentIndex();
}

EntityTab* FRIS::entityTab(int index) const
{
    // Maps Tab values 1 to 5 onto m_entityTabs[0] to [4], e.g. Accounts (2) to m_entityTabs[1];
    // Negative and out-of-range indices give nullptr.
    return index >= Subjects && index < TabCount ? m_entityTabs[std::size_t(index - 1)] : nullptr;
}

void FRIS::openTab(int index)
{
    // m_entering keeps the currentChanged handler from also running enterTab, and the direct call
    // runs it once even when the index is already current and no signal comes.
    m_entering = true;
    m_tabs->setCurrentIndex(index);
    m_entering = false;
    enterTab(index);
}

void FRIS::moveTo(int index)
{
    openTab(index);
}

void FRIS::showContext(bool subject, bool account)
{
    m_subjectLabel->setVisible(subject);
    tris(2)->setVisible(subject);
    tris(3)->setVisible(subject);
    m_accountLabel->setVisible(account);
    for (int i : {4, 5, 6})
        tris(i)->setVisible(account);
}

bool FRIS::requireSubject(const QString& message)
{
    // With no subject, the subjects list is reloaded first, so a selection made by that load
    // counts before the user is told.
    if (!m_selection.hasSubject())
        m_subjects->loadList();
    if (m_selection.hasSubject())
        return true;
    m_dialogs.message(message, QStringLiteral("Soggetto non selezionato"), Icon::Critical);
    // moveTo goes through openTab, so the subjects tab's entry routine runs too.
    moveTo(Subjects);
    return false;
}

bool FRIS::requireAccount(const QString& message)
{
    if (!m_selection.hasAccount())
        entityTab(Accounts)->loadList();
    if (m_selection.hasAccount())
        return true;
    m_dialogs.message(message, QStringLiteral("Rapporto non selezionato"), Icon::Critical);
    moveTo(Accounts);
    return false;
}

void FRIS::enterTab(int index)
{
    // Any error shown for the tab just left is dismissed.
    m_errors.dismiss();
    const QString noSubjectForAccount = QStringLiteral("Registrare un soggetto a cui attribuire un rapporto");
    switch (index) {
    case Negative: {
        showContext(false, false);
        // A documentation-type request hides the negative group and Conferma and shows the
        // documentation group instead.
        const bool documentation = m_requestType == NegativeAnswerRegistration::documentationType();
        m_negative->setVisible(!documentation);
        m_register->setVisible(!documentation);
        m_documentation->setVisible(documentation);
        (documentation ? static_cast<QWidget*>(m_documentation) : m_noAccounts)->setFocus();
        break;
    }
    case Subjects:
        m_subjects->loadList();
        break;
    case Accounts:
        showContext(true, true);
        if (requireSubject(noSubjectForAccount))
            entityTab(Accounts)->loadList();
        break;
    case Transactions:
    case Links:
        showContext(true, true);
        // Transactions and links need a subject and then an account; the account is checked only
        // once the subject is there.
        if (!requireSubject(noSubjectForAccount))
            break;
        if (requireAccount(index == Transactions
                               ? QStringLiteral("Registrare un rapporto a cui attribuire operazioni")
                               : QStringLiteral("Registrare un rapporto a cui attribuire collegamenti")))
            entityTab(index)->loadList();
        break;
    case OffAccount:
        // Off-account transactions depend on the subject alone, so only the subject part of the
        // strip is shown.
        showContext(true, false);
        if (requireSubject(QStringLiteral("Registrare un soggetto a cui attribuire operazioni Extra Conto")))
            entityTab(OffAccount)->loadList();
        break;
    default:
        break;
    }
}

void FRIS::updateSubjectStrip()
{
    const TabSoggetti::Strip strip = m_subjects->strip();
    // A subject change hides the account part, which the accounts tab's selectionChanged brings
    // back through updateAccountStrip; strip.shown decides whether the subject boxes appear.
    m_accountLabel->hide();
    for (int i : {4, 5, 6})
        tris(i)->hide();
    m_subjectLabel->show();
    tris(2)->setText(strip.code);
    tris(3)->setText(strip.name);
    tris(2)->setVisible(strip.shown);
    tris(3)->setVisible(strip.shown);
}

void FRIS::updateAccountStrip()
{
    m_accountLabel->show();
    // Reads a field as text from a line edit or a combo, or gives an empty string when it is
    // neither.
    const auto text = [this](EntryField f) {
        if (auto* edit = m_fields.as<QLineEdit>(f))
            return edit->text();
        if (auto* combo = m_fields.as<QComboBox>(f))
            return combo->currentText();
        return QString();
    };
    tris(4)->setText(m_selection.account);
    tris(5)->setText(text(F::AccountTypeCode));
    tris(6)->setText(text(F::AccountTypeList));
    // No account (an empty list, or one being added): nothing to show.
    for (int i : {4, 5, 6})
        tris(i)->setVisible(m_selection.hasAccount());
}

AnswerHeader FRIS::answerHeader() const
{
    // Also read by the entity tabs through ResponseContext::header.
    return AnswerHeader{tris(0)->text(), tris(1)->text()};
}

void FRIS::tickNoAccounts()
{
    m_noAccounts->setChecked(true);
    m_noOffAccount->setChecked(true);
}

QPushButton* FRIS::button(int index) const
{
    // 21 is the negative page's Conferma; other numbers go to the entity tabs, and the first tab
    // that has the button wins.
    if (index == 21)
        return m_register;
    for (EntityTab* tab : m_entityTabs)
        if (QPushButton* b = tab->button(index))
            return b;
    return nullptr;
}

void FRIS::command(int index)
{
    if (index == 21) {
        registerNegative();
        return;
    }
    // By entity tab (Soggetti .. Op. Extraconto): Aggiungi, Elimina, Conferma, Annulla.
    static const int commands[5][4] = {
        {1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}, {18, 17, 19, 20}};
    // Each row holds one tab's numbers for add, remove, confirm and cancel; Op. Extraconto uses 18
    // to add and 17 to remove, so 17 calls m_entityTabs[4]->remove(). All numbers differ, so at
    // most one action runs.
    for (std::size_t tab = 0; tab < 5; ++tab) {
        const int* row = commands[tab];
        EntityTab* t = m_entityTabs[tab];
        if (index == row[0])
            t->add();
        else if (index == row[1])
            t->remove();
        else if (index == row[2])
            t->confirm();
        else if (index == row[3])
            t->cancel();
    }
}

void FRIS::registerNegative()
{
    // Registration uses the request, its type, both boxes and the answer date and number as typed.
    const auto result =
        NegativeAnswerRegistration(m_db).run(m_selection.request, m_requestType, m_noAccounts->isChecked(),
                                             m_noOffAccount->isChecked(), answerHeader());
    switch (result.outcome) {
    case NegativeAnswerRegistration::Outcome::Registered:
        m_dialogs.message(QStringLiteral("Risposta Negativa registrata"), QStringLiteral("Conferma"),
                          Icon::Information);
        break;
    case NegativeAnswerRegistration::Outcome::Failed:
        m_dialogs.message(QStringLiteral("La risposta negativa non è stata registrata: il database ha "
                                         "rifiutato il salvataggio.\r") +
                              (result.error ? result.error->describe() : QString()),
                          QStringLiteral("Errore"), Icon::Critical);
        break;
    // Other outcomes show no message here.
    default:
        break;
    }
}

} // namespace vespo
