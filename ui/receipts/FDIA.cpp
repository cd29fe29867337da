/*
 * Loads diagnostic receipt XML files into the requests through ReceiptLoader and shows the
 * loading's four counters. The attach check box starts from the receipt attachment policy.
 * loadReceipts() picks the files, asks for confirmation when there are several, and runs the
 * loader behind a wait window. It then copies the counters into four read-only fields and hides
 * the load buttons, so the dialog allows one loading per opening. The "Chiudi" button records in
 * m_showClosed whether any request was updated, and the caller reads it through showClosedList().
 */
#include "FDIA.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "FWait.h"

namespace vespo {

namespace {

// Makes a flat tool button with a 32×32 standard icon and an object name, used as the clickable
// picture beside a button.
QToolButton* picture(QWidget* parent, const char* name, QStyle::StandardPixmap pixmap)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(QApplication::style()->standardIcon(pixmap));
    button->setIconSize(QSize(32, 32));
    button->setAutoRaise(true);
    return button;
}

} // namespace

FDIA::FDIA(const RunSettings& settings, Database& db, Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_db(db), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("FDIA"));
    setWindowTitle(QStringLiteral("Carica Ricevute Diagnostico"));
    setModal(true);

    auto* intro = new QLabel(
        QStringLiteral("Questa funzione permette di COLLEGARE le RICEVUTE DEI DIAGNOSTICI alle indagini. "),
        this);
    intro->setObjectName(QStringLiteral("Label1"));
    intro->setWordWrap(true);
    QFont bold = intro->font();
    bold.setBold(true);
    intro->setFont(bold);

    m_attach = new QCheckBox(
        QStringLiteral("Allega automaticamente la ricevuta XML alla indagine corrispondente"), this);
    m_attach->setObjectName(QStringLiteral("Allega"));
    // With Ask the box is visible and unchecked. With Always it is checked and hidden, and with
    // Never it is unchecked and hidden. A hidden box is still read when loading, so its fixed
    // state decides whether receipts are attached.
    switch (settings.policy.mode(AttachmentPolicy::Operation::Receipt)) {
    case AttachmentPolicy::Mode::Ask:
        m_attach->setChecked(false);
        break;
    case AttachmentPolicy::Mode::Always:
        m_attach->setChecked(true);
        m_attach->hide();
        break;
    case AttachmentPolicy::Mode::Never:
        m_attach->setChecked(false);
        m_attach->hide();
        break;
    }

    m_load = new QPushButton(QStringLiteral("Carica Ricevute Diagnosito (file XML)"), this);
    m_load->setObjectName(QStringLiteral("Carica"));
    m_loadPicture = picture(this, "ImgCarica", QStyle::SP_DialogOpenButton);
    connect(m_load, &QPushButton::clicked, this, &FDIA::loadReceipts);
    connect(m_loadPicture, &QToolButton::clicked, this, &FDIA::loadReceipts);

    auto* close = new QPushButton(QStringLiteral("Chiudi"), this);
    close->setObjectName(QStringLiteral("Chiudi"));
    auto* closePicture = picture(this, "ImgChiudi", QStyle::SP_DialogCloseButton);
    // Only this button sets m_showClosed. The close picture rejects instead, which leaves it
    // false, so the caller does not show the closed list.
    connect(close, &QPushButton::clicked, this, [this] {
        m_showClosed = m_counters.updated > 0;
        accept();
    });
    connect(closePicture, &QToolButton::clicked, this, &QDialog::reject);

    m_result = new QGroupBox(QStringLiteral(" Risultato Caricamento Ricevute "), this);
    m_result->setObjectName(QStringLiteral("FRisCarica"));
    auto* form = new QFormLayout(m_result);
    // names, labels, m_fields and the values written after loading are matched by index. The order
    // is receipts, positive, updated and closed for the first time.
    const char* names[] = {"TIE", "TEP", "TIC", "TICPV"};
    const QString labels[] = {QStringLiteral("Totale Diagnostici Elaborati......................:"),
                              QStringLiteral("        di cui POSITIVI (Diagnostico OK) .....:"),
                              QStringLiteral("Totale Indagini Collegate (Aggiornate) .....:"),
                              QStringLiteral("        di cui \"chiuse\" per la prima volta ........:")};
    for (int i = 0; i < 4; ++i) {
        m_fields[i] = counterField(names[i]);
        auto* label = new QLabel(labels[i], m_result);
        label->setObjectName(QStringLiteral("L") + QString::fromLatin1(names[i]));
        form->addRow(label, m_fields[i]);
    }
    // The result box stays hidden until a loading has finished.
    m_result->hide();

    auto* loadRow = new QHBoxLayout;
    loadRow->addWidget(m_loadPicture);
    loadRow->addWidget(m_load, 1);
    auto* closeRow = new QHBoxLayout;
    closeRow->addStretch();
    closeRow->addWidget(closePicture);
    closeRow->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(m_attach);
    layout->addLayout(loadRow);
    layout->addWidget(m_result);
    layout->addStretch();
    layout->addLayout(closeRow);
    resize(560, 330);
}

