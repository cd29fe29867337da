/*
 * Imports the current account's transactions from a spreadsheet through TransactionImport. The
 * user picks a file and chooses replace or add, and may edit the executor. confirm() then asks for
 * confirmation, reads the sheet, lets the user accept or drop refused rows, and stores the rest
 * while showing progress. Every path after the read ends in finish(), which writes the log and
 * offers to open it. imported() is emitted only after a successful store, so the caller's list can
 * be reloaded. Help opens on F1.
 */
#include "FImport.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>

#include "HelpViewer.h"
#include "Platform.h"
#include "SheetReader.h"

namespace vespo {

namespace {

// The file field is white while no file is chosen and light orange once one is.
const QColor white(0xFF, 0xFF, 0xFF);
const QColor lightOrange(0xFF, 0xE0, 0xC0);

void setBackground(QLineEdit* field, const QColor& colour)
{
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, colour);
    field->setPalette(palette);
}

// Read-only fields without focus are skipped by Tab.
QLineEdit* readOnlyField(const QString& name, const QString& text, QWidget* parent)
{
    auto* field = new QLineEdit(text, parent);
    field->setObjectName(name);
    field->setReadOnly(true);
    field->setFocusPolicy(Qt::NoFocus);
    return field;
}

} // namespace

// The default opener hands the log file to the desktop; tests can swap it through setOpener.
FImport::FImport(Database& db, Dialogs& dialogs, const RunSettings& settings,
                 TransactionImport::Context context, QWidget* parent)
    : QDialog(parent), m_db(db), m_dialogs(dialogs), m_settings(settings), m_context(std::move(context)),
      m_opener([](const QUrl& url) { return Platform::native().openWithDesktop(url.toLocalFile()); })
{
    setObjectName(QStringLiteral("FImport"));
    setWindowTitle(QStringLiteral("Import Operazioni per Risposta Positiva"));
    setModal(true);

    auto* account = new QGridLayout;
    account->addWidget(new QLabel(QStringLiteral("Le operazioni verranno collegate al rapporto:"), this), 0,
                       0, 1, 2);
    account->addWidget(readOnlyField(QStringLiteral("nrap"), m_context.account, this), 1, 0);
    account->addWidget(readOnlyField(QStringLiteral("desrap"), m_context.accountDescription, this), 1, 1);
    account->setColumnStretch(1, 2);

    auto* executor = new QGroupBox(QStringLiteral("Esecutore"), this);
    auto* executorLayout = new QGridLayout(executor);
    const QString labels[3] = {QStringLiteral("Codice Fiscale"), QStringLiteral("Nome"),
                               QStringLiteral("Cognome")};
    const QString values[3] = {m_context.executorFiscalCode, m_context.executorFirstName,
                               m_context.executorSurname};
    // Maximum lengths of fiscal code, first name and surname, in that order.
    const int lengths[3] = {16, 25, 25};
    for (int i = 0; i < 3; ++i) {
        m_executor[i] = new QLineEdit(values[i], executor);
        // Names run from tope(7) to tope(9).
        m_executor[i]->setObjectName(QStringLiteral("tope(%1)").arg(7 + i));
        m_executor[i]->setMaxLength(lengths[i]);
        executorLayout->addWidget(new QLabel(labels[i], executor), 0, i);
        executorLayout->addWidget(m_executor[i], 1, i);
    }

    auto* sheet = new QGroupBox(QStringLiteral(" Importazione da foglio Excel "), this);
    auto* sheetLayout = new QGridLayout(sheet);
    m_file = new QLineEdit(sheet);
    m_file->setObjectName(QStringLiteral("tfbaseA"));
    m_file->setReadOnly(true);
    m_file->setAutoFillBackground(true);
    setBackground(m_file, white);
    auto* browse = new QPushButton(QStringLiteral("..."), sheet);
    browse->setObjectName(QStringLiteral("rfbasea"));
    browse->setToolTip(QStringLiteral("Ricerca"));
    connect(browse, &QPushButton::clicked, this, &FImport::chooseFile);
    // Neither radio starts checked, so confirm() makes the user choose. Both share a parent, so Qt
    // keeps them exclusive.
    m_replace = new QRadioButton(QStringLiteral("Sostituzione elenco esistente"), sheet);
    m_replace->setObjectName(QStringLiteral("sost"));
    m_add = new QRadioButton(QStringLiteral("Aggiunta operazioni "), sheet);
    m_add->setObjectName(QStringLiteral("agg"));
    sheetLayout->addWidget(new QLabel(QStringLiteral("Foglio Excel di base:"), sheet), 0, 0);
    sheetLayout->addWidget(m_file, 0, 1);
    sheetLayout->addWidget(browse, 0, 2);
    sheetLayout->addWidget(m_replace, 1, 1);
    sheetLayout->addWidget(m_add, 2, 1);
    sheetLayout->setColumnStretch(1, 1);

    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("PBar1"));
    m_bar->setTextVisible(false);
    m_rowLabel = new QLabel(QStringLiteral("Riga in elaborazione.."), this);
    m_counter = new QLabel(this);
    m_counter->setObjectName(QStringLiteral("PERC"));
    m_counter->setMinimumWidth(120);
    auto* progress = new QHBoxLayout;
    progress->addWidget(m_bar, 1);
    progress->addWidget(m_rowLabel);
    progress->addWidget(m_counter);
    // The progress widgets stay hidden until an import starts.
    m_bar->hide();
    m_rowLabel->hide();
    m_counter->hide();

    auto* confirmButton = new QPushButton(QStringLiteral("Conferma"), this);
    confirmButton->setObjectName(QStringLiteral("Bconferma"));
    auto* closeButton = new QPushButton(QStringLiteral("Chiudi"), this);
    closeButton->setObjectName(QStringLiteral("bAnnulla"));
    connect(confirmButton, &QPushButton::clicked, this, &FImport::confirm);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(new QLabel(QStringLiteral(" Premere F1 per Help - Documentazione"), this));
    buttons->addStretch();
    buttons->addWidget(confirmButton);
    buttons->addWidget(closeButton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(account);
    layout->addWidget(executor);
    layout->addWidget(sheet);
    layout->addLayout(progress);
    layout->addLayout(buttons);
    resize(640, 380);
    // Centres on the screen's free area, the parent's screen or the primary one, not on the parent
    // itself.
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        QRect area = geometry();
        area.moveCenter(screen->availableGeometry().center());
        move(area.topLeft());
    }

    // The viewer is built at the first press, rooted at the folder of the help path, and reused
    // after that.
    auto* help = new QShortcut(QKeySequence::HelpContents, this);
    connect(help, &QShortcut::activated, this, [this] {
        if (!m_help)
            m_help = new HelpViewer(QFileInfo(m_settings.helpPath).absolutePath(), this);
        m_help->showPage(QStringLiteral("import-operazioni.html"));
    });
}

