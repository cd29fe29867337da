/*
 * Builds the request workspace: a node tree and three list-state buttons at the left, and at the
 * right a welcome panel, a request panel (grid over detail tabs) and a response panel, of which
 * the code shows one at a time. Most actions end in rebuildList, which refills the grid from
 * either a search or the list query of m_session.current, restores the sort, scroll position and
 * current row, then loads that request through showRequest into the details panel and the response
 * header. Tree clicks, list switches, searches, the row limit and operator selection all call
 * leaveCurrent first, which can cancel them over unsaved edits. The shared state is m_current,
 * m_searchText, m_lastNodeCaption and m_session.
 */
#include "FMain.h"

#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include "AttachmentIndex.h"
#include "DeadlineCounts.h"
#include "ErrorBar.h"
#include "FRIS.h"
#include "FTabCF.h"
#include "GridView.h"
#include "RequestDeletion.h"
#include "RequestDetailsPanel.h"
#include "RequestListQuery.h"
#include "RequestSearch.h"
#include "ResponseDeadline.h"

namespace vespo {

namespace {

// Makes a centred label owned by parent, with the given object name, point size and weight; the
// welcome panel builds all of its text from it.
QLabel* label(QWidget* parent, const char* name, const QString& text, int pointSize, bool bold)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(Qt::AlignCenter);
    QFont font = l->font();
    font.setPointSize(pointSize);
    font.setBold(bold);
    l->setFont(font);
    return l;
}

// One entry of the static tree: key is stored on the item and drives onTreeClicked, caption is the
// visible text, and parent is the key of another entry or null for a top-level node.
struct Node
{
    const char* key;
    const char* caption;
    const char* parent;
};

// Order matters: buildLeftSide looks each parent up among the entries already made, so a parent
// must come before its children. The first entry becomes topLevelItem(0), which enter, showList
// and rebuildList treat as the request list node.
const Node nodes[] = {{"NRIC", "ELENCO INDAGINI", nullptr},
                      {"NRICdg", "Dati Generali", "NRIC"},
                      {"NRICsog", "Soggetti", "NRIC"},
                      {"NRICop", "Operazioni", "NRIC"},
                      {"NRIS", "RISPOSTA", nullptr},
                      {"NRIS1", "Negativa / Documenti", "NRIS"},
                      {"NRIS2", "Soggetti", "NRIS"},
                      {"NRIS3", "Rapporti", "NRIS2"},
                      {"NRIS4", "Operazioni", "NRIS3"},
                      {"NRIS5", "Collegamenti", "NRIS3"},
                      {"NRIS6", "Operazioni Extra Conto", "NRIS2"}};

} // namespace

FMain::FMain(RunSettings& settings, Database& db, Dialogs& dialogs, QWidget* parent)
    : QWidget(parent), m_settings(settings), m_db(db), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("FMain"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("DivisoreAlbero"));
    outer->addWidget(splitter, 1);

    // The error bar is made before the panels because RequestDetailsPanel and FRIS both take
    // *m_errors, which would be a null dereference if the order were swapped.
    m_errors = new ErrorBar(m_dialogs, this);
    m_errors->setObjectName(QStringLiteral("Ferr"));
    m_errors->hide();
    outer->addWidget(m_errors);

    // buildLeftSide runs before buildRequestPanel, and both before rebuildList, which uses widgets
    // from each: the operator frame and state buttons, the grid, the search field and the details
    // panel.
    splitter->addWidget(buildLeftSide());
    auto* right = new QWidget(splitter);
    auto* panels = new QVBoxLayout(right);
    panels->setContentsMargins(0, 0, 0, 0);
    m_welcome = buildWelcomePanel();
    m_requests = buildRequestPanel();
    m_response = new FRIS(m_db, m_dialogs, *m_errors, m_settings, right);
    panels->addWidget(m_welcome);
    panels->addWidget(m_requests);
    panels->addWidget(m_response);
    splitter->addWidget(right);
    // Only the right pane gets stretch, so extra width goes to the panels while the tree starts at
    // 230 pixels and cannot be collapsed away.
    splitter->setStretchFactor(1, 1);
    splitter->setCollapsible(0, false);
    splitter->setSizes({230, 1000});

    // Workspace load: the welcome panel shows, the list of requests to answer is built.
    m_requests->hide();
    m_response->hide();
    m_details->setCurrentIndex(0);
    // The list is filled while the welcome panel shows, so a current request and its response
    // header are already loaded when the user enters.
    rebuildList();
}

