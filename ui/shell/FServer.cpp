/*
 * A modal dialog that asks for the server name, hands it to ServerRegistration, and closes only
 * when registration succeeds. The constructor builds the labels, the name box, the Registra and
 * Chiudi buttons and an F1 shortcut. Registra runs registerName, which turns each registration
 * result into either an error message or accept(). The help viewer is created on the first F1 and
 * reused after that. Because m_help is a QPointer, it becomes null if the viewer is destroyed, and
 * the next F1 then builds a new one.
 */
#include "FServer.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "HelpViewer.h"
#include "ServerRegistration.h"

namespace vespo {

FServer::FServer(RunSettings& settings, Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("FServer"));
    setWindowTitle(QStringLiteral("Collegamento a Server"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    // Builds a word-wrapped label, bold on request. The label is parented to the dialog, which
    // therefore owns it once the layout holds it.
    const auto text = [&](const QString& caption, bool bold = false) {
        auto* label = new QLabel(caption, this);
        label->setWordWrap(true);
        if (bold) {
            QFont font = label->font();
            font.setBold(true);
            label->setFont(font);
        }
        return label;
    };
    layout->addWidget(
        text(QStringLiteral("Il nome del Server non risulta registrato per questa postazione."), true));
    layout->addWidget(text(QStringLiteral(
        "E' una informazione NECESSARIA per la corretta gestione degli Allegati automatici.")));
    auto* row = new QHBoxLayout;
    row->addWidget(
        text(QStringLiteral("Indicare il nome del Server (su cui è installato il database VESPOV2)")));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("nser"));
    row->addWidget(m_name);
    layout->addLayout(row);
    layout->addWidget(text(QStringLiteral("Verificare inoltre che sul Server sia stata creata una Directory "
                                          "CONDIVISA con il nome V2ALLEGATI")));
    layout->addWidget(
        text(QStringLiteral("Premi F1 per leggere COME SI CREA un cartella condivisa su Server")));

    auto* registerButton = new QPushButton(QStringLiteral("  Registra "), this);
    registerButton->setObjectName(QStringLiteral("Registra"));
    // As the default button, Registra is triggered by Enter while the name box has focus.
    registerButton->setDefault(true);
    auto* close = new QPushButton(QStringLiteral("Chiudi"), this);
    close->setObjectName(QStringLiteral("Chiudi"));
    connect(registerButton, &QPushButton::clicked, this, &FServer::registerName);
    // Chiudi rejects the dialog without calling registerName.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(registerButton);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    resize(620, 240);

    // F1: how to create the shared folder on the server.
    auto* help = new QShortcut(QKeySequence::HelpContents, this);
    connect(help, &QShortcut::activated, this, [this] {
        // The viewer is parented to the dialog, so it is deleted with it. Its pages are read from
        // the folder that contains helpPath.
        if (!m_help)
            m_help = new HelpViewer(QFileInfo(m_settings.helpPath).absolutePath(), this);
        m_help->showPage(QStringLiteral("cartella-condivisa.html"));
    });
}

void FServer::registerName()
{
    const QString title = QStringLiteral("Nome del Server non corretto");
    ServerRegistration registration(m_settings);
    // NameMissing and ShareMissing leave the dialog open with a critical message, so the name can
    // be corrected and registered again. Only Registered accepts.
    switch (registration.registerName(m_name->text())) {
    case ServerRegistration::Result::NameMissing:
        m_dialogs.message(QStringLiteral("Indicare il nome del Server."), title, Icon::Critical);
        return;
    case ServerRegistration::Result::ShareMissing:
        m_dialogs.message(
            QStringLiteral("Non risulta registrata una directory con il nome condiviso 'V2ALLEGATI'. "),
            title, Icon::Critical);
        return;
    case ServerRegistration::Result::Registered:
        accept();
        return;
    }
}

} // namespace vespo