void FImport::chooseFile()
{
    const QString path = m_dialogs.openFile(QStringLiteral("Import OPERAZIONI: Foglio Excel di base"),
                                            QString(), SheetReader::fileFilter());
    if (path.isEmpty())
        return;
    // The full path is kept for the import, while the field shows only the file name.
    m_path = path;
    m_file->setText(QFileInfo(path).fileName());
    setBackground(m_file, lightOrange);
}

void FImport::confirm()
{
    // Both are checked, so a field that shows text without a stored path still counts as no file.
    if (m_file->text().trimmed().isEmpty() || m_path.isEmpty()) {
        m_dialogs.message(QStringLiteral("Indicare un File di Base per l'importazione"), programTitle());
        return;
    }
    if (!m_replace->isChecked() && !m_add->isChecked()) {
        m_dialogs.message(
            QStringLiteral("Indicare se le operazioni importate devono essere in AGGIUNTA o in SOSTIZIONE"),
            programTitle());
        return;
    }
    const bool replace = m_replace->isChecked();
    const QStringList question{
        QStringLiteral("  Confermi l'importazione delle OPERAZIONI                    "),
        QStringLiteral("  "),
        replace ? QStringLiteral("  in SOSTITUZIONE DELL'ELENCO ESISTENTE")
                : QStringLiteral("  in AGGIUNTA ALL'ELENCO ESISTENTE"),
        QStringLiteral("  "), QStringLiteral("  dal file: ") + m_path + QStringLiteral("?")};
    // Any answer but Yes returns before the file is read, with no log written.
    if (m_dialogs.question(question.join(QLatin1Char('\r')), QStringLiteral("Conferma Importazione"),
                           Buttons::YesNo, Icon::Information) != Answer::Yes)
        return;

    // A copy is used, so the defaults in m_context stay for a later confirm. Executor values are
    // trimmed and uppercased.
    TransactionImport::Context context = m_context;
    context.executorFiscalCode = m_executor[0]->text().trimmed().toUpper();
    context.executorFirstName = m_executor[1]->text().trimmed().toUpper();
    context.executorSurname = m_executor[2]->text().trimmed().toUpper();
    TransactionImport import(m_db, context);

    // Repainted at once because the read runs on this thread before control returns to the event
    // loop.
    m_bar->setValue(0);
    m_bar->show();
    m_rowLabel->show();
    m_counter->setText(QStringLiteral("lettura del file"));
    m_counter->show();
    m_bar->repaint();
    m_counter->repaint();

    const TransactionImport::Sheet sheet = import.read(m_path);
    if (!sheet.ok()) {
        m_dialogs.message(QStringLiteral("Il file ") + m_path + QStringLiteral(" non si può importare: ") +
                              sheet.error + QStringLiteral(".\rNessuna operazione è stata importata."),
                          QStringLiteral("Import operazioni"), Icon::Critical);
        // A sheet that cannot be read still gets a log, with the read error as the reason nothing
        // was stored.
        finish(import, sheet, std::nullopt, sheet.error);
        return;
    }
    // Sets the bar range for the rows that showProgress reports.
    m_bar->setMaximum(sheet.lastRow + 2);
    // Lists at most ten refused rows: 13 refused give ten lines plus the note that the rest are in
    // the log. No is the default.
    if (const qsizetype refused = sheet.refused.size(); refused > 0) {
        QStringList lines{refused == 1
                              ? QStringLiteral("1 riga scartata: importare le altre?")
                              : QStringLiteral("%1 righe scartate: importare le altre?").arg(refused),
                          QString()};
        for (qsizetype i = 0; i < refused && i < 10; ++i)
            lines << TransactionImport::refusalLine(sheet.refused[i]);
        if (refused > 10)
            lines << QStringLiteral("... (le altre nel log)");
        if (m_dialogs.ask(lines.join(QLatin1Char('\r')), QStringLiteral("Import operazioni"), Buttons::YesNo,
                          Icon::Question, Answer::No) != Answer::Yes) {
            // Declining still writes the log, with the cancellation as the reason.
            finish(import, sheet, std::nullopt, QStringLiteral("importazione annullata"));
            return;
        }
    }

    const TransactionImport::Result result =
        import.store(sheet, replace ? TransactionImport::Mode::Replace : TransactionImport::Mode::Add,
                     [this](int row, int lastRow) { showProgress(row, lastRow); });
    // On a store error, imported() is not emitted and the dialog stays open; the log still records
    // the result.
    if (result.error) {
        m_dialogs.message(
            QStringLiteral("Errore nell'importazione: nessuna operazione è stata importata.\r") +
                result.error->describe(),
            QStringLiteral("Import operazioni"), Icon::Critical);
        finish(import, sheet, result, {});
        return;
    }
    // Emitted before the log question, so the caller's list is reloaded whatever the user answers.
    emit imported(result.stored);
    finish(import, sheet, result, {});
    accept();
}

