#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include <QPointer>
#include <QString>
#include <QWidget>

namespace vespo {

// A form's fields as an enum bound to their widgets: the form declares one table
// of control names (the system's names, `tsog(2)`, `ADG1`), indexed by the enum,
// and binds each widget once at construction, which sets its object name from the
// table. Afterwards the form reaches a field by its enum value, never by a name
// looked up in the widget tree.
template <typename Field, std::size_t Count> class FieldBinding
{
  public:
    struct Entry
    {
        Field field;
        const char* name;
    };
    // One entry per field, in the enum's order.
    using Names = std::array<Entry, Count>;

    explicit FieldBinding(const Names& names) : m_names(names)
    {
        for (std::size_t i = 0; i < Count; ++i)
            Q_ASSERT(index(names[i].field) == i);
    }

    // Names the widget after its field and keeps it; returns it for chaining.
    template <typename Widget> Widget* bind(Field field, Widget* widget)
    {
        widget->setObjectName(name(field));
        m_widgets[index(field)] = widget;
        return widget;
    }

    QString name(Field field) const { return QString::fromLatin1(m_names[index(field)].name); }
    QWidget* widget(Field field) const { return m_widgets[index(field)].data(); }
    template <typename Widget> Widget* as(Field field) const
    {
        return qobject_cast<Widget*>(m_widgets[index(field)].data());
    }
    bool has(Field field) const { return !m_widgets[index(field)].isNull(); }
    // The field a widget is bound to, if any.
    std::optional<Field> fieldOf(const QObject* widget) const
    {
        for (std::size_t i = 0; i < Count; ++i)
            if (widget && m_widgets[i] == widget)
                return m_names[i].field;
        return std::nullopt;
    }

  private:
    static std::size_t index(Field field) { return static_cast<std::size_t>(field); }

    const Names& m_names;
    std::array<QPointer<QWidget>, Count> m_widgets{};
};

} // namespace vespo
