/*
 * Builds the main frame around the request workspace FMain and routes every menu, popup and
 * toolbar entry through one table of named commands. The constructor fills `m_commands` with
 * `setCommand`; `buildMenus` and `buildToolbar` then create actions that look up their command by
 * entry name when triggered. An entry stays disabled until a command is registered under its name.
 * `run` ignores request commands while FMain shows its welcome panel, and toolbar presses go
 * through `runToolbarButton`, which turns a std::exception into a message. The response,
 * negative-response and registry-check helpers are owned here and reach FMain through lambdas
 * capturing the frame.
 */
#include "FMDI.h"

#include <exception>

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include "ArchiveMenu.h"
#include "FAllegati.h"
#include "FDIA.h"
#include "FDIAdett.h"
#include "FMain.h"
#include "FRIS.h"
#include "FRicAllegati.h"
#include "FStampa.h"
#include "HelpViewer.h"
#include "NegativeAnswerRefresh.h"
#include "NegativeResponseCommands.h"
#include "Platform.h"
#include "ProgramVersion.h"
#include "RegistryCheckCommand.h"
#include "RequestDetailsPanel.h"
#include "RequestLoading.h"
#include "ResponseFileCommands.h"
#include "Validator.h"
#include "WindowPlacement.h"

namespace vespo {

namespace {

// The pictures of the menus and the toolbar, by their keys.
QIcon picture(const char* key)
{
    static const QHash<QString, QStyle::StandardPixmap> pixmaps{
        {QStringLiteral("s_Key28"), QStyle::SP_FileDialogNewFolder},
        {QStringLiteral("s_Key10"), QStyle::SP_DialogApplyButton},
        {QStringLiteral("s_Key4"), QStyle::SP_FileDialogDetailedView},
        {QStringLiteral("s_Key26"), QStyle::SP_TrashIcon},
        {QStringLiteral("s_Key15"), QStyle::SP_DialogSaveButton},
        {QStringLiteral("s_Key16"), QStyle::SP_BrowserReload},
        {QStringLiteral("s_Key2"), QStyle::SP_DialogYesButton},
        {QStringLiteral("s_Key17"), QStyle::SP_DialogNoButton},
        {QStringLiteral("s_Key13"), QStyle::SP_FileDialogContentsView},
        {QStringLiteral("s_Key9"), QStyle::SP_BrowserReload},
        {QStringLiteral("s_Key1"), QStyle::SP_FileDialogInfoView},
        {QStringLiteral("s_Key6"), QStyle::SP_DirOpenIcon},
        {QStringLiteral("s_Key23"), QStyle::SP_DialogCloseButton},
        {QStringLiteral("s_Key12"), QStyle::SP_DialogHelpButton},
        {QStringLiteral("s_Key18"), QStyle::SP_MessageBoxInformation},
        {QStringLiteral("s_Key27"), QStyle::SP_DialogResetButton},
        {QStringLiteral("kxml"), QStyle::SP_FileIcon},
        {QStringLiteral("el"), QStyle::SP_FileDialogListView}};
    // An unknown key gives an empty QIcon, so the entry shows its caption alone.
    const auto it = pixmaps.find(QString::fromLatin1(key));
    return it == pixmaps.end() ? QIcon() : QApplication::style()->standardIcon(*it);
}

} // namespace

FMDI::FMDI(RunSettings& settings, Database& db, Dialogs& dialogs, QWidget* parent)
    : QMainWindow(parent), m_settings(settings), m_db(db), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("FMDI"));
    setWindowTitle(QStringLiteral("VESPO V2 - Indagini Finanziarie"));
    // FMain is created first because almost every command registered below captures `m_main` and
    // calls into it.
    m_main = new FMain(settings, db, dialogs, this);
    setCentralWidget(m_main);

    // Commands are registered before the menus exist; the actions are enabled later, by `entry()`
    // and by the loop after `buildToolbar`.
    setCommand(QStringLiteral("MNU_Del"), [this] { m_main->deleteSelected(); });
    setCommand(QStringLiteral("MElimina"), [this] { m_main->deleteSelected(); });
    setCommand(QStringLiteral("ElCompleto"), [this] { m_main->toggleRowLimit(); });
    setCommand(QStringLiteral("VALIDA"), [this] { launchValidator(); });
    setCommand(QStringLiteral("Agg_Ris"), [this] { refreshNegativeAnswers(); });
    setCommand(QStringLiteral("MNU_Esc"), [] { QApplication::exit(0); });
    setCommand(QStringLiteral("MNU_new"), [this] {
        // Loading a new request and fetching the mailbox both receive the rebuild of FMain's list
        // as their callback.
        RequestLoading::run(this, m_settings, m_db, m_dialogs, [this] { m_main->rebuildList(); });
    });
    setCommand(QStringLiteral("MNU_PEC"), [this] {
        RequestLoading::fetchMailbox(this, m_settings, m_db, m_dialogs, [this] { m_main->rebuildList(); });
    });
    // This must exist before the FRIS buttons and the positive entries below can call it; its
    // refresh rebuilds FMain's list.
    m_responseFiles =
        std::make_unique<ResponseFileCommands>(settings, db, dialogs, [this] { m_main->rebuildList(); });
    for (const QString& entryName : {QStringLiteral("MNU_Crea"), QStringLiteral("MRis")})
        setCommand(entryName, [this] { m_responseFiles->positive(m_main->currentRequest()); });
    // The buttons of the negative and documentation page record the answer with the
    // response header as typed, write the file and go back to the request lists.
    FRIS* response = m_main->response();
    // The negative button ticks the no-accounts box before reading the header, and the
    // documentation button skips that step; both go back to the request lists whatever result the
    // command returns.
    connect(response, &FRIS::negativeResponseRequested, this, [this, response] {
        response->tickNoAccounts();
        const AnswerHeader header = response->answerHeader();
        m_responseFiles->negative(response->selection().request, header.date, header.number);
        m_main->showRequests();
    });
    connect(response, &FRIS::documentationResponseRequested, this, [this, response] {
        const AnswerHeader header = response->answerHeader();
        m_responseFiles->documents(response->selection().request, header.date, header.number);
        m_main->showRequests();
    });
    // The three List functions let the negative-response commands read the run requests and the
    // marked rows, and rebuild the list, without depending on FMain.
    m_negativeResponses = std::make_unique<NegativeResponseCommands>(
        settings, db, dialogs, this,
        NegativeResponseCommands::List{[this] { return m_main->negativeRunRequests(); },
                                       [this] { return m_main->markedRequests(); },
                                       [this] { m_main->rebuildList(); }});
    setCommand(QStringLiteral("SEL"), [this] { m_main->markSelected(true); });
    setCommand(QStringLiteral("desel"), [this] { m_main->markSelected(false); });
    // Mark all, then the merge question whatever the answer to marking.
    setCommand(QStringLiteral("SELTUTTE"), [this] {
        m_main->markAll();
        m_negativeResponses->mergeOrSingle();
    });
    setCommand(QStringLiteral("RISN"), [this] { m_negativeResponses->mergeOrSingle(); });
    // Takes the negative-response helper by reference, so it has to be created after
    // `m_negativeResponses`.
    m_registryCheck =
        std::make_unique<RegistryCheckCommand>(settings, db, dialogs, *m_main, *m_negativeResponses, this);
    setCommand(QStringLiteral("C_EXTRA"), [this] { m_registryCheck->configure(); });
    connect(m_main, &FMain::registryCheckRequested, this, [this] { m_registryCheck->run(); });
    // The archive menu is captured by pointer in the two commands below, so it must live as long
    // as those commands can run; it receives the frame as its parent.
    auto* archives = new ArchiveMenu(this, m_settings, m_db, m_dialogs);
    setCommand(QStringLiteral("Salva"), [archives] { archives->createBackup(); });
    setCommand(QStringLiteral("Ripristino"),
               [this, archives] { archives->restore([this] { m_main->rebuildList(); }); });
    setCommand(QStringLiteral("MAllegati"), [this] { showAttachments(); });
    // The print screen: beside the frame from the menus, modal from the toolbar.
    for (const QString& entryName : {QStringLiteral("MNU_Prt"), QStringLiteral("MStampa")})
        setCommand(entryName, [this] { showPrint(false); });
    setCommand(QStringLiteral("tbStampa"), [this] { showPrint(true); });
    setCommand(QStringLiteral("ALLEGATI"), [this] { showAttachments(); });
    setCommand(QStringLiteral("CNFAlle"), [this] {
        FRicAllegati screen(m_settings, m_db, m_dialogs, this);
        screen.exec();
    });
    // After the receipts screen closes, FMain shows the closed requests only if FDIA asked for
    // them.
    connect(m_main, &FMain::receiptLoadingRequested, this, [this] {
        FDIA screen(m_settings, m_db, m_dialogs, this);
        screen.exec();
        if (screen.showClosedList())
            m_main->showList(RequestState::Closed);
    });
    setCommand(QStringLiteral("DIADET"), [this] {
        // The diagnostic detail takes the current request and the summary as they are when the
        // command runs.
        FDIAdett screen(m_db, m_dialogs, m_main->currentRequest(), m_main->details()->summary(), this);
        screen.exec();
    });
    buildMenus();
    buildToolbar();
    // Enables every action filed under a name that has a command, so an action's final state
    // depends only on that name.
    for (auto it = m_commands.cbegin(); it != m_commands.cend(); ++it)
        for (QAction* action : m_actions.value(it.key()))
            action->setEnabled(true);
    // The popup opens at the point FMain sends with its signal, and FMain's status messages go to
    // the frame's status bar.
    connect(m_main, &FMain::requestMenuRequested, this, [this](const QPoint& at) { m_popup->popup(at); });
    connect(m_main, &FMain::statusMessage, this,
            [this](const QString& text) { statusBar()->showMessage(text); });
    // Size, place and splitters as the user left them; at the first start fitted to the screen.
    // A wide screen puts the list beside the detail tabs, which then need no scrolling.
    if (const QScreen* screen = this->screen())
        m_main->setSideBySide(screen->availableGeometry().width() >= 1600);
    WindowPlacement(m_settings.home).restore(this);
}