bool FMain::welcomeShowing() const
{
    // isHidden tests only an explicit hide(), so the result is right even before FMain itself is
    // shown.
    return !m_welcome->isHidden();
}

QWidget* FMain::buildWelcomePanel()
{
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("FINI"));
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setStyleSheet(QStringLiteral("#FINI { background: #f4f7fb; }"));

    auto* layout = new QVBoxLayout(panel);
    layout->addStretch(2);
    layout->addWidget(label(panel, "Titolo", QStringLiteral("VESPO V2"), 32, true));
    layout->addWidget(
        label(panel, "Sottotitolo", QStringLiteral("Gestione delle Indagini Finanziarie"), 16, false));
    layout->addSpacing(24);
    layout->addWidget(label(panel, "DesRel", m_settings.releaseText, 11, false));
    layout->addWidget(label(panel, "Versione", m_settings.modeText, 11, true));
    layout->addSpacing(16);
    // The requests to answer whose due date is past or near, as of the run's day.
    DeadlineCounts counts;
    // The two counters are added only when DeadlineCounts::count returns false; otherwise the
    // panel shows neither line.
    if (!DeadlineCounts::count(m_db, today(), &counts)) {
        auto* overdue =
            label(panel, "NScadute", QStringLiteral("Indagini scadute: ") + QString::number(counts.overdue),
                  12, true);
        auto* soon = label(panel, "NInScadenza",
                           QStringLiteral("Indagini in scadenza entro %1 giorni: %2")
                               .arg(ResponseDeadline::soonDays)
                               .arg(counts.dueSoon),
                           12, true);
        // A counter is coloured only when it is above zero; a zero count keeps the default text
        // colour.
        overdue->setStyleSheet(counts.overdue > 0 ? QStringLiteral("color: #b00000;") : QString());
        soon->setStyleSheet(counts.dueSoon > 0 ? QStringLiteral("color: #9a5a00;") : QString());
        layout->addWidget(overdue);
        layout->addWidget(soon);
    }
    layout->addSpacing(24);

    auto* enterButton = new QPushButton(QStringLiteral("Entra"), panel);
    enterButton->setObjectName(QStringLiteral("Cmd_VAI"));
    enterButton->setMinimumWidth(160);
    enterButton->setDefault(true);
    connect(enterButton, &QPushButton::clicked, this, &FMain::enter);
    // Enter presses "Entra" while the welcome panel shows (a hidden panel's shortcuts are off).
    for (const int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(QKeySequence(key), panel);
        connect(shortcut, &QShortcut::activated, enterButton, &QPushButton::click);
    }
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(enterButton);
    row->addStretch();
    layout->addLayout(row);

    auto* distributor = label(panel, "APML", QStringLiteral("Distribuito da:"), 10, false);
    auto* distributorMark = label(panel, "APMP", QStringLiteral("VESPO"), 14, true);
    // The distributor caption and mark show only when config.rfq12 is exactly "A"; they are still
    // laid out when hidden.
    const bool showMark = m_settings.config.rfq12 == QLatin1String("A");
    distributor->setVisible(showMark);
    distributorMark->setVisible(showMark);
    layout->addSpacing(16);
    layout->addWidget(distributor);
    layout->addWidget(distributorMark);
    layout->addStretch(3);
    return panel;
}

