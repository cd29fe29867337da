/*
 * Supplies the shared mechanics of the entity tabs: four buttons named `cmd(n)` wired to add,
 * remove, confirm and cancel, and keyboard shortcuts that click them. It also provides the two
 * button modes and a numbered-list loader with one-shot reselect. An Enter-as-Tab filter is
 * installed on the tab's editable fields the first time the tab is shown. The subclass's pure
 * virtuals supply the list, add preparation, delete question, delete and save.
 */
#include "EntityTab.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>

#include "Dialogs.h"
#include "ErrorBar.h"
#include "GridView.h"

namespace vespo {

namespace {

// For index 3 the object name is "cmd(3)", the name the workspace uses for the button.
QPushButton* makeButton(QWidget* parent, int index, const QString& caption, bool bold = false)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QStringLiteral("cmd(%1)").arg(index));
    b->setAutoDefault(false);
    if (bold) {
        QFont font = b->font();
        font.setBold(true);
        b->setFont(font);
    }
    return b;
}

} // namespace

EntityTab::EntityTab(ResponseContext& context, Buttons buttons, QWidget* parent)
    : QWidget(parent), m_context(context), m_ids(buttons)
{
    m_add = makeButton(this, buttons.add, QStringLiteral("Aggiungi"));
    m_remove = makeButton(this, buttons.remove, QStringLiteral("Elimina"));
    m_confirm = makeButton(this, buttons.confirm, QStringLiteral("Conferma"), true);
    m_cancel = makeButton(this, buttons.cancel, QStringLiteral("Annulla"));
    m_add->setToolTip(QStringLiteral("Aggiungi (Ins)"));
    m_confirm->setToolTip(QStringLiteral("Conferma (Ctrl+Invio)"));
    m_cancel->setToolTip(QStringLiteral("Annulla (Esc)"));
    connect(m_add, &QPushButton::clicked, this, &EntityTab::add);
    connect(m_remove, &QPushButton::clicked, this, &EntityTab::remove);
    connect(m_confirm, &QPushButton::clicked, this, &EntityTab::confirm);
    connect(m_cancel, &QPushButton::clicked, this, &EntityTab::cancel);

    // Ctrl+Enter confirms and Escape cancels from any field of the tab.
    for (const auto& key :
         {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        // The shortcut fires only while the focus is inside this tab, so each tab's shortcuts stay
        // apart. Return and keypad Enter are separate keys, hence two sequences.
        auto* shortcut = new QShortcut(key, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] {
            // Clicking through the button applies the current mode: in viewing with no row,
            // Conferma is hidden and Ctrl+Enter does nothing.
            if (m_confirm->isVisible() && m_confirm->isEnabled())
                m_confirm->click();
        });
    }
    // Insert is Aggiungi, so that row after row is entered from the keyboard.
    auto* insert = new QShortcut(QKeySequence(Qt::Key_Insert), this);
    insert->setContext(Qt::WidgetWithChildrenShortcut);
    connect(insert, &QShortcut::activated, this, [this] {
        if (m_add->isVisible() && m_add->isEnabled())
            m_add->click();
    });
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this] {
        if (m_cancel->isVisible() && m_cancel->isEnabled())
            m_cancel->click();
    });
}

// Maps a workspace cmd index to its button, nullptr for an index not given in `Buttons`.
QPushButton* EntityTab::button(int cmdIndex) const
{
    if (cmdIndex == m_ids.add)
        return m_add;
    if (cmdIndex == m_ids.remove)
        return m_remove;
    if (cmdIndex == m_ids.confirm)
        return m_confirm;
    if (cmdIndex == m_ids.cancel)
        return m_cancel;
    return nullptr;
}

QWidget* EntityTab::buttonRow()
{
    // The row is built once; later calls return the same widget holding the four buttons.
    if (!m_buttonRow) {
        m_buttonRow = new QWidget(this);
        auto* row = new QHBoxLayout(m_buttonRow);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(m_add);
        row->addWidget(m_remove);
        row->addStretch();
        row->addWidget(m_confirm);
        row->addWidget(m_cancel);
    }
    return m_buttonRow;
}

