/*
 * Drives the editable municipality combo's type-ahead: each key press, including those the open
 * list receives, becomes a character code that is handed to TypeAhead::press with the current text
 * and selection. Its outcome is written back into the line edit and the list's current row. The
 * list is filled by whoever handles dropDownRequested, which showPopup emits before opening.
 */
#include "MunicipalityCombo.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>

#include "TypeAhead.h"

namespace vespo {

MunicipalityCombo::MunicipalityCombo(int index, QWidget* parent) : QComboBox(parent), m_index(index)
{
    setObjectName(QStringLiteral("com(%1)").arg(index));
    setEditable(true);
    // NoInsert keeps Enter from adding the typed text as a new item, and with no completer only
    // TypeAhead completes the text.
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    setMaxVisibleItems(12);
    // A placeholder keeps the first loaded row from becoming the text of an empty list.
    setPlaceholderText(QStringLiteral(" "));
    // The filter sends keys that reach the open list back through keyPressEvent.
    view()->installEventFilter(this);
}

void MunicipalityCombo::showPopup()
{
    // Loading the list must not change what the user has typed.
    const QString text = lineEdit()->text();
    // The selection and cursor are saved because loading the model during dropDownRequested can
    // replace the edit's text.
    const int start = lineEdit()->selectionStart();
    const int length = lineEdit()->selectedText().size();
    const int cursor = lineEdit()->cursorPosition();
    emit dropDownRequested();
    if (lineEdit()->text() != text)
        lineEdit()->setText(text);
    if (length > 0)
        lineEdit()->setSelection(start, length);
    else
        lineEdit()->setCursorPosition(cursor);
    QComboBox::showPopup();
}

int MunicipalityCombo::keyCode(const QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Backspace:
        return TypeAhead::backspace;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return TypeAhead::enter;
    default:
        break;
    }
    const QString text = event->text();
    // Composed or multi-character input and the DEL character count as no character, so those keys
    // get the default handling.
    if (text.size() != 1 || text[0] == QChar(0x7F))
        return -1;
    return text[0].unicode();
}

bool MunicipalityCombo::typeAhead(QKeyEvent* event)
{
    const int key = keyCode(event);
    if (key < 0)
        return false;
    QLineEdit* edit = lineEdit();
    const TypeAhead::Edit current{edit->text(),
                                  edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition(),
                                  int(edit->selectedText().size())};
    int found = -1;
    const auto find = [this, &found](const QString& prefix) -> std::optional<QString> {
        found = findText(prefix, Qt::MatchStartsWith);
        return found >= 0 ? std::optional<QString>(itemText(found)) : std::nullopt;
    };
    const auto open = [this] {
        if (!view()->isVisible())
            showPopup();
    };
    const TypeAhead::Outcome outcome = TypeAhead::press(current, key, find, open);
    if (outcome.passOn)
        return false;
    // Signals are blocked while the index moves; setCurrentIndex also puts the item's text into
    // the edit, so the outcome text is written after it.
    if (found >= 0) {
        const QSignalBlocker blocker(this);
        setCurrentIndex(found);
        view()->setCurrentIndex(model()->index(found, modelColumn()));
    }
    if (edit->text() != outcome.edit.text)
        edit->setText(outcome.edit.text);
    if (outcome.edit.selectionLength > 0)
        edit->setSelection(outcome.edit.selectionStart, outcome.edit.selectionLength);
    else
        edit->setCursorPosition(outcome.edit.selectionStart);
    return true;
}

void MunicipalityCombo::keyPressEvent(QKeyEvent* event)
{
    if (typeAhead(event)) {
        event->accept();
    } else {
        // Moving to the end without selecting drops the selected tail before the default Enter
        // handling.
        if (keyCode(event) == TypeAhead::enter)
            lineEdit()->end(false);
        QComboBox::keyPressEvent(event);
    }
    // typed follows every character key, whether type-ahead swallowed it or not.
    if (keyCode(event) >= 0)
        emit typed();
}

bool MunicipalityCombo::eventFilter(QObject* watched, QEvent* event)
{
    // While the list is down it has the keyboard: characters and Backspace still
    // go to the text.
    if (watched == view() && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const int code = keyCode(key);
        // Enter, Escape and the arrows stay with the list for its own navigation.
        if (code == TypeAhead::backspace || code >= 32) {
            keyPressEvent(key);
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}

} // namespace vespo