QWidget* FMain::buildLeftSide()
{
    auto* side = new QWidget(this);
    auto* layout = new QVBoxLayout(side);
    layout->setContentsMargins(0, 0, 0, 0);

    m_tree = new QTreeWidget(side);
    m_tree->setObjectName(QStringLiteral("Albero"));
    m_tree->setHeaderHidden(true);
    // Maps each key to its item so that a child entry can find the item of its parent key while
    // the array is walked in order.
    QHash<QString, QTreeWidgetItem*> byKey;
    for (const Node& node : nodes) {
        const QString key = QString::fromLatin1(node.key);
        auto* item = node.parent ? new QTreeWidgetItem(byKey.value(QString::fromLatin1(node.parent)))
                                 : new QTreeWidgetItem(m_tree);
        item->setText(0, QString::fromLatin1(node.caption));
        // The key, not the caption, is what onTreeClicked and showRequests dispatch on; several
        // captions, such as "Soggetti", appear twice.
        item->setData(0, Qt::UserRole, key);
        byKey.insert(key, item);
    }
    m_tree->expandAll();
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { onTreeClicked(item); });
    layout->addWidget(m_tree, 1);

    auto* states = new QGroupBox(side);
    states->setObjectName(QStringLiteral("Fmes"));
    auto* statesLayout = new QVBoxLayout(states);
    auto* hint = new QLabel(QStringLiteral("Selezionare le indagini da visualizzare"), states);
    hint->setObjectName(QStringLiteral("Label4"));
    hint->setWordWrap(true);
    statesLayout->addWidget(hint);
    const QList<QPair<const char*, QString>> buttons{
        {"CSR", QStringLiteral("Indagini a cui SI DEVE RISPONDERE")},
        {"CGE", QStringLiteral("Indagini GIA' ELABORATE")},
        {"CDIA", QStringLiteral("Indagini DIAGNOSTICATE")}};
    // Button i is tied to RequestState(i), so the order CSR, CGE, CDIA must follow the order of
    // the first three RequestState values; m_stateButtons keeps the same indexing for
    // updateStateButtons.
    for (int i = 0; i < 3; ++i) {
        auto* b = new QPushButton(buttons[i].second, states);
        b->setObjectName(QString::fromLatin1(buttons[i].first));
        // The current list's button stays pressed, not greyed out, and its bold caption fits.
        b->setCheckable(true);
        QFont bold = b->font();
        bold.setBold(true);
        // Width is measured with the bold font plus 24 pixels of padding, so the button does not
        // grow when updateStateButtons makes its caption bold.
        b->setMinimumWidth(QFontMetrics(bold).horizontalAdvance(b->text()) + 24);
        const auto state = RequestState(i);
        connect(b, &QPushButton::clicked, this, [this, state] {
            // A checkable button toggles on every click, so clicking the current list would
            // uncheck it; updateStateButtons sets it checked again.
            if (state == m_session.current) {
                updateStateButtons(); // the current list's button does nothing
                return;
            }
            showList(state);
        });
        statesLayout->addWidget(b);
        m_stateButtons[i] = b;
    }
    layout->addWidget(states);

    m_operatorFrame = new QGroupBox(QStringLiteral(" Operatore Selezionato "), side);
    m_operatorFrame->setObjectName(QStringLiteral("FrameSCF"));
    auto* operatorLayout = new QVBoxLayout(m_operatorFrame);
    m_operatorCode = new QLabel(m_operatorFrame);
    m_operatorCode->setObjectName(QStringLiteral("vCFSELE"));
    m_operatorName = new QLabel(m_operatorFrame);
    m_operatorName->setObjectName(QStringLiteral("vCFSELED"));
    m_operatorName->setWordWrap(true);
    operatorLayout->addWidget(m_operatorCode);
    operatorLayout->addWidget(m_operatorName);
    // Stays hidden until rebuildList finds a non-empty operator code in the session.
    m_operatorFrame->hide();
    layout->addWidget(m_operatorFrame);

    auto* select = new QPushButton(QStringLiteral("Selezione Operatore "), side);
    select->setObjectName(QStringLiteral("SELCF"));
    connect(select, &QPushButton::clicked, this, &FMain::selectOperator);
    layout->addWidget(select);

    auto* receipts = new QPushButton(QStringLiteral("Carica Ricevute Diagnostico"), side);
    receipts->setObjectName(QStringLiteral("Cmd_DIA"));
    // These two buttons only forward signals; the work is done by whatever frame connects to them.
    connect(receipts, &QPushButton::clicked, this, &FMain::receiptLoadingRequested);
    layout->addWidget(receipts);

    auto* registryCheck = new QPushButton(QStringLiteral("Controllo Anagrafiche TARSEL"), side);
    registryCheck->setObjectName(QStringLiteral("Cmd_ckTarsel"));
    connect(registryCheck, &QPushButton::clicked, this, &FMain::registryCheckRequested);
    layout->addWidget(registryCheck);
    return side;
}