void EntityTab::add()
{
    // The error bar is dismissed before `prepareAdd` empties the fields, and the mode switches
    // only after.
    m_context.errors.dismiss();
    prepareAdd();
    setAdding();
}

void EntityTab::remove()
{
    // The default answer is No, and the list reloads only when `deleteCurrent` reports success.
    const Answer answer =
        m_context.dialogs.ask(deleteQuestion(), QStringLiteral("Conferma Eliminazione Definitiva"),
                              vespo::Buttons::YesNo, Icon::Question, Answer::No);
    if (answer != Answer::Yes)
        return;
    if (deleteCurrent())
        loadList();
}

void EntityTab::confirm()
{
    save();
}

void EntityTab::cancel()
{
    m_context.errors.dismiss();
    // Reloading the list reloads the selected record, which replaces any unconfirmed edits.
    loadList();
}

void EntityTab::setViewing(bool rowExists)
{
    m_adding = false;
    m_add->show();
    m_remove->show();
    // With an empty list (rowExists false) only Aggiungi and Elimina remain visible.
    m_confirm->setVisible(rowExists);
    m_cancel->setVisible(rowExists);
}

void EntityTab::setAdding()
{
    m_adding = true;
    m_add->hide();
    m_remove->hide();
    m_confirm->show();
    m_cancel->show();
}

int EntityTab::fillNumberedList(GridView* list, const QString& sql, const QVariantList& params, int& reselect,
                                const QString& errorText, GridModel::Options options)
{
    if (auto error = list->fill(m_context.db, sql, params, options))
        m_context.dialogs.message(errorText + error->describe(), programTitle(), Icon::Critical);
    // The reselect number is consumed even when its row is missing. For reselect 7, a row whose
    // Num is "7" is selected and focused and 7 is returned; with no such row the current row
    // decides.
    if (const int pending = reselect; pending > 0) {
        reselect = 0;
        const int row = list->rowWith(QStringLiteral("Num"), QString::number(pending));
        if (row >= 0) {
            list->selectRow(row);
            list->setFocus(Qt::OtherFocusReason);
            return pending;
        }
    }
    const int row = list->currentRowIndex();
    const int column = list->grid()->columnOf(QStringLiteral("Num"));
    // No current row gives 0; a Num whose trimmed text is not an integer also gives 0.
    return row < 0 ? 0 : list->grid()->text(row, column).trimmed().toInt();
}

void EntityTab::reportError(const QString& fieldName, const QString& message)
{
    // `findChild` searches all descendants by object name and gives nullptr when none matches.
    QWidget* field = findChild<QWidget*>(fieldName);
    m_context.errors.report(field, message);
}

void EntityTab::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only line edits, combos and spin boxes existing at the first show get the Enter filter;
    // fields created later do not.
    if (!m_keysInstalled)
        installKeys();
}

void EntityTab::installKeys()
{
    m_keysInstalled = true;
    for (QWidget* child : findChildren<QWidget*>()) {
        if (qobject_cast<QLineEdit*>(child) || qobject_cast<QComboBox*>(child) ||
            qobject_cast<QAbstractSpinBox*>(child))
            child->installEventFilter(this);
    }
}

bool EntityTab::eventFilter(QObject* watched, QEvent* event)
{
    // Enter (without Ctrl) in a field moves on to the next field, as Tab does; an
    // open combo list keeps Enter for choosing its item.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && !(key->modifiers() & Qt::ControlModifier)) {
            auto* combo = qobject_cast<QComboBox*>(watched);
            // Returning false lets the open popup take Enter to choose its item.
            if (combo && combo->view() && combo->view()->isVisible())
                return false;
            // `focusNextChild` moves on as Tab does; returning true stops the field from also
            // handling Enter.
            focusNextChild();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vespo