FMDI::~FMDI()
{
    // "Esci" ends the program without closing the window: the placement is kept here too.
    WindowPlacement(m_settings.home).save(this);
}

void FMDI::closeEvent(QCloseEvent* event)
{
    // The placement is saved before the base class handles the event, whether or not the close is
    // accepted.
    WindowPlacement(m_settings.home).save(this);
    QMainWindow::closeEvent(event);
}

void FMDI::setCommand(const QString& entryName, std::function<void()> command)
{
    // Registering the same name again replaces the earlier command; actions already built under
    // the name are enabled at once.
    m_commands.insert(entryName, std::move(command));
    for (QAction* action : m_actions.value(entryName))
        action->setEnabled(true);
}

QAction* FMDI::entry(QMenu* menu, const char* name, const QString& caption, const char* pictureKey,
                     bool requestCommand)
{
    const QString entryName = QString::fromLatin1(name);
    // Actions are filed by name, so one name can hold several actions, as MNU_Crea does for the
    // menu entry and the toolbar button.
    QAction* action = menu->addAction(picture(pictureKey), caption);
    action->setObjectName(entryName);
    // Commands whose screens are not in this version stay disabled.
    action->setEnabled(m_commands.contains(entryName));
    // The name is captured by value and looked up when the action is triggered, so a command
    // registered after the entry is still found.
    connect(action, &QAction::triggered, this,
            [this, entryName, requestCommand] { run(entryName, requestCommand); });
    m_actions[entryName] << action;
    return action;
}