QWidget* FMain::buildRequestPanel()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("FRIC"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    m_title = new QPushButton(panel);
    m_title->setObjectName(QStringLiteral("Command2"));
    m_title->setFlat(true);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    layout->addWidget(m_title);

    m_search = new QLineEdit(panel);
    m_search->setObjectName(QStringLiteral("txtCerca"));
    m_search->setPlaceholderText(
        QStringLiteral("Cerca in tutte le indagini: codice, protocollo, struttura, "
                       "codice fiscale, partita IVA, cognome, denominazione (Invio)"));
    m_search->setClearButtonEnabled(true);
    // Enter in the field starts the search; search treats blank text as leaving the search.
    connect(m_search, &QLineEdit::returnPressed, this, [this] { search(m_search->text()); });
    layout->addWidget(m_search);
    m_leaveSearch = new QShortcut(QKeySequence(Qt::Key_Escape), panel);
    // Escape acts only while focus is inside the request panel, and rebuildList enables it only
    // while search results are shown.
    m_leaveSearch->setContext(Qt::WidgetWithChildrenShortcut);
    m_leaveSearch->setEnabled(false);
    connect(m_leaveSearch, &QShortcut::activated, this, &FMain::leaveSearch);

    auto* split = new QSplitter(Qt::Vertical, panel);
    split->setObjectName(QStringLiteral("DivisoreElenco"));
    m_listSplit = split;
    m_list = new GridView(split);
    m_list->setObjectName(QStringLiteral("LVric"));
    m_list->setShowsIcons(true);
    // Rows due within a few days in amber, overdue ones in red; their "Scadenza" says it in words too.
    m_list->grid()->rowColour = [](const GridModel& grid, int row) {
        const int column = grid.columnOf(QStringLiteral("Scadenza"));
        if (column < 0)
            return QColor();
        switch (ResponseDeadline::urgencyOfText(grid.text(row, column))) {
        case ResponseDeadline::Urgency::Overdue:
            return QColor(0xf6, 0xb8, 0xb8);
        case ResponseDeadline::Urgency::DueSoon:
            return QColor(0xff, 0xd9, 0x8a);
        case ResponseDeadline::Urgency::Open:
        case ResponseDeadline::Urgency::None:
            break;
        }
        return QColor();
    };
    // Activating a row goes through makeCurrent, which can refuse the change over unsaved edits.
    connect(m_list, &GridView::rowActivated, this, &FMain::makeCurrent);
    connect(m_list, &GridView::contextMenuAt, this, &FMain::requestMenuRequested);
    m_details = new RequestDetailsPanel(m_settings, m_db, *m_errors, split);
    // After a save the list is rebuilt so the grid shows the stored values; the message uses
    // m_current, the request that was saved.
    connect(m_details, &RequestDetailsPanel::saved, this, [this] {
        Q_EMIT statusMessage(QStringLiteral("Dati dell'indagine ") + m_current +
                             QStringLiteral(" registrati"));
        rebuildList();
    });
    split->addWidget(m_list);
    split->addWidget(m_details);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);
    // The same sizes setSideBySide restores for the vertical layout.
    split->setSizes({220, 500});
    split->setCollapsible(0, false);
    split->setCollapsible(1, false);
    layout->addWidget(split, 1);
    return panel;
}

void FMain::onTreeClicked(QTreeWidgetItem* item)
{
    // Ignores a null item and disabled nodes.
    if (!item || !(item->flags() & Qt::ItemIsEnabled))
        return;
    const QString caption = item->text(0);
    // Clicking the node that is already open does nothing, compared by caption text; otherwise
    // leaveCurrent must agree before the page changes.
    if (caption == m_lastNodeCaption || !leaveCurrent())
        return;
    const QString key = item->data(0, Qt::UserRole).toString();
    // "RISPOSTA" opens tab 0, "NRIS1" to "NRIS6" the tabs 0 to 5.
    const int responseTab = key == QLatin1String("NRIS")            ? 0
                            : key.startsWith(QLatin1String("NRIS")) ? key.mid(4).toInt() - 1
                                                                    : -1;
    // Response tabs need a current request; m_lastNodeCaption is left unchanged here, so clicking
    // the same node again tries once more.
    if (responseTab >= 0 && m_current.isEmpty()) {
        m_dialogs.message(QStringLiteral("Selezionare una richiesta"),
                          QStringLiteral("Indagine non selezionata"), Icon::Information);
        return;
    }
    m_lastNodeCaption = caption;
    m_welcome->hide();
    m_errors->dismiss();
    if (responseTab >= 0) {
        showResponse(responseTab);
    } else if (key == QLatin1String("NRIC")) {
        // The top request node also clears the response subject, which the three detail nodes
        // leave as it is.
        m_response->clearSubject();
        showRequestPanel(0);
    } else if (key == QLatin1String("NRICdg"))
        showRequestPanel(0);
    else if (key == QLatin1String("NRICsog"))
        showRequestPanel(1);
    else if (key == QLatin1String("NRICop"))
        showRequestPanel(2);
}

