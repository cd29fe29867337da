/*
 * Implements the currency picker as a fixed-size widget that grows while its list is open. The
 * widget's value changes through setValue, which emits valueChanged only when the code actually
 * differs; it is reached by setCode from the form, by a list choice, or by leaving the code box,
 * which upper-cases the text. openList rebuilds the rows from the currency list each time, selects
 * the row matching the value, and enlarges the widget so the list shown below the box lies inside
 * it. closeList shrinks the widget back.
 */
#include "FDivisa.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeWidget>

namespace vespo {

FDivisa::FDivisa(CurrencyList currencies, QWidget* parent)
    : QWidget(parent), m_currencies(std::move(currencies))
{
    setObjectName(QStringLiteral("FDivisa"));
    m_code = new QLineEdit(this);
    m_code->setObjectName(QStringLiteral("Tdivcod"));
    m_code->setMaxLength(3);
    // The code box leaves a square of closedHeight on the right for the drop-down button.
    m_code->setGeometry(0, 0, closedWidth - closedHeight, closedHeight);
    m_code->installEventFilter(this);

    m_button = new QToolButton(this);
    m_button->setObjectName(QStringLiteral("frecciagiu"));
    m_button->setArrowType(Qt::DownArrow);
    m_button->setGeometry(closedWidth - closedHeight, 0, closedHeight, closedHeight);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("LVRdiv2"));
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({QStringLiteral("Valuta"), QStringLiteral("Cod")});
    m_list->setRootIsDecorated(false);
    m_list->setAllColumnsShowFocus(true);
    m_list->setUniformRowHeights(true);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->header()->setSectionResizeMode(QHeaderView::Fixed);
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setSectionsClickable(true);
    m_list->setGeometry(0, closedHeight, openWidth, openHeight - closedHeight);
    m_list->installEventFilter(this);
    m_list->hide();

    connect(m_button, &QToolButton::clicked, this, &FDivisa::toggleList);
    // A double click chooses a row; Enter, Return and Space do the same through eventFilter.
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { choose(item); });
    connect(m_list->header(), &QHeaderView::sectionClicked, this, &FDivisa::sortBy);

    // Closed, the widget is only as large as the box and button; the hidden list lies below this
    // area and is clipped until openList enlarges the widget.
    setFixedSize(closedWidth, closedHeight);
}

void FDivisa::setCode(const QString& code)
{
    m_code->setText(code);
    setValue(code);
}

void FDivisa::setValue(const QString& code)
{
    if (code == m_value)
        return;
    m_value = code;
    emit valueChanged(code);
}

void FDivisa::toggleList()
{
    if (m_open)
        closeList();
    else
        openList();
}

void FDivisa::openList()
{
    // Rows are rebuilt on each open, so the previous sort order is dropped and the indicator
    // hidden.
    m_list->clear();
    m_list->header()->setSortIndicatorShown(false);
    m_sortedColumn = -1;
    QList<QTreeWidgetItem*> items;
    QTreeWidgetItem* current = nullptr;
    for (const auto& currency : m_currencies.rows()) {
        auto* item = new QTreeWidgetItem({currency.description, currency.code});
        // The first row whose code equals the value, ignoring case, becomes current; with no match
        // the first row is used.
        if (!current && currency.code.compare(m_value, Qt::CaseInsensitive) == 0)
            current = item;
        items << item;
    }
    m_list->addTopLevelItems(items);
    m_list->setColumnWidth(0, descriptionWidth);
    m_list->setColumnWidth(1, codeWidth);
    if (!current && !items.isEmpty())
        current = items.first();
    if (current) {
        m_list->setCurrentItem(current);
        m_list->scrollToItem(current);
    }
    setFixedSize(openWidth, openHeight);
    // Raising the widget keeps the enlarged list above sibling widgets it now overlaps.
    raise();
    m_list->show();
    m_list->setFocus(Qt::OtherFocusReason);
    m_open = true;
}

void FDivisa::closeList()
{
    m_list->hide();
    setFixedSize(closedWidth, closedHeight);
    m_open = false;
}

void FDivisa::choose(QTreeWidgetItem* item)
{
    if (!item)
        return;
    setCode(item->text(1));
    closeList();
    m_code->setFocus(Qt::OtherFocusReason);
}

void FDivisa::sortBy(int column)
{
    // The first click sorts descending, the next ones switch the order.
    // The header flips its own indicator on a click, so the order is kept here.
    const bool wasDescending = m_sortedColumn == column && m_sortOrder == Qt::DescendingOrder;
    // For example, a first click on column 0 sorts it descending, a second click ascending, and a
    // click on column 1 then starts that column descending.
    m_sortOrder = wasDescending ? Qt::AscendingOrder : Qt::DescendingOrder;
    m_sortedColumn = column;
    m_list->sortItems(column, m_sortOrder);
    m_list->header()->setSortIndicator(column, m_sortOrder);
    m_list->header()->setSortIndicatorShown(true);
}

bool FDivisa::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_code && event->type() == QEvent::FocusOut) {
        // The focus-out event is not consumed, so the box still loses focus normally after the
        // text is upper-cased.
        const QString upper = m_code->text().toUpper();
        if (upper != m_code->text())
            m_code->setText(upper);
        // Only a changed code emits valueChanged; an unchanged one leaves listeners alone.
        setValue(upper);
    } else if (watched == m_list && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            choose(m_list->currentItem());
            return true;
        case Qt::Key_Escape:
            closeList();
            // Escape closes the list without changing the value and returns the focus to the code
            // box.
            m_code->setFocus(Qt::OtherFocusReason);
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vespo
