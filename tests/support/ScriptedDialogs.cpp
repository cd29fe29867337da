/*
 * Stands in for Dialogs in tests and never shows a window. Messages, questions and reviews are
 * appended to lists, and answers and chosen paths are taken in order from queues the test fills
 * beforehand. A question or review asked when the answer queue is empty is counted as unscripted
 * and receives a refusal.
 */
#include "ScriptedDialogs.h"

namespace vespo::test {

void ScriptedDialogs::message(const QString& text, const QString& title, Icon icon)
{
    shown.append({text, title, icon, false, Buttons::Ok});
}

Answer ScriptedDialogs::question(const QString& text, const QString& title, Buttons buttons, Icon icon)
{
    // An Ok-only question records Ok as its default button and any other records Yes. The script
    // still decides the answer.
    return ask(text, title, buttons, icon, buttons == Buttons::Ok ? Answer::Ok : Answer::Yes);
}

Answer ScriptedDialogs::ask(const QString& text, const QString& title, Buttons buttons, Icon icon,
                            Answer defaultButton)
{
    shown.append({text, title, icon, true, buttons, defaultButton});
    if (answers.isEmpty()) {
        ++unscripted;
        // When unscripted, the answer is Cancel if the buttons offer it and No otherwise, so the
        // code under test takes its declining path.
        return buttons == Buttons::YesNoCancel ? Answer::Cancel : Answer::No;
    }
    return answers.dequeue();
}

Answer ScriptedDialogs::review(const QString& title, const QString& text, const QStringList& headers,
                               const QList<QStringList>& rows, const QString&, const QString&)
{
    reviews.append({title, text, headers, rows});
    if (answers.isEmpty()) {
        ++unscripted;
        return Answer::No;
    }
    return answers.dequeue();
}

QString ScriptedDialogs::openFile(const QString& title, const QString&, const QString&)
{
    fileDialogTitles << title;
    // Each file dialog consumes one queued list. An empty queue or an empty list reads as a cancel
    // and gives an empty string.
    const QStringList next = files.isEmpty() ? QStringList() : files.dequeue();
    return next.isEmpty() ? QString() : next.first();
}

QStringList ScriptedDialogs::openFiles(const QString& title, const QString&, const QString&)
{
    fileDialogTitles << title;
    return files.isEmpty() ? QStringList() : files.dequeue();
}

QString ScriptedDialogs::saveFile(const QString& title, const QString&, const QString&)
{
    fileDialogTitles << title;
    const QStringList next = files.isEmpty() ? QStringList() : files.dequeue();
    return next.isEmpty() ? QString() : next.first();
}

QString ScriptedDialogs::chooseFolder(const QString& title, const QString&)
{
    fileDialogTitles << title;
    const QStringList next = files.isEmpty() ? QStringList() : files.dequeue();
    return next.isEmpty() ? QString() : next.first();
}

QStringList ScriptedDialogs::texts() const
{
    QStringList result;
    for (const Shown& s : shown)
        result << s.text;
    return result;
}

} // namespace vespo::test