void FMain::showRequests()
{
    // Walks the whole tree to find the "NRIC" node and records its caption, so a later click on it
    // counts as already open.
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toString() == QLatin1String("NRIC")) {
            m_tree->setCurrentItem(*it);
            m_lastNodeCaption = (*it)->text(0);
        }
    m_welcome->hide();
    m_errors->dismiss();
    m_response->clearSubject();
    showRequestPanel(0);
}

// Every switch to the request panel refills the list from the database, picking up changes made
// elsewhere.
void FMain::showRequestPanel(int detailTab)
{
    m_requests->show();
    m_response->hide();
    m_details->setCurrentIndex(detailTab);
    rebuildList();
}

// The list is not rebuilt here; the response works on the request already current.
void FMain::showResponse(int tab)
{
    m_requests->hide();
    m_response->show();
    m_response->openTab(tab);
}

// Dates and person in charge come from the details panel's shown text, the rest from the stored
// general fields. An empty DATA_RISPOSTA falls back to the run's start date; NUMERO_PROGRESSIVO
// empty or "0" becomes "1"; the two flags are true only when their field is exactly "0".
void FMain::loadResponseHeader()
{
    using Field = RequestDetailsPanel::Field;
    const RequestDetails::General& g = m_details->general();
    FRIS::RequestHeader header;
    header.code = m_current;
    header.requestDate = m_details->shownText(Field::RequestDate);
    header.start = m_details->shownText(Field::InvestigationStart);
    header.end = m_details->shownText(Field::InvestigationEnd);
    header.personInCharge = m_details->shownText(Field::PersonInCharge);
    header.responseDate = g.field(QStringLiteral("DATA_RISPOSTA"));
    if (header.responseDate.isEmpty())
        header.responseDate = m_settings.startDate;
    header.responseNumber = g.field(QStringLiteral("NUMERO_PROGRESSIVO"));
    if (header.responseNumber.isEmpty() || header.responseNumber == QLatin1String("0"))
        header.responseNumber = QStringLiteral("1");
    header.type = g.field(QStringLiteral("TIPO_RICHIESTA"));
    header.noAccounts = g.field(QStringLiteral("ESISTONO_RAPPORTI")) == QLatin1String("0");
    header.noOffAccount = g.field(QStringLiteral("ESISTONO_OEXTRA")) == QLatin1String("0");
    m_response->setRequest(header);
}

// Unlike the other page changes, entering does not call leaveCurrent; it clears any search and
// opens the request list on the first detail tab.
void FMain::enter()
{
    m_searchText.clear();
    m_welcome->hide();
    m_requests->show();
    m_response->hide();
    m_details->setCurrentIndex(0);
    // The first top-level node is the request list node, recorded as the last caption so clicking
    // it does nothing.
    m_tree->setCurrentItem(m_tree->topLevelItem(0));
    m_lastNodeCaption = m_tree->topLevelItem(0)->text(0);
    rebuildList();
    m_list->setFocus(); // the keyboard goes on in the list
}

// The new state is stored before showRequestPanel, whose rebuildList reads it; clearing the search
// makes the state list replace any results.
void FMain::showList(RequestState state)
{
    if (!leaveCurrent())
        return;
    m_session.current = state;
    m_searchText.clear();
    m_tree->setCurrentItem(m_tree->topLevelItem(0));
    m_lastNodeCaption = m_tree->topLevelItem(0)->text(0);
    m_welcome->hide();
    m_errors->dismiss();
    showRequestPanel(0);
}