void FMDI::buildMenus()
{
    // Alt+F and Alt+A open the menus.
    QMenu* functions = menuBar()->addMenu(QStringLiteral("&Funzioni"));
    functions->setObjectName(QStringLiteral("Mnu"));
    // QKeySequence::New is the platform's standard shortcut for a new item.
    entry(functions, "MNU_new", QStringLiteral("Carica Nuova Indagine"), "s_Key28", true)
        ->setShortcut(QKeySequence::New);
    entry(functions, "MNU_PEC", QStringLiteral("Scarica da PEC"), "s_Key28", true);
    entry(functions, "MNU_Crea", QStringLiteral("Crea Risposta XML POSITIVA"), "s_Key10", true);
    entry(functions, "MNU_Prt", QStringLiteral("Stampa Indagine"), "s_Key4", true);
    // Canc deletes the selected requests after the usual question.
    entry(functions, "MNU_Del", QStringLiteral("Elimina Indagine"), "s_Key26", true)
        ->setShortcut(QKeySequence(Qt::Key_Delete));
    functions->addSeparator();
    entry(functions, "Salva", QStringLiteral("Crea BackUp Archivi"), "s_Key15", false);
    entry(functions, "Ripristino", QStringLiteral("Ripristina Archivi"), "s_Key16", false);
    functions->addSeparator();
    // In the menu, SELTUTTE and RISN are not request commands, so they run even on the welcome
    // panel; the SELTUTTE toolbar button is a request command.
    entry(functions, "SELTUTTE", QStringLiteral("Seleziona TUTTE le indagini in elenco come NEGATIVE"),
          "s_Key2", false);
    entry(functions, "RISN", QStringLiteral("Crea Risposte Negative per tutte le indagini selezionate"),
          "s_Key17", false);
    entry(functions, "VALIDA", QStringLiteral("Lancia il Validatore dell'Agenzia delle Entrate "), "s_Key13",
          false);
    entry(functions, "Agg_Ris", QStringLiteral("Aggiorna Risposte Negative"), "s_Key9", false);
    functions->addSeparator();
    entry(functions, "C_EXTRA", QStringLiteral("Configura Controllo Anagrafiche TARSEL"), "s_Key1", false);
    entry(functions, "CNFAlle", QStringLiteral("Configura Gestione ALLEGATI"), "s_Key6", false);
    functions->addSeparator();
    entry(functions, "MNU_Esc", QStringLiteral("Esci"), "s_Key23", false)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    QMenu* helpMenu = menuBar()->addMenu(QStringLiteral("&Aiuto"));
    helpMenu->setObjectName(QStringLiteral("MNU_HLP"));
    // The help commands are registered before their entries, so those entries are created already
    // enabled.
    setCommand(QStringLiteral("MNU_HLP1"), [this] { showHelpContents(); });
    setCommand(QStringLiteral("MnuAiutoNOrmativa"), [this] { showHelpTopic(5000); });
    setCommand(QStringLiteral("MnuAiutoContatti"), [this] { showContacts(); });
    entry(helpMenu, "MNU_HLP1", QStringLiteral("Documentazione"), "s_Key12", false)
        ->setShortcut(QKeySequence(Qt::Key_F1));
    entry(helpMenu, "MnuAiutoNOrmativa", QStringLiteral("Normativa"), "s_Key13", false);
    entry(helpMenu, "MnuAiutoContatti", QStringLiteral("Contatti e Versione"), "s_Key18", false);

    // The popup shares its commands with the menus by name; MRis and MNU_Crea run the same
    // positive-response command.
    m_popup = new QMenu(QStringLiteral("pop1"), this);
    m_popup->setObjectName(QStringLiteral("p1"));
    entry(m_popup, "SEL", QStringLiteral("Imposta Risposta = NEGATIVA"), "s_Key17", false);
    entry(m_popup, "desel", QStringLiteral("Elimina impostazione Risposta negativa"), "s_Key27", false);
    entry(m_popup, "MRis", QStringLiteral("Crea Risposta XML POSITIVA"), "s_Key10", true);
    entry(m_popup, "DIADET", QStringLiteral("Dettaglio Diagnostido"), "s_Key1", false);
    entry(m_popup, "MStampa", QStringLiteral("Stampa Indagine"), "s_Key4", true);
    entry(m_popup, "MAllegati", QStringLiteral("Gestione Allegati"), "s_Key6", false);
    entry(m_popup, "MElimina", QStringLiteral("Elimina Indagine"), "s_Key26", true);
}

