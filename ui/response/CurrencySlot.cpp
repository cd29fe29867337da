#include "CurrencySlot.h"

#include <QEvent>

#include "FDivisa.h"

namespace vespo {

// Keeps a currency picker floating over this fixed-size placeholder. The picker is reparented to
// the overlay, and moves or resizes of the slot or of any container up to the overlay move it to
// the slot's position mapped into overlay coordinates. Showing the slot shows the picker, and
// hiding it first closes an open list, then hides the picker.
CurrencySlot::CurrencySlot(FDivisa* picker, QWidget* overlay, QWidget* parent)
    : QWidget(parent), m_picker(picker), m_overlay(overlay)
{
    setFixedSize(FDivisa::closedWidth, FDivisa::closedHeight);
    setFocusPolicy(Qt::NoFocus);
    picker->setParent(overlay);
    // The place moves when any container between it and the tab moves.
    for (QWidget* w = parent; w && w != overlay; w = w->parentWidget())
        w->installEventFilter(this);
}

bool CurrencySlot::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
        follow();
    return QWidget::eventFilter(watched, event);
}

bool CurrencySlot::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::Move:
    case QEvent::Resize:
        follow();
        break;
    case QEvent::Show:
        follow();
        if (m_picker)
            m_picker->show();
        break;
    case QEvent::Hide:
        if (m_picker) {
            if (m_picker->isListOpen())
                m_picker->toggleList();
            m_picker->hide();
        }
        break;
    default:
        break;
    }
    return QWidget::event(e);
}

void CurrencySlot::follow()
{
    // `m_picker` is a QPointer, null once the picker is destroyed; `mapTo` needs the overlay to be
    // an ancestor of the slot.
    if (m_picker && m_overlay && m_overlay->isAncestorOf(this))
        m_picker->move(mapTo(m_overlay, QPoint(0, 0)));
}

} // namespace vespo
