/*
 * Builds the modal dialog that records where the sibling program is installed, taking the widgets'
 * texts and the settings-store write from SiblingInstallation. On opening it shows the stored
 * configuration if its connection is non-blank, else the folder that `detect` finds under the
 * program's home, else the not-found texts. Cerca Directory reveals a drive combo and a folder
 * list. Each double click both navigates into a folder and checks it, and a successful `inspect`
 * leaves the result in `m_found` and shows the green notice. Conferma needs both before it calls
 * `m_found->confirm` and accepts.
 */
#include "FExtra.h"

#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "DebugLog.h"

namespace vespo {

namespace {

// Object names, in the order of FExtra::Field.
const char* const fieldNames[] = {"tDirTarsel", "CmdCerca",  "Drive1",     "Dir1",        "LblDoppio",
                                  "tTipoInst",  "tDataBase", "LblTrovato", "CmdConferma", "CmdChiudi"};

// Each field is parented to the dialog, so Qt deletes it with the dialog.
QLineEdit* readOnly(QWidget* parent)
{
    auto* f = new QLineEdit(parent);
    f->setReadOnly(true);
    return f;
}

} // namespace

FExtra::FExtra(const RunSettings& settings, Database& db, Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_db(db), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("FExtra"));
    setWindowTitle(QStringLiteral("Configurazione Vespo Extra (Funzioni Aggiuntive)"));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Controllo Automatico Anagrafe Tarsel"), this);
    QFont big = title->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    title->setFont(big);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Directory di installazione Programma Tarsel "), this), 0, 0);
    m_folder = readOnly(this);
    m_folder->setMinimumWidth(380);
    grid->addWidget(m_folder, 0, 1);
    auto* browseButton = new QPushButton(QStringLiteral("Cerca Directory"), this);
    grid->addWidget(browseButton, 0, 2);
    layout->addLayout(grid);

    m_drives = new QComboBox(this);
    // The combo shows native separators (on Windows "C:/" appears as "C:\") but keeps the Qt form
    // as item data, so `showFolder`'s `findData(rootPath())` can match it.
    for (const QFileInfo& drive : QDir::drives())
        m_drives->addItem(QDir::toNativeSeparators(drive.absoluteFilePath()), drive.absoluteFilePath());
    m_folders = new QListWidget(this);
    m_hint = new QLabel(QStringLiteral("Doppio Click per selezionare"), this);
    layout->addWidget(m_drives);
    layout->addWidget(m_folders, 1);
    layout->addWidget(m_hint);

    auto* texts = new QGridLayout;
    texts->addWidget(new QLabel(QStringLiteral("Tipo Installazione: "), this), 0, 0);
    m_type = readOnly(this);
    texts->addWidget(m_type, 0, 1);
    texts->addWidget(new QLabel(QStringLiteral("DataBase:"), this), 1, 0);
    m_database = readOnly(this);
    texts->addWidget(m_database, 1, 1);
    layout->addLayout(texts);

    m_notice =
        new QLabel(QStringLiteral("Il database di riferimento per TARSEL è stato correttamente trovato. "
                                  "E' sufficiente confermare la configurazione."),
                   this);
    m_notice->setWordWrap(true);
    QFont bold = m_notice->font();
    bold.setBold(true);
    m_notice->setFont(bold);
    m_notice->setStyleSheet(QStringLiteral("color: #008000;"));
    layout->addWidget(m_notice);

    auto* buttons = new QHBoxLayout;
    auto* confirmButton = new QPushButton(QStringLiteral("  Conferma Configurazione"), this);
    auto* closeButton = new QPushButton(QStringLiteral("Chiudi"), this);
    buttons->addWidget(confirmButton);
    buttons->addStretch(1);
    buttons->addWidget(closeButton);
    layout->addLayout(buttons);

    // This order must match both `FExtra::Field` and `fieldNames`, because `field()` indexes this
    // list by enum value and object names are given by position.
    m_fields = {m_folder, browseButton, m_drives, m_folders,     m_hint,
                m_type,   m_database,   m_notice, confirmButton, closeButton};
    for (int i = 0; i < m_fields.size(); ++i)
        m_fields[i]->setObjectName(QString::fromLatin1(fieldNames[i]));