// Each counter shows "0" until a loading replaces it. The object name comes from the matching
// entry of names.
QLineEdit* FDIA::counterField(const char* name)
{
    auto* field = new QLineEdit(QStringLiteral("0"), this);
    field->setObjectName(QString::fromLatin1(name));
    field->setReadOnly(true);
    field->setAlignment(Qt::AlignRight);
    field->setMaximumWidth(90);
    return field;
}

void FDIA::loadReceipts()
{
    const QStringList files =
        m_dialogs.openFiles(ReceiptLoader::dialogTitle(), QString(), ReceiptLoader::dialogFilter());
    // An empty list means the file dialog was cancelled, and the dialog is left unchanged.
    if (files.isEmpty())
        return;
    // A single file is loaded without confirmation. Two or more files need a Yes to the question
    // that quotes their count.
    if (files.size() > 1 &&
        m_dialogs.question(QStringLiteral(" Confermi la presa in carico di ") +
                               QString::number(files.size()) + QStringLiteral(" ricevute diagnostico? "),
                           QStringLiteral("Carica Diagnostici"), Buttons::YesNo,
                           Icon::Question) != Answer::Yes)
        return;

    FWait wait(this);
    wait.setText(QStringLiteral("Caricamento ricevute in corso...."));
    wait.setMaximum(int(files.size()));
    wait.show();
    // The loader reports the index of the file it is starting. For example, index 0 of 3 shows
    // "Caricamento ricevuta 1 di 3" with the file name. When the index reaches the total, the
    // completion text is shown, and the bar reaches the maximum set from the file count.
    const auto progress = [&wait](int index, int total, const QString& path) {
        wait.setText(index < total ? QStringLiteral("Caricamento ricevuta %1 di %2\n%3")
                                         .arg(index + 1)
                                         .arg(total)
                                         .arg(QFileInfo(path).fileName())
                                   : QStringLiteral("Caricamento ricevute completato"));
        wait.setValue(index);
    };
    const FileCommands commands;
    // The debug log goes to DebugList.txt in the home folder, with the configuration's debug
    // setting.
    const DebugLog log(QDir(m_settings.home).filePath(QStringLiteral("DebugList.txt")),
                       m_settings.config.debug);
    ReceiptLoader loader(m_db, m_dialogs, m_settings, log, commands);
    const ReceiptLoader::Result result = loader.load(files, m_attach->isChecked(), progress);
    wait.close();

    // The counters are kept so that counters() and the "Chiudi" handler can read them after the
    // loading.
    m_counters = result.counters;
    const int values[] = {m_counters.receipts, m_counters.positive, m_counters.updated, m_counters.firstTime};
    for (int i = 0; i < 4; ++i)
        m_fields[i]->setText(QString::number(values[i]));
    m_result->show();
    // Hiding both load controls is what limits the dialog to one loading per opening.
    m_load->hide();
    m_loadPicture->hide();
}

} // namespace vespo
