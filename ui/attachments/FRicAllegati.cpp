/*
 * Builds the modal dialog where each attachment operation gets one of three modes, shown as a row
 * of radio buttons. The rows start from the policy loaded from the settings store of the database.
 * confirm() turns the checked buttons into a policy through chosen() and writes it to the store.
 * Every close passes through done(), which reloads the run-time policy from the store, so a
 * cancelled or failed confirmation leaves the running policy as it is stored. When shown, the
 * dialog is centred on its owner's window.
 */
#include "FRicAllegati.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "SettingsStore.h"

namespace vespo {

namespace {

using Operation = AttachmentPolicy::Operation;
using Mode = AttachmentPolicy::Mode;

// The options of each operation, in the order of the rows and of the modes.
const char* const optionNames[AttachmentPolicy::operationCount][3] = {
    {"OP1S", "OP1C", "OP1M"}, {"OP2S", "OP2C", "OP2M"}, {"OP3S", "OP3C", "OP3M"}};

// The chosen option of a row is shown in bold.
void embolden(QButtonGroup* group)
{
    // Every button of the row is set, not only the checked one, so the button that was just
    // unchecked loses its bold as well.
    for (QAbstractButton* button : group->buttons()) {
        QFont font = button->font();
        font.setBold(button->isChecked());
        button->setFont(font);
    }
}

} // namespace

FRicAllegati::FRicAllegati(RunSettings& settings, Database& db, Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_db(db), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("FRicAllegati"));
    setWindowTitle(QStringLiteral("Configurazione Gestione Allegati"));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(
        QStringLiteral("Indica al programma come vuoi che vengano gestiti gli ALLEGATI per ogni operazione:"),
        this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);

    const QString captions[3] = {QStringLiteral("CARICAMENTO NUOVE INDAGINI"),
                                 QStringLiteral("GENERAZIONE RISPOSTE XML"),
                                 QStringLiteral("CARICAMENTO DIAGNOSTICI")};
    const QString options[3] = {QStringLiteral("Allega SEMPRE"), QStringLiteral("CHIEDI se Allegare"),
                                QStringLiteral("Non Allegare MAI")};
    // The stored policy is read once here; each row's mode is used as the index of the option to
    // check.
    const AttachmentPolicy stored = AttachmentPolicy::load(SettingsStore(db));
    for (int row = 0; row < AttachmentPolicy::operationCount; ++row) {
        auto* box = new QGroupBox(captions[row], this);
        box->setObjectName(QStringLiteral("Frame%1").arg(row + 1));
        auto* boxLayout = new QHBoxLayout(box);
        // A QButtonGroup is exclusive by default, so each row holds at most one checked option.
        m_rows[row] = new QButtonGroup(this);
        // If this value is outside 0..2, no option in the row is checked, and chosen() then reads
        // the row as Always.
        const int selected = int(stored.shown(Operation(row)));
        for (int option = 0; option < 3; ++option) {
            auto* radio = new QRadioButton(options[option], box);
            // Object names come from the table by row and option: row 1, option 2 gives "OP2C".
            radio->setObjectName(QString::fromLatin1(optionNames[row][option]));
            radio->setChecked(option == selected);
            // The button id is the option index, which chosen() turns back into a Mode, so option
            // order and mode order must match.
            m_rows[row]->addButton(radio, option);
            boxLayout->addWidget(radio);
        }
        // Sets the bold for the starting choice, before any toggle signal has fired.
        embolden(m_rows[row]);
        // idToggled fires for both the unchecked and the newly checked button; each call bolds the
        // whole row again, so either call leaves it right. The row is captured by value for the
        // lambda.
        connect(m_rows[row], &QButtonGroup::idToggled, this, [this, row] { embolden(m_rows[row]); });
        layout->addWidget(box);
    }

