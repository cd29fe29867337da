/*
 * Implements the waiting window: a bold label over a progress bar, centred on the primary screen.
 * Callers set the text and maximum, then call setValue at each step, which also lets the window
 * repaint while the loop runs.
 */
#include "FWait.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

namespace vespo {

FWait::FWait(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FWait"));
    setWindowTitle(QStringLiteral("Attendere, prego...."));
    setModal(false);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("lab"));
    m_label->setAlignment(Qt::AlignCenter);
    QFont bold = m_label->font();
    bold.setBold(true);
    m_label->setFont(bold);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("Pbar1"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_bar);
    resize(420, 110);
    if (const QScreen* screen = QApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // The window is centred on the primary screen's full geometry, whatever its parent.
        move((area.width() - width()) / 2, (area.height() - height()) / 2);
    }
}

void FWait::setText(const QString& text)
{
    m_label->setText(text);
}

void FWait::setMaximum(int maximum)
{
    m_bar->setMaximum(maximum);
}

void FWait::setValue(int value)
{
    m_bar->setValue(value);
    // Pending events are processed so the bar repaints, but user input is excluded, so clicks and
    // keys cannot run handlers in the middle of the caller's loop.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace vespo