// Checks and bolds only the button of m_session.current, and unchecks and unbolds the other two.
void FMain::updateStateButtons()
{
    for (int i = 0; i < 3; ++i) {
        QPushButton* b = m_stateButtons[i];
        const bool current = RequestState(i) == m_session.current;
        b->setChecked(current);
        QFont font = b->font();
        font.setBold(current);
        b->setFont(font);
    }
}

void FMain::setSideBySide(bool sideBySide)
{
    m_listSplit->setOrientation(sideBySide ? Qt::Horizontal : Qt::Vertical);
    // Sizes are reset with the orientation, so the split does not keep proportions meant for the
    // other layout.
    m_listSplit->setSizes(sideBySide ? QList<int>{680, 820} : QList<int>{220, 500});
}

void FMain::rebuildList()
{
    // Everything below reads the session and m_searchText, so callers change those first and then
    // call this.
    const SessionState& state = m_session;
    m_operatorFrame->setVisible(!state.operatorCode.isEmpty());
    m_operatorCode->setText(QStringLiteral("CF: ") + state.operatorCode);
    m_operatorName->setText(state.operatorName);
    updateStateButtons();

    // The rebuilt list keeps the user's place: the current request, the sort and the scroll position.
    const GridModel* grid = m_list->grid();
    // The sort is remembered by column title, not index, because the refill may bring a different
    // set of columns; it is reapplied only if that title still exists.
    const int sortedColumn = grid->markedColumn();
    const QString sortedTitle = sortedColumn < 0 ? QString() : grid->title(sortedColumn);
    const QString sortMark = grid->mark();
    const int scrolled = m_list->verticalScrollBar()->value();

    // The attachments folder is scanned on each rebuild; the icon callback captures the resulting
    // set and returns "AL" for rows whose "Codice" is in it.
    const QSet<QString> attached = AttachmentIndex(m_settings.attachmentsFolder).requestsWithDocuments();
    m_list->rowIcon = [attached](const GridModel& model, int row) {
        if (attached.isEmpty())
            return QString();
        return attached.contains(model.text(row, model.columnOf(QStringLiteral("Codice"))))
                   ? QStringLiteral("AL")
                   : QString();
    };
    GridModel::Options options;
    options.dateCompanions = true;
    // Syncs the Escape shortcut and the field with m_searchText, so the field empties after
    // showList or leaveSearch clears the search.
    m_leaveSearch->setEnabled(searching());
    if (m_search->text() != m_searchText)
        m_search->setText(m_searchText);
    // Search results span every state and ignore the row limit; the title reports the number of
    // rows found.
    if (searching()) {
        const auto found = RequestSearch::build(m_db.dialect(), m_searchText);
        options.shaper = RequestSearch::shaper();
        if (auto error = m_list->fill(m_db, found.sql, found.params, options))
            m_dialogs.message(QStringLiteral("Errore nella ricerca delle indagini: ") + error->describe(),
                              programTitle(), Icon::Critical);
        m_title->setText(RequestSearch::title(m_searchText, grid->rowCount()));
    } else {
        const auto statement = RequestListQuery::build(m_db.dialect(), state);
        options.shaper = RequestListQuery::shaper(state, today());
        options.datedTitles = {QStringLiteral("Scadenza")};
        if (auto error = m_list->fill(m_db, statement.sql, statement.params, options))
            m_dialogs.message(QStringLiteral("Errore nella lettura delle indagini: ") + error->describe(),
                              programTitle(), Icon::Critical);
        // -1 means the total is unknown. The count query runs only under the short limit and only
        // when the rows returned reach it: if the limit is N and N rows come back, more may exist,
        // so the real total is read for the title.
        int total = -1;
        if (state.rowLimit == SessionState::shortLimit && grid->rowCount() >= state.rowLimit) {
            const auto counting = RequestListQuery::count(m_db.dialect(), state);
            Query q = m_db.query(counting.sql, counting.params);
            if (q.ok() && q.next())
                total = q.value(0).toInt();
        }
        m_title->setText(RequestListQuery::title(state, grid->rowCount(), total));
    }

    // Re-sorts by the remembered title and mark after the refill has reset the order.
    if (!sortedTitle.isEmpty() && grid->columnOf(sortedTitle) >= 0)
        m_list->sortAgain(grid->columnOf(sortedTitle), sortMark);
    const int kept = m_list->rowWith(QStringLiteral("Codice"), m_current);
    // While the response workspace shows, its request stays current even when it
    // left the list shown (answered, or filtered out).
    const bool answering =
        !m_response->isHidden() && !m_current.isEmpty() && RequestDetails(m_db).general(m_current).found;
    // The current request keeps its row when it is still listed; while answering, an unlisted
    // request gives -1, so no row is selected; otherwise the first row, or -1 for an empty list.
    const int row = kept >= 0 || answering ? kept : (grid->rowCount() > 0 ? 0 : -1);
    if (row >= 0) {
        m_list->selectionModel()->setCurrentIndex(grid->index(row, 0), QItemSelectionModel::ClearAndSelect |
                                                                           QItemSelectionModel::Rows);
        // The old scroll position is restored first, so scrollTo moves the view only when the
        // chosen row is out of sight.
        m_list->verticalScrollBar()->setValue(scrolled);
        m_list->scrollTo(grid->index(row, 0)); // only when the row went out of sight
    }
    // While answering, the details and response header are not reloaded, so the response keeps its
    // request.
    if (answering)
        return;
    // The response shows but its request is no longer found, so the code goes back to the request
    // list on the first tree node.
    if (!m_response->isHidden()) {
        // The request answered is gone (deleted): back to the request list.
        m_response->hide();
        m_requests->show();
        m_response->clearSubject();
        m_tree->setCurrentItem(m_tree->topLevelItem(0));
        m_lastNodeCaption = m_tree->topLevelItem(0)->text(0);
    }
    // Row -1 gives an empty code, so showRequest clears the details and the response header.
    const QString code = codeAt(row);
    // The same request stays current: its unconfirmed edits stay too.
    if (code == m_current && m_details->isModified())
        return;
    showRequest(code);
}

