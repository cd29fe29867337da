#include "EmptyCodeTableNotice.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace vespo {

EmptyCodeTableNotice::EmptyCodeTableNotice(QComboBox* list, const QString& table, const QString& text)
    : QFrame(list->parentWidget()), m_table(table)
{
    setObjectName(QStringLiteral("vuota_") + list->objectName());
    setFrameShape(QFrame::StyledPanel);
    setStyleSheet(QStringLiteral("#%1 { background: #fff4e0; }")
                      .arg(objectName()
                               .replace(QLatin1Char('('), QLatin1String("\\("))
                               .replace(QLatin1Char(')'), QLatin1String("\\)"))));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    m_text = new QLabel(text, this);
    m_text->setWordWrap(true);
    row->addWidget(m_text, 1);
    m_load = new QPushButton(QStringLiteral("Carica…"), this);
    m_load->setObjectName(QStringLiteral("carica_") + list->objectName());
    m_load->setToolTip(QStringLiteral("Carica la tabella %1 da un file COD;DES").arg(table));
    m_load->setAutoDefault(false);
    m_load->setFocusPolicy(Qt::ClickFocus); // Enter keeps going from field to field
    row->addWidget(m_load);
    connect(m_load, &QPushButton::clicked, this, [this] { Q_EMIT loadRequested(m_table); });

    // The list and the notice share the list's place: a holder replaces the list in
    // its layout and stacks the two.
    QWidget* parent = list->parentWidget();
    if (QLayout* layout = parent ? parent->layout() : nullptr) {
        auto* holder = new QWidget(parent);
        auto* stack = new QVBoxLayout(holder);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(2);
        const bool listHidden = list->isHidden();
        QWidget* before = list->previousInFocusChain();
        // The layout hands back the list's old item, which is the caller's to delete.
        if (QLayoutItem* old = layout->replaceWidget(list, holder)) {
            delete old;
            list->setParent(holder);
            setParent(holder);
            stack->addWidget(list);
            stack->addWidget(this);
            list->setVisible(!listHidden);
            holder->show();
            show();
            // Moved into the holder, the list keeps its place in the keyboard order.
            if (before && before != list)
                QWidget::setTabOrder(before, list);
            return;
        }
        delete holder;
    }
    move(list->geometry().bottomLeft());
    show();
}

} // namespace vespo
