/*
 * Shows the documents attached to one request in a modal dialog and lets the user add, delete and
 * open them. Every action asks folder() for the request's RequestFolder again and ends by calling
 * refresh(), which rebuilds the list from that folder. Prompts and error messages go through the
 * injected Dialogs. Opening goes through m_opener, which by default hands the local path to the
 * platform's desktop opener.
 */
#include "FAllegati.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "Platform.h"

namespace vespo {

FAllegati::FAllegati(RunSettings& settings, const QString& code, const QString& subject, Dialogs& dialogs,
                     QWidget* parent)
    : QDialog(parent), m_settings(settings), m_code(code), m_dialogs(dialogs),
      m_opener([](const QUrl& url) { return Platform::native().openWithDesktop(url.toLocalFile()); })
{
    setObjectName(QStringLiteral("FAllegati"));
    setWindowTitle(QStringLiteral("Allegati"));
    setModal(true);

    auto* type = new QLabel(QStringLiteral("Indagine: ") + code, this);
    type->setObjectName(QStringLiteral("Ltipo"));
    auto* subjectLabel = new QLabel(QStringLiteral("Soggetto: ") + subject, this);
    subjectLabel->setObjectName(QStringLiteral("LSog"));
    QFont bold = type->font();
    bold.setBold(true);
    type->setFont(bold);
    subjectLabel->setFont(bold);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("LVAll"));
    m_list->setColumnCount(1);
    m_list->setHeaderLabels({QStringLiteral("Documento")});
    m_list->setRootIsDecorated(false);
    m_list->setToolTip(QStringLiteral("Doppio click per aprire il documento."));
    m_list->header()->setStretchLastSection(true);
    // A double click opens the document on the clicked row.
    connect(m_list, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { openDocument(item); });

    auto* add = new QPushButton(QStringLiteral("    Aggiungi"), this);
    add->setObjectName(QStringLiteral("CAggiungi"));
    auto* remove = new QPushButton(QStringLiteral("  Elimina"), this);
    remove->setObjectName(QStringLiteral("CElimina"));
    auto* close = new QPushButton(QStringLiteral("Chiudi"), this);
    close->setObjectName(QStringLiteral("CChiudi"));
    connect(add, &QPushButton::clicked, this, &FAllegati::addDocument);
    connect(remove, &QPushButton::clicked, this, &FAllegati::deleteDocument);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(type);
    layout->addWidget(subjectLabel);
    layout->addWidget(m_list);
    layout->addLayout(buttons);
    resize(560, 380);
    // Fills the list at construction, so the dialog opens already showing the folder's documents.
    refresh();
}

void FAllegati::refresh()
{
    // The list is cleared and rebuilt rather than updated, so it always mirrors the folder
    // exactly.
    m_list->clear();
    for (const QString& name : folder().documents())
        new QTreeWidgetItem(m_list, {name});
}

void FAllegati::addDocument()
{
    const QString source =
        m_dialogs.openFile(QStringLiteral("Allegati"), QString(), QStringLiteral("Tutti i file (*)"));
    // An empty path means the user cancelled the file chooser.
    if (source.isEmpty())
        return;
    const RequestFolder target = folder();
    const QString name = QFileInfo(source).fileName();
    // Duplicates are judged by file name alone: picking "/a/x.pdf" when the folder already holds
    // x.pdf shows the message and copies nothing, even if the contents differ.
    if (!target.documentPath(name).isEmpty() && QFileInfo::exists(target.documentPath(name))) {
        m_dialogs.message(QStringLiteral("Il documento scelto è già presente nella lista"),
                          QStringLiteral("Copia allegato"), Icon::None);
        return;
    }
    // Any answer other than Yes leaves the folder untouched.
    if (m_dialogs.question(
            QStringLiteral("Confermi la copia di ") + QDir::toNativeSeparators(source) + QStringLiteral("?"),
            QStringLiteral("Conferma copia allegato"), Buttons::YesNo, Icon::None) != Answer::Yes)
        return;
    QString error;
    // Only a Failed result is reported; any other result goes straight on to refresh.
    if (target.add(source, &error) == RequestFolder::AddResult::Failed)
        m_dialogs.message(QStringLiteral("ALLEGATI Errore: ") + error, programTitle(), Icon::Critical);
    refresh();
}

void FAllegati::deleteDocument()
{
    const QTreeWidgetItem* item = m_list->currentItem();
    // A current item can exist with no selection, so both are required before deleting.
    if (!item || !item->isSelected())
        return;
    const QString name = item->text(0);
    if (m_dialogs.question(QStringLiteral("Confermi la cancellazione dalla lista ALLEGATI del file: ") + name,
                           QStringLiteral("Conferma cancellazione da Allegati"), Buttons::YesNo,
                           Icon::None) != Answer::Yes)
        return;
    // remove reports failure as a non-empty error string; an empty string means the file was
    // deleted.
    if (const QString error = folder().remove(name); !error.isEmpty())
        m_dialogs.message(QStringLiteral("ALLEGATI Errore: ") + error, programTitle(), Icon::Critical);
    refresh();
}

void FAllegati::openDocument(QTreeWidgetItem* item)
{
    if (!item)
        return;
    const QString path = folder().documentPath(item->text(0));
    // A warning appears both when the name no longer resolves to a path and when the opener fails.
    if (path.isEmpty() || !m_opener(QUrl::fromLocalFile(path)))
        m_dialogs.message(QStringLiteral("Impossibile aprire il documento ") + item->text(0),
                          QStringLiteral("Allegati"), Icon::Warning);
}

} // namespace vespo