    auto* legend = new QGridLayout;
    const QString legendTerms[3] = {QStringLiteral("ALLEGA SEMPRE"), QStringLiteral("CHIEDI SE ALLEGARE"),
                                    QStringLiteral("NON ALLEGARE MAI")};
    const QString legendTexts[3] = {
        QStringLiteral(
            "= Per ogni operazione (di qualsiasi tipo) verrà creato un allegato senza la maschera di "
            "conferma  (Opzione Consigliata)"),
        QStringLiteral(
            "= Per ogni operazione (di qualsiasi tipo) verrà emessa una maschera di richiesta conferma per "
            "la creazione dell'allegato"),
        QStringLiteral(
            "= Non verranno mai creati gli allegati (Sarà comunque possibile inserirli manualmente)")};
    for (int i = 0; i < 3; ++i) {
        auto* term = new QLabel(legendTerms[i], this);
        term->setFont(bold);
        auto* text = new QLabel(legendTexts[i], this);
        text->setWordWrap(true);
        legend->addWidget(term, i, 0, Qt::AlignTop);
        legend->addWidget(text, i, 1);
    }
    legend->setColumnStretch(1, 1);
    layout->addLayout(legend);

    layout->addWidget(new QLabel(
        QStringLiteral("Directory in cui vengono registrati gli allegati (non modificabile):"), this));
    auto* folder = new QLineEdit(this);
    folder->setObjectName(QStringLiteral("vDIR"));
    folder->setReadOnly(true);
    // The folder is shown only, never edited; in share mode a note is appended to the path.
    folder->setText(settings.attachmentsFolder +
                    (settings.localMode() ? QString() : QStringLiteral("  (cartella condivisa)")));
    layout->addWidget(folder);

    auto* confirmButton = new QPushButton(QStringLiteral("  Conferma Configurazione"), this);
    confirmButton->setObjectName(QStringLiteral("Conferma"));
    auto* close = new QPushButton(QStringLiteral("Chiudi"), this);
    close->setObjectName(QStringLiteral("Chiudi"));
    // Confirm leads to accept() only when storing succeeds; Chiudi rejects. Both end in done().
    connect(confirmButton, &QPushButton::clicked, this, &FRicAllegati::confirm);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(confirmButton);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    resize(700, 460);
}

// Builds a fresh policy from the rows alone; nothing is read from the store here.
AttachmentPolicy FRicAllegati::chosen() const
{
    AttachmentPolicy policy;
    for (int row = 0; row < AttachmentPolicy::operationCount; ++row) {
        // checkedId() returns -1 when the row has no checked option, and that case is stored as
        // Always.
        const int id = m_rows[row]->checkedId();
        policy.set(Operation(row), id < 0 ? Mode::Always : Mode(id));
    }
    return policy;
}

void FRicAllegati::confirm()
{
    SettingsStore store(m_db);
    // A returned error keeps the dialog open after the message, so the user can try again or
    // close.
    if (auto error = chosen().store(store)) {
        m_dialogs.message(QStringLiteral("Errore nella registrazione della configurazione: ") +
                              error->describe(),
                          QStringLiteral("Gestione Allegati"), Icon::Critical);
        return;
    }
    m_dialogs.message(QStringLiteral("Configurazione Gestione Allegati Registrata correttamente"),
                      QStringLiteral("Gestione Allegati"), Icon::Information);
    // accept() goes through done(), which reloads what was just stored.
    accept();
}

void FRicAllegati::done(int result)
{
    // Runs for accept, reject and Escape alike, so the running policy always matches the store,
    // not the unsaved buttons.
    m_settings.policy = AttachmentPolicy::load(SettingsStore(m_db));
    QDialog::done(result);
}

void FRicAllegati::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Opened at the first start, while the frame window is still being placed: centred on it.
    if (const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr) {
        QRect place = frameGeometry();
        place.moveCenter(owner->frameGeometry().center());
        move(place.topLeft());
    }
}

} // namespace vespo
