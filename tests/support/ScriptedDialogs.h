#pragma once

#include <QList>
#include <QQueue>

#include "Dialogs.h"

namespace vespo::test {

// Dialogs for tests: records every message and question with its title and icon,
// and answers from a script (an unscripted question fails the test).
class ScriptedDialogs : public Dialogs
{
  public:
    struct Shown
    {
        QString text;
        QString title;
        Icon icon = Icon::None;
        bool question = false;
        Buttons buttons = Buttons::Ok;
        // The button Enter presses; a plain question leaves the toolkit's first one.
        Answer defaultButton = Answer::Ok;
    };

    void message(const QString& text, const QString& title, Icon icon) override;
    Answer question(const QString& text, const QString& title, Buttons buttons, Icon icon) override;
    Answer ask(const QString& text, const QString& title, Buttons buttons, Icon icon,
               Answer defaultButton) override;
    QString openFile(const QString& title, const QString& folder, const QString& filter) override;
    QStringList openFiles(const QString& title, const QString& folder, const QString& filter) override;
    QString saveFile(const QString& title, const QString& proposedPath, const QString& filter) override;
    QString chooseFolder(const QString& title, const QString& folder) override;
    void beep() override { ++beeps; }
    // Recorded apart from the messages; answered from the same script (unscripted: No).
    Answer review(const QString& title, const QString& text, const QStringList& headers,
                  const QList<QStringList>& rows, const QString& goOn, const QString& stop) override;

    struct Review
    {
        QString title;
        QString text;
        QStringList headers;
        QList<QStringList> rows;
    };
    QList<Review> reviews;

    void answer(Answer a) { answers.enqueue(a); }
    void answerFile(const QString& path) { files.enqueue({path}); }
    void answerFiles(const QStringList& paths) { files.enqueue(paths); }

    QStringList texts() const;
    const Shown& last() const { return shown.last(); }

    QList<Shown> shown;
    QQueue<Answer> answers;
    QQueue<QStringList> files; // empty list: the user cancels
    QStringList fileDialogTitles;
    int beeps = 0;
    int unscripted = 0;
};

} // namespace vespo::test
