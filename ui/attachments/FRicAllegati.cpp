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
#include "Startup.h"

namespace vespo {

namespace {

const QString policyType = QStringLiteral("CFA");
const char* const letters[3] = {"S", "C", "M"};

// The chosen option of a row is shown in bold.
void embolden(QButtonGroup* group)
{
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
    SettingsStore store(db);
    for (int row = 0; row < 3; ++row) {
        auto* box = new QGroupBox(captions[row], this);
        box->setObjectName(QStringLiteral("Frame%1").arg(row + 1));
        auto* boxLayout = new QHBoxLayout(box);
        m_rows[row] = new QButtonGroup(this);
        const QString code = QStringLiteral("OP%1").arg(row + 1);
        // Anything but "C" or "M" (also nothing stored yet) shows "Allega SEMPRE".
        const QString stored = store.read(policyType, code);
        const int selected = stored == QLatin1String("C") ? 1 : stored == QLatin1String("M") ? 2 : 0;
        for (int option = 0; option < 3; ++option) {
            auto* radio = new QRadioButton(options[option], box);
            radio->setObjectName(code + QLatin1String(letters[option]));
            radio->setChecked(option == selected);
            m_rows[row]->addButton(radio, option);
            boxLayout->addWidget(radio);
        }
        embolden(m_rows[row]);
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
    folder->setText(settings.attachmentsFolder +
                    (settings.localMode() ? QString() : QStringLiteral("  (cartella condivisa)")));
    layout->addWidget(folder);

    auto* confirmButton = new QPushButton(QStringLiteral("  Conferma Configurazione"), this);
    confirmButton->setObjectName(QStringLiteral("Conferma"));
    auto* close = new QPushButton(QStringLiteral("Chiudi"), this);
    close->setObjectName(QStringLiteral("Chiudi"));
    connect(confirmButton, &QPushButton::clicked, this, &FRicAllegati::confirm);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(confirmButton);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    resize(700, 460);
}

QString FRicAllegati::chosen(int row) const
{
    const int id = m_rows[row]->checkedId();
    return QLatin1String(letters[id < 0 ? 0 : id]);
}

void FRicAllegati::confirm()
{
    SettingsStore store(m_db);
    for (int row = 0; row < 3; ++row)
        if (auto error = store.write(policyType, QStringLiteral("OP%1").arg(row + 1), chosen(row))) {
            m_dialogs.message(QStringLiteral("Errore nella registrazione della configurazione: ") +
                                  error->describe(),
                              QStringLiteral("Gestione Allegati"), Icon::Critical);
            return;
        }
    m_dialogs.message(QStringLiteral("Configurazione Gestione Allegati Registrata correttamente"),
                      QStringLiteral("Gestione Allegati"), Icon::Information);
    accept();
}

void FRicAllegati::done(int result)
{
    SettingsStore store(m_db);
    m_settings.policy = Startup::readPolicy(store, &m_settings.policyFirstRun);
    QDialog::done(result);
}

} // namespace vespo