    connect(browseButton, &QPushButton::clicked, this, &FExtra::browse);
    connect(m_drives, &QComboBox::activated, this,
            [this](int index) { showFolder(m_drives->itemData(index).toString()); });
    connect(m_folders, &QListWidget::itemDoubleClicked, this, &FExtra::onFolderActivated);
    connect(confirmButton, &QPushButton::clicked, this, &FExtra::confirm);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);

    // Opening: the lists hidden; the stored configuration, or the sibling found beside the program.
    m_drives->hide();
    m_folders->hide();
    m_hint->hide();
    m_notice->hide();
    // A stored configuration counts only when its connection is non-blank. The early return leaves
    // `m_found` empty, so Conferma refuses until a folder is checked again.
    const SettingsStore store(m_db);
    const auto stored = SiblingInstallation::stored(store);
    if (!stored.connection.trimmed().isEmpty()) {
        m_type->setText(stored.typeText);
        m_database->setText(stored.databaseText);
        m_folder->setText(stored.folder);
        return;
    }
    const QString detected = SiblingInstallation::detect(m_settings.home);
    if (detected.isEmpty()) {
        notFound();
        return;
    }
    // `showFolder` runs first so that `m_listed` is set and a later Cerca Directory keeps this
    // folder instead of relisting the start folder.
    showFolder(detected);
    checkFolder(detected);
}

QWidget* FExtra::field(Field f) const
{
    // `QList::value` gives nullptr for an index outside the ten fields.
    return m_fields.value(int(f));
}

void FExtra::notFound()
{
    // Clearing `m_found` and hiding the notice are exactly the two conditions `confirm` tests, so
    // after this Conferma refuses.
    m_found.reset();
    m_type->setText(SiblingInstallation::notFoundFolder());
    m_database->setText(SiblingInstallation::notFoundDatabase());
    m_notice->hide();
}

void FExtra::browse()
{
    m_drives->show();
    m_folders->show();
    m_hint->show();
    resize(width(), qMax(height(), 520)); // room for the folder list
    // Only the first browse chooses a start folder: home when the field is empty or names a
    // missing folder, else the field's text turned back from native separators.
    if (m_listed.isEmpty()) {
        const QString start = m_folder->text().isEmpty() || !QDir(m_folder->text()).exists()
                                  ? m_settings.home
                                  : QDir::fromNativeSeparators(m_folder->text());
        showFolder(start);
    }
}

void FExtra::showFolder(const QString& folder)
{
    m_listed = QDir(folder).absolutePath();
    m_folders->clear();
    QDir dir(m_listed);
    // No ".." entry at a root. From "C:/Prog/Tarsel", a double click on ".." joins to
    // "C:/Prog/Tarsel/.." and `cleanPath` makes it "C:/Prog".
    if (!dir.isRoot())
        m_folders->addItem(QStringLiteral(".."));
    m_folders->addItems(dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase));
    // The combo follows the listed folder's drive only when its root matches an item's data;
    // otherwise the selection stays.
    const int drive = m_drives->findData(QDir(m_listed).rootPath());
    if (drive >= 0)
        m_drives->setCurrentIndex(drive);
}

void FExtra::onFolderActivated(QListWidgetItem* item)
{
    const QString folder = QDir::cleanPath(QDir(m_listed).filePath(item->text()));
    // Navigating through a folder that is not an installation still runs the check, so the
    // not-found message appears at each such step.
    showFolder(folder);
    checkFolder(folder);
}

void FExtra::checkFolder(const QString& chosen)
{
    const QString folder = QDir::cleanPath(chosen);
    m_folder->setText(QDir::toNativeSeparators(folder));
    m_notice->hide();
    m_found = SiblingInstallation::inspect(folder);
    if (!m_found) {
        m_dialogs.message(QStringLiteral("TARSEL Non trovato nella Directory indicata."),
                          QStringLiteral("Ricerca Installazione Tarsel"), Icon::Information);
        notFound();
        return;
    }
    m_type->setText(m_found->typeText());
    m_database->setText(m_found->databaseText());
    m_notice->show();
}

void FExtra::confirm()
{
    // The notice is shown only by a successful `checkFolder`, so both tests together require a
    // folder checked since the last not-found.
    if (!m_found || m_notice->isHidden()) {
        m_dialogs.message(
            QStringLiteral("La Directory di installazione di TARSEL non è stata trovata. Impossibile "
                           "registrare la configurazione."),
            QStringLiteral("Errore"), Icon::Critical);
        return;
    }
    SettingsStore store(m_db);
    // An error keeps the dialog open; its text and the connection string pass through
    // `maskPasswords` before being shown.
    if (auto error = m_found->confirm(m_settings.config, store)) {
        m_dialogs.message(QStringLiteral("Errore ") + error->number + DebugLog::maskPasswords(error->text) +
                              QStringLiteral(" ConnTarsel: ") +
                              DebugLog::maskPasswords(m_found->connection(m_settings.config)),
                          programTitle(), Icon::Critical);
        return;
    }
    m_dialogs.message(QStringLiteral("Configurazione Funzioni EXTRA registrata correttamente"),
                      QStringLiteral("Conferma"), Icon::Information);
    accept();
}

} // namespace vespo
