/*
 * Shows, read-only, the diagnostic receipt stored for one request. The constructor builds a header
 * with the request code and subject. Below it, a QStackedLayout holds two pages: a form with the
 * receipt's fields, and a frame holding the "no receipt" text. It then loads the StoredReceipt for
 * the code and chooses the page. The anomaly row appears only for a rejected receipt, and the
 * window's size is fixed once the contents are settled.
 */
#include "FDIAdett.h"

#include <QApplication>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedLayout>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "StoredReceipt.h"

namespace vespo {

FDIAdett::FDIAdett(const Database& db, Dialogs& dialogs, const QString& code, const QString& subjectLine,
                   QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FDIAdett"));
    setWindowTitle(QStringLiteral("Dettaglio Diagnostico"));
    setModal(true);

    // The header shows the code and subject line passed in, each followed by a space.
    auto* head = new QFormLayout;
    QLineEdit* selected = field("isel");
    selected->setText(code + QLatin1Char(' '));
    QLineEdit* subject = field("vSog");
    subject->setText(subjectLine + QLatin1Char(' '));
    head->addRow(QStringLiteral("Indagine Selezionata:"), selected);
    head->addRow(QStringLiteral("Soggetto/Operazione:"), subject);

    // The receipt's fields, and the frame that takes their place when there is nothing to show.
    m_fields = new QWidget(this);
    m_fields->setObjectName(QStringLiteral("Campi"));
    auto* form = new QFormLayout(m_fields);
    form->setContentsMargins(0, 0, 0, 0);
    QLineEdit* outcome = field("ESITO");
    QLineEdit* date = field("DIAdata");
    QLineEdit* receiptId = field("DIARIC");
    QLineEdit* address = field("DIAIND");
    QLineEdit* messageId = field("DIAIDM");
    QLineEdit* mailSubject = field("DIAOGG");
    QLineEdit* anomaly = field("DIAANO");
    auto* outcomeRow = new QHBoxLayout;
    outcomeRow->addWidget(outcome, 1);
    outcomeRow->addWidget(new QLabel(QStringLiteral("in data:"), m_fields));
    outcomeRow->addWidget(date, 1);
    form->addRow(QStringLiteral("DIAGNOSTICO ricevuto con esito:"), outcomeRow);
    form->addRow(QStringLiteral("Ricevuta:"), receiptId);
    form->addRow(QStringLiteral("Indirizzo:"), address);
    form->addRow(QStringLiteral("ID Msg:"), messageId);
    form->addRow(QStringLiteral("Oggetto:"), mailSubject);
    auto* anomalyLabel = new QLabel(QStringLiteral("Anomalia:"), m_fields);
    anomalyLabel->setObjectName(QStringLiteral("Label10"));
    form->addRow(anomalyLabel, anomaly);

    // This frame replaces the receipt form when nothing has been received for the request.
    m_none = new QFrame(this);
    m_none->setObjectName(QStringLiteral("Frame1"));
    m_none->setFrameShape(QFrame::StyledPanel);
    auto* noneText = new QLabel(
        QStringLiteral("Per l'indagine selezionata non è stata registrata la ricevuta di diagnostico"),
        m_none);
    noneText->setWordWrap(true);
    noneText->setAlignment(Qt::AlignCenter);
    QFont bold = noneText->font();
    bold.setBold(true);
    noneText->setFont(bold);
    (new QVBoxLayout(m_none))->addWidget(noneText);

    // The stack shows one page at a time, and the page is chosen after the receipt is read.
    auto* stack = new QStackedLayout;
    stack->addWidget(m_fields);
    stack->addWidget(m_none);

    auto* close = new QPushButton(QStringLiteral("  Chiudi"), this);
    close->setObjectName(QStringLiteral("cm_annulla"));
    auto* closePicture = new QToolButton(this);
    closePicture->setObjectName(QStringLiteral("ImgChiudi"));
    closePicture->setIcon(QApplication::style()->standardIcon(QStyle::SP_DialogCloseButton));
    closePicture->setAutoRaise(true);
    // The close button and the close picture both accept, so the dialog has no other outcome.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(closePicture, &QToolButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(closePicture);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addLayout(stack);
    layout->addLayout(buttons);

    // Opening: the anomaly hidden, then the stored receipt when the request has one.
    anomaly->hide();
    anomalyLabel->hide();
    // A read error is shown but does not stop the dialog. With no stored receipt, it falls through
    // to the "no receipt" page.
    std::optional<DbError> error;
    const auto stored = StoredReceipt::load(db, code, &error);
    if (error)
        dialogs.message(QStringLiteral("Errore: ") + error->describe(), programTitle(), Icon::None);
    // A stored record counts only when received() is true. Otherwise the "no receipt" page is
    // shown, even though a record exists.
    if (stored && stored->received()) {
        outcome->setText(stored->outcome);
        date->setText(stored->date);
        receiptId->setText(stored->receipt);
        address->setText(stored->address);
        messageId->setText(stored->messageId);
        mailSubject->setText(stored->subject);
        // The anomaly text and its label are shown only for a rejected receipt, and stay hidden
        // for one that was accepted.
        if (stored->rejected()) {
            anomaly->setText(stored->anomaly);
            anomaly->show();
            anomalyLabel->show();
        }
        stack->setCurrentWidget(m_fields);
    } else {
        stack->setCurrentWidget(m_none);
    }
    // The size is fixed after the anomaly row's visibility is decided, so a rejected receipt gives
    // a taller window. The width is at least 620.
    setMinimumWidth(620);
    setFixedSize(sizeHint().expandedTo(QSize(620, 0)));
}

// Builds an empty read-only field under the given object name. Its parent is the dialog, and the
// layout places it.
QLineEdit* FDIAdett::field(const char* name)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setReadOnly(true);
    return edit;
}

} // namespace vespo
