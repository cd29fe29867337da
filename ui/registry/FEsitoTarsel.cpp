/*
 * Shows the counts of a registry check in a modal dialog and offers to create negative responses.
 * The four read-only count fields and then the create, picture and close buttons are appended to
 * m_fields in the order of FEsitoTarsel::Field, so both object naming and field(f) rely on that
 * order. Both create controls call createResponses, which checks and runs the action callbacks
 * passed in and then closes the dialog.
 */
#include "FEsitoTarsel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "NegativeResponseCommands.h"

namespace vespo {

namespace {

// Object names, in the order of FEsitoTarsel::Field.
const char* const fieldNames[] = {"tTotale", "tTrovati", "tNonTrovati", "tSenzaCodici",
                                  "CmdCrea", "ImgCrea",  "CmdChiudi"};

QLineEdit* countField(int value, const QString& colour, QWidget* parent)
{
    auto* f = new QLineEdit(QString::number(value), parent);
    f->setReadOnly(true);
    f->setAlignment(Qt::AlignRight);
    f->setMaximumWidth(90);
    QFont bold = f->font();
    bold.setBold(true);
    f->setFont(bold);
    // An empty colour keeps the default look; the found and not-found rows get white text on green
    // or red.
    if (!colour.isEmpty())
        f->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: white; }").arg(colour));
    return f;
}

} // namespace

FEsitoTarsel::FEsitoTarsel(const RegistryCheck::Result& result, Dialogs& dialogs, Actions actions,
                           QWidget* parent)
    : QDialog(parent), m_dialogs(dialogs), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("FEsitoTarsel"));
    setWindowTitle(QStringLiteral("Esito Controllo Anagrafiche Tarsel"));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    const struct
    {
        QString caption;
        int value;
        QString colour;
    } rows[] = {
        {QStringLiteral("Totale Indagini Controllate:"), result.total, {}},
        {QStringLiteral("= Soggetti TROVATI        (Risposta Positiva):"), result.found,
         QStringLiteral("#008000")},
        {QStringLiteral("= Soggetti NON TROVATI (Risposta Negativa):"), result.notFound,
         QStringLiteral("#c00000")},
        // Requests with no code to look for count among the not found; the screen says how many.
        {QStringLiteral("   di cui senza Codice Fiscale / Partita IVA da cercare:"), result.withoutCodes, {}},
    };
    // The loop covers all four rows. The first three captions are bold, while the "di cui"
    // subtotal stays plain.
    for (int i = 0; i < 4; ++i) {
        auto* caption = new QLabel(rows[i].caption, this);
        if (i < 3) {
            QFont bold = caption->font();
            bold.setBold(true);
            caption->setFont(bold);
        }
        grid->addWidget(caption, i, 0);
        auto* f = countField(rows[i].value, rows[i].colour, this);
        grid->addWidget(f, i, 1);
        m_fields << f;
    }
    layout->addLayout(grid);

    auto* buttons = new QHBoxLayout;
    auto* picture = new QToolButton(this);
    picture->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    picture->setAutoRaise(true);
    auto* create = new QPushButton(QStringLiteral("   Crea Risposte Negative "), this);
    auto* close = new QPushButton(QStringLiteral("   Chiudi"), this);
    buttons->addWidget(picture);
    buttons->addWidget(create);
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    // These append after the four count fields, which makes m_fields match fieldNames index by
    // index, as the naming loop below needs.
    m_fields << create << picture << close;
    for (int i = 0; i < m_fields.size(); ++i)
        m_fields[i]->setObjectName(QString::fromLatin1(fieldNames[i]));

    connect(create, &QPushButton::clicked, this, &FEsitoTarsel::createResponses);
    connect(picture, &QToolButton::clicked, this, &FEsitoTarsel::createResponses);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

QWidget* FEsitoTarsel::field(Field f) const
{
    // value() returns nullptr for an index outside the list.
    return m_fields.value(int(f));
}

void FEsitoTarsel::createResponses()
{
    // A missing marksActive callback counts as "no red marks". The message is shown and the dialog
    // stays open.
    if (!m_actions.marksActive || !m_actions.marksActive()) {
        m_dialogs.message(
            QStringLiteral("Non sono state trovare risposte negative da creare (nessun bollino rosso)."),
            QStringLiteral("Comando Annullato"), Icon::Information);
        return;
    }
    // Yes runs merge and No runs singleFiles. Cancel, or any other answer, returns and leaves the
    // dialog open.
    switch (m_dialogs.question(NegativeResponseCommands::mergeQuestion(),
                               QStringLiteral(" Richiesta conferma"), Buttons::YesNoCancel,
                               Icon::Information)) {
    case Answer::Yes:
        if (m_actions.merge)
            m_actions.merge();
        break;
    case Answer::No:
        if (m_actions.singleFiles)
            m_actions.singleFiles();
        break;
    default:
        return;
    }
    // The dialog is accepted after Yes or No, even when the chosen callback is absent.
    accept();
}

} // namespace vespo