// The run's start date in dd/MM/yyyy format; when it is empty or does not parse, the system date
// is used.
QDate FMain::today() const
{
    const QDate day = QDate::fromString(m_settings.startDate, QStringLiteral("dd/MM/yyyy"));
    return day.isValid() ? day : QDate::currentDate();
}

void FMain::search(const QString& text)
{
    // Blank or whitespace-only text behaves like Escape and returns to the current list.
    if (text.trimmed().isEmpty()) {
        leaveSearch();
        return;
    }
    if (!leaveCurrent())
        return;
    // The trimmed text is stored first because the rebuild in showRequestPanel decides from
    // m_searchText whether to search.
    m_searchText = text.trimmed();
    m_welcome->hide();
    m_errors->dismiss();
    showRequestPanel(0);
    m_list->setFocus(); // Escape from here returns as from the field
}

void FMain::leaveSearch()
{
    // Does nothing outside a search, and keeps the results when the user cancels over unsaved
    // edits.
    if (!searching() || !leaveCurrent())
        return;
    m_searchText.clear();
    m_search->clear();
    rebuildList();
    m_list->setFocus();
}

// Row -1 yields an empty code, which showRequest takes as no current request.
QString FMain::codeAt(int row) const
{
    return row < 0 ? QString()
                   : m_list->grid()->text(row, m_list->grid()->columnOf(QStringLiteral("Codice")));
}

void FMain::showRequest(const QString& code)
{
    // m_current is set before loading, because loadResponseHeader copies it into the header and
    // reads the details that load just filled.
    m_current = code;
    m_details->load(code);
    loadResponseHeader();
}

bool FMain::leaveCurrent()
{
    // Without edits the request can be left with no question.
    if (!m_details->isModified())
        return true;
    switch (m_dialogs.question(QStringLiteral("Salvare le modifiche?"), programTitle(), Buttons::YesNoCancel,
                               Icon::Question)) {
    case Answer::Yes:
        // The result of confirm is returned, so a failed save keeps the user on the edited
        // request.
        return m_details->confirm();
    case Answer::No:
        m_details->load(m_current); // the edits are dropped
        return true;
    default:
        return false;
    }
}

