/*
 * Shows the workspace's error bar: report paints the offending field red with white text, moves
 * the focus to it when it can take focus, shows the message and beeps through Dialogs. The field
 * is remembered in a QPointer, so closeError restores the system colours and the focus only on the
 * field reported last, and does nothing more if that widget is gone. dismiss only hides the bar.
 */
#include "ErrorBar.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "Dialogs.h"

namespace vespo {

namespace {

// A disabled widget or one with no focus policy cannot take the focus; both report and closeError
// skip setFocus for such widgets.
bool canTakeFocus(const QWidget* w)
{
    return w->isEnabled() && w->focusPolicy() != Qt::NoFocus;
}

} // namespace

ErrorBar::ErrorBar(Dialogs& dialogs, QWidget* parent) : QFrame(parent), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("Ferr"));
    setFrameShape(QFrame::StyledPanel);
    // Without automatic background filling the frame would not paint the grey Window colour set
    // just below.
    setAutoFillBackground(true);
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    setPalette(grey);

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Ferr_img"));
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(24, 24));
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("Lerr"));
    m_message->setWordWrap(true);
    QFont bold = m_message->font();
    bold.setBold(true);
    m_message->setFont(bold);
    m_close = new QPushButton(QStringLiteral("Chiudi Errore"), this);
    m_close->setObjectName(QStringLiteral("Ferr_esci"));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->addWidget(picture);
    layout->addWidget(m_message, 1);
    layout->addWidget(m_close);

    connect(m_close, &QPushButton::clicked, this, &ErrorBar::closeError);
    hide();
}

QString ErrorBar::message() const
{
    return m_message->text();
}

void ErrorBar::setColours(QWidget* field, const QColor& base, const QColor& text)
{
    // Three role pairs are set so the colour shows whatever the widget draws with: Base and Text
    // for a line edit, Window and WindowText for a frame or label, Button and ButtonText for a
    // button or combo box.
    QPalette p = field->palette();
    for (auto role : {QPalette::Base, QPalette::Window, QPalette::Button})
        p.setColor(role, base);
    for (auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        p.setColor(role, text);
    field->setPalette(p);
}

void ErrorBar::report(QWidget* field, const QString& message)
{
    if (field) {
        setColours(field, QColor(255, 0, 0), QColor(255, 255, 255));
        // Disabled code boxes are marked but take no focus.
        if (canTakeFocus(field))
            field->setFocus(Qt::OtherFocusReason);
    }
    m_message->clear();
    m_message->setText(message);
    show();
    raise();
    m_dialogs.beep();
    // Set last and unconditionally: report with a null field clears the remembered field, so a
    // later closeError only hides the bar.
    m_field = field;
}

void ErrorBar::closeError()
{
    hide();
    if (!m_field)
        return;
    // Back to the system colours of a text box.
    const QPalette system = QApplication::palette(m_field);
    QPalette p = m_field->palette();
    for (auto role : {QPalette::Base, QPalette::Window, QPalette::Button, QPalette::Text,
                      QPalette::WindowText, QPalette::ButtonText})
        p.setColor(role, system.color(role));
    m_field->setPalette(p);
    if (canTakeFocus(m_field))
        m_field->setFocus(Qt::OtherFocusReason);
}

void ErrorBar::dismiss()
{
    hide();
}

} // namespace vespo
