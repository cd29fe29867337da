/*
 * Implements a drop-down button tied to one date line edit. Clicking the button, or
 * double-clicking the field through an event filter, calls the picker function. A non-empty result
 * is written into the field. The default picker from calendar() opens FCale on the clock's current
 * day and shows the month of the date the field already holds. The field is held through a
 * QPointer, so a destroyed field turns every access into a no-op.
 */
#include "CalendarButton.h"

#include <QEvent>
#include <QLineEdit>

#include "FCale.h"

namespace vespo {

QString CalendarButton::fieldName(int index)
{
    // The index is the button number: 0 gives "tsog(9)" and 13 gives "tris(0)". Negative values
    // and values from count upward give an empty string.
    static const char* const fields[count] = {"tsog(9)",  "trap(5)", "trap(6)",  "trap(7)", "trap(9)",
                                              "trap(13)", "tope(1)", "tope(2)",  "tcol(2)", "tcol(3)",
                                              "topx(1)",  "topx(2)", "ADGDTRIC", "tris(0)"};
    return index >= 0 && index < count ? QString::fromLatin1(fields[index]) : QString();
}

CalendarButton::DatePicker CalendarButton::calendar(std::function<QDate()> today)
{
    // Opened from a button, the picker shows the month of the date its field holds.
    return [today = std::move(today)](QWidget* parent) {
        const auto* button = qobject_cast<const CalendarButton*>(parent);
        // When the parent is not a CalendarButton, or the field holds no date, the picker gets an
        // invalid date.
        const QDate shown = button ? button->fieldDate() : QDate();
        return FCale::pick(today(), parent ? parent->window() : nullptr, shown);
    };
}

CalendarButton::CalendarButton(int index, QLineEdit* field, DatePicker picker, QWidget* parent)
    : QToolButton(parent), m_index(index), m_field(field), m_picker(std::move(picker))
{
    setObjectName(QStringLiteral("CCale(%1)").arg(index));
    setArrowType(Qt::DownArrow);
    setToolTip(QStringLiteral("Calendario"));
    // With no focus, clicking the button does not take the focus away from the date field.
    setFocusPolicy(Qt::NoFocus);
    if (m_field)
        m_field->installEventFilter(this);
    connect(this, &QToolButton::clicked, this, &CalendarButton::open);
}

void CalendarButton::open()
{
    if (!m_picker)
        return;
    const QString picked = m_picker(this);
    // An empty result means the picker was cancelled, and the field keeps its text.
    if (picked.isEmpty() || !m_field)
        return;
    m_field->setText(picked);
    m_field->setFocus(Qt::OtherFocusReason);
}

QDate CalendarButton::fieldDate() const
{
    if (!m_field)
        return {};
    const QString text = m_field->text().trimmed();
    // The slashed form "dd/MM/yyyy" is tried first, then eight digits with no separators. Anything
    // else gives an invalid date.
    for (const QString& format : {QStringLiteral("dd/MM/yyyy"), QStringLiteral("ddMMyyyy")})
        if (const QDate date = QDate::fromString(text, format); date.isValid())
            return date;
    return {};
}

bool CalendarButton::eventFilter(QObject* watched, QEvent* event)
{
    // The type first: while the field is being destroyed it is no QLineEdit any more,
    // and comparing it with the QPointer<QLineEdit> would cast it as one.
    if (event->type() == QEvent::MouseButtonDblClick && watched == m_field) {
        // click() emits clicked, which runs open(). Returning true keeps the field from also
        // handling the double click.
        click();
        return true;
    }
    return QToolButton::eventFilter(watched, event);
}

} // namespace vespo