void FMDI::buildToolbar()
{
    m_toolbar = addToolBar(QStringLiteral("Toolbar1"));
    m_toolbar->setObjectName(QStringLiteral("Toolbar1"));
    m_toolbar->setMovable(false);
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    struct Button
    {
        const char* caption;
        const char* entryName; // the command it runs
        const char* tooltip;
        const char* picture;
        bool requestCommand;
    };
    // Each button is filed under its command name, as the menus are, so `setCommand` and the
    // enabling loop cover the buttons too.
    const Button buttons[] = {
        {"Nuova ", "MNU_new", "Carica Nuova Indagine", "s_Key28", true},
        {"Ris. Positiva", "MNU_Crea", "Crea Risposta POSITIVA per l'indagine selezionata", "s_Key10", true},
        {"Stampa", "tbStampa", "Stampa Indagine selezionata", "s_Key4", true},
        {"Elimina", "MNU_Del", "Elimina Indagine selezionata", "s_Key26", true},
        {"El. Completo", "ElCompleto", "Visualizza Elenco Completo", "el", true},
        {"Sel. TUTTE", "SELTUTTE", "Seleziona TUTTE le indagini come NEGATIVE ", "s_Key2", true},
        {"R.N. Multiple", "RISN", "Crea Ris. Negative per le indagini con il bollino rosso", "s_Key17",
         false},
        {"Validatore", "VALIDA", "Lancia il validatore dell'Agenzia delle Entrate", "s_Key13", false},
        {"Allegati", "ALLEGATI", "", "s_Key6", false},
        {"Esci", "MNU_Esc", "Termine del programma", "s_Key23", false}};
    int position = 0;
    for (const Button& b : buttons) {
        // From the fourth button on, a separator precedes each button, and `position` counts
        // separators too, so it matches the item's place in the toolbar: buttons get 1, 2 and 3,
        // then Elimina 5, El. Completo 7 and Sel. TUTTE 9.
        if (position == 3 || position > 3) {
            m_toolbar->addSeparator();
            ++position;
        }
        ++position;
        const QString entryName = QString::fromLatin1(b.entryName);
        const QString caption = QString::fromUtf8(b.caption);
        QAction* action = m_toolbar->addAction(picture(b.picture), caption);
        // The object name uses the trimmed caption; for example "Nuova " gives "tb_Nuova".
        action->setObjectName(QStringLiteral("tb_") + caption.trimmed());
        action->setToolTip(QString::fromUtf8(b.tooltip));
        action->setEnabled(m_commands.contains(entryName));
        // The position and the request flag are copied, so the lambda keeps nothing from the
        // loop's array.
        const int at = position;
        const bool request = b.requestCommand;
        connect(action, &QAction::triggered, this,
                [this, at, entryName, request] { runToolbarButton(at, entryName, request); });
        m_actions[entryName] << action;
    }
}