// Handles a row activated in the grid; the same request with unsaved edits is left alone so the
// edits survive.
void FMain::makeCurrent(int row)
{
    const QString code = codeAt(row);
    if (code == m_current && m_details->isModified())
        return;
    if (code != m_current && !leaveCurrent()) {
        // Annulla, or the save failed: the edited request stays current.
        m_list->selectRow(m_list->rowWith(QStringLiteral("Codice"), m_current));
        return;
    }
    // A save rebuilt the list: the chosen request is found again by its code.
    const int chosen = m_list->rowWith(QStringLiteral("Codice"), code);
    if (chosen >= 0 && chosen != m_list->currentRowIndex())
        m_list->selectRow(chosen);
    showRequest(code);
}

QStringList FMain::selectedRequests() const
{
    QStringList codes;
    // Each selected row's "Codice" text, in the order selectedRows gives.
    const int column = m_list->grid()->columnOf(QStringLiteral("Codice"));
    for (int row : m_list->selectedRows())
        codes << m_list->grid()->text(row, column);
    return codes;
}

QStringList FMain::negativeRunRequests() const
{
    const GridModel* grid = m_list->grid();
    // Within this file only markAll turns marksActive on; until then the selection decides.
    if (!m_session.marksActive)
        return selectedRequests();
    QStringList codes;
    const int column = grid->columnOf(QStringLiteral("Codice"));
    for (int row = 0; row < grid->rowCount(); ++row)
        if (grid->icon(row) == QLatin1String("RN"))
            codes << grid->text(row, column);
    return codes;
}

QList<MergePreparation::Request> FMain::markedRequests() const
{
    // Collects the code, "CSRCF", "CSR" and "CSRD" columns of every row whose icon is "RN", in
    // grid order.
    const GridModel* grid = m_list->grid();
    const int code = grid->columnOf(QStringLiteral("Codice"));
    const int operatorCode = grid->columnOf(QStringLiteral("CSRCF"));
    const int structure = grid->columnOf(QStringLiteral("CSR"));
    const int structureName = grid->columnOf(QStringLiteral("CSRD"));
    QList<MergePreparation::Request> requests;
    for (int row = 0; row < grid->rowCount(); ++row)
        if (grid->icon(row) == QLatin1String("RN"))
            requests.append({grid->text(row, code), grid->text(row, operatorCode), grid->text(row, structure),
                             grid->text(row, structureName)});
    return requests;
}

// Sets "RN" or "MN" on the selected rows without changing marksActive or asking for a repaint.
void FMain::markSelected(bool negative)
{
    for (int row : m_list->selectedRows())
        m_list->grid()->setIcon(row, negative ? QStringLiteral("RN") : QStringLiteral("MN"));
}

bool FMain::markAll()
{
    // Any answer other than Yes leaves the marks and marksActive unchanged.
    if (m_dialogs.question(QStringLiteral("Vuoi impostare TUTTE le indagini in elenco come NEGATIVE?"),
                           QStringLiteral("Seleziona tutte le indagini"), Buttons::YesNo,
                           Icon::Question) != Answer::Yes)
        return false;
    for (int row = 0; row < m_list->grid()->rowCount(); ++row)
        m_list->grid()->setIcon(row, QStringLiteral("RN"));
    m_session.marksActive = true;
    // A repaint is asked for so the new icons show at once.
    m_list->viewport()->update();
    return true;
}

void FMain::toggleRowLimit()
{
    // Does nothing while the welcome panel shows or when the user cancels over edits.
    if (welcomeShowing() || !leaveCurrent())
        return;
    SessionState& state = m_session;
    // Swaps between the two limits, so repeated calls alternate between shortLimit and fullLimit.
    state.rowLimit =
        state.rowLimit == SessionState::shortLimit ? SessionState::fullLimit : SessionState::shortLimit;
    // showList calls leaveCurrent again, which passes without a question now that the edits are
    // handled.
    showList(state.current); // the list switch of the current list
}

void FMain::deleteSelected()
{
    RequestDeletion deletion(m_db, m_dialogs);
    // The list is refilled only when the deletion reports Done; a cancelled or failed deletion
    // leaves the grid as it was.
    if (deletion.deleteSelected(selectedRequests()) == RequestDeletion::Outcome::Done)
        rebuildList();
}

void FMain::selectOperator()
{
    if (!leaveCurrent())
        return;
    // The operators screen runs modally and works on m_session; the list is then rebuilt whatever
    // its outcome, which also refreshes the operator frame.
    FTabCF screen(m_db, m_dialogs, m_session, this);
    screen.exec();
    rebuildList();
}

} // namespace vespo