void FImport::showProgress(int row, int lastRow)
{
    m_bar->setValue(row);
    m_counter->setText(QString::number(row) + QLatin1Char('/') + QString::number(lastRow));
    // Painted now: the import runs on this thread and pumps no events.
    m_bar->repaint();
    m_counter->repaint();
    // The observer is called after the bar has been repainted.
    if (m_observer)
        m_observer(row, lastRow);
}

// Hides the progress widgets and writes the log to a path built from the home folder and the
// request.
void FImport::finish(const TransactionImport& import, const TransactionImport::Sheet& sheet,
                     const std::optional<TransactionImport::Result>& result, const QString& notStored)
{
    m_bar->hide();
    m_rowLabel->hide();
    m_counter->hide();
    const QString path = TransactionImport::logPath(m_settings.home, m_context.request);
    // If the log cannot be written, a warning is shown and opening it is not offered.
    if (const QString error =
            TransactionImport::writeLog(path, import.log(sheet, result, notStored, QDate::currentDate()));
        !error.isEmpty()) {
        m_dialogs.message(QStringLiteral("Impossibile scrivere il log ") + path + QStringLiteral(": ") +
                              error,
                          QStringLiteral("Import operazioni"), Icon::Warning);
        return;
    }
    // The longer text is used only when a store ran with no error; reads that failed or were
    // declined get the short question.
    const QString text = result && !result->error
                             ? QStringLiteral("Import operazioni terminato. Vuoi vedere il log?")
                             : QStringLiteral("Vuoi vedere il log?");
    if (m_dialogs.question(text, QStringLiteral("Import operazioni"), Buttons::YesNo, Icon::Question) ==
        Answer::Yes)
        m_opener(QUrl::fromLocalFile(path));
}

} // namespace vespo