void FMDI::run(const QString& entryName, bool requestCommand)
{
    // Request commands are ignored with no message while FMain shows its welcome panel.
    if (requestCommand && m_main->welcomeShowing())
        return;
    // An unknown name gives an empty std::function, which tests false, so nothing runs.
    if (const auto command = m_commands.value(entryName))
        command();
}

void FMDI::runToolbarButton(int position, const QString& entryName, bool requestCommand)
{
    // Only toolbar presses go through here: a std::exception is reported with the button's
    // position, for example "Bottone: 5" for Elimina, while menu entries call `run` directly.
    try {
        run(entryName, requestCommand);
    } catch (const std::exception& error) {
        m_dialogs.message(QStringLiteral("Errore ToolBox - Bottone: ") + QString::number(position) +
                              QStringLiteral(" Err: 0 ") + QString::fromLocal8Bit(error.what()),
                          programTitle(), Icon::None);
    }
}

HelpViewer* FMDI::help()
{
    // Created on first use from the folder of `helpPath`; the QPointer goes null if the viewer is
    // destroyed, and the next call creates it again.
    if (!m_help)
        m_help = new HelpViewer(QFileInfo(m_settings.helpPath).absolutePath(), this);
    return m_help;
}

void FMDI::showHelpTopic(int topic)
{
    help()->showTopic(topic);
}

void FMDI::showHelpContents()
{
    help()->showContents();
}

void FMDI::launchValidator()
{
    const Validator validator(m_settings.home, m_settings.configPath);
    // When the validator is missing, only the install message is shown.
    if (!validator.installed()) {
        m_dialogs.message(validator.notInstalledMessage(), Validator::notInstalledTitle(), Icon::None);
        return;
    }
    // A launcher that can be run is started; any other file opens with its program.
    if (QFileInfo(validator.launcher()).isExecutable() && QProcess::startDetached(validator.launcher(), {}))
        return;
    // Reached also when the launcher is executable but cannot be started.
    Platform::native().openWithDesktop(validator.launcher());
}

void FMDI::refreshNegativeAnswers()
{
    // On an error the list is left as it is; on success the confirmation appears before the list
    // is rebuilt.
    if (auto error = NegativeAnswerRefresh(m_db).run()) {
        m_dialogs.message(QStringLiteral("Errore nell'aggiornamento delle risposte negative: ") +
                              error->describe(),
                          programTitle(), Icon::Critical);
        return;
    }
    m_dialogs.message(NegativeAnswerRefresh::message(), programTitle(), Icon::None);
    m_main->rebuildList();
}

void FMDI::showAttachments()
{
    const QString code = m_main->currentRequest();
    // Without a current request, the attachments screen is not opened.
    if (code.isEmpty()) {
        m_dialogs.message(QStringLiteral("Selezionare una richiesta"),
                          QStringLiteral("Indagine non selezionata"), Icon::Information);
        return;
    }
    FAllegati screen(m_settings, code, m_main->details()->summary(), m_dialogs, this);
    screen.exec();
}

FStampa* FMDI::printScreen() const
{
    return m_print;
}

void FMDI::showPrint(bool modal)
{
    // A print screen still open is closed before a new one takes its place in `m_print`.
    if (m_print)
        m_print->close();
    // The current request and summary are taken now, while the selected rows and the session are
    // read through functions whenever FStampa calls them.
    FStampa::Workspace workspace{m_main->currentRequest(), m_main->details()->summary(),
                                 [this] { return m_main->selectedRequests(); },
                                 [this] { return m_main->session(); }};
    m_print = new FStampa(m_settings, m_db, m_dialogs, std::move(workspace), this);
    // Delete-on-close lets the QPointer return to null once the screen is gone, which is what
    // `printScreen` reports.
    m_print->setAttribute(Qt::WA_DeleteOnClose);
    if (modal) {
        // The toolbar's modal call blocks until the screen closes; from the menus, `show` returns
        // at once and the screen stays open beside the frame.
        m_print->exec();
        return;
    }
    m_print->show();
}

void FMDI::showContacts()
{
    // The release and mode lines come from the settings, the package version from ProgramVersion,
    // and lines are separated by \r.
    m_dialogs.message(QStringLiteral("VESPO V2 - Gestione delle Indagini Finanziarie\r") +
                          QStringLiteral("vespo ") + ProgramVersion::package() + QLatin1Char('\r') +
                          m_settings.releaseText + QLatin1Char('\r') + m_settings.modeText +
                          QStringLiteral("\r\rPer assistenza rivolgersi al distributore del programma."),
                      QStringLiteral("Contatti e Versione"), Icon::Information);
}

} // namespace vespo
