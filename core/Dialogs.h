#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace vespo {

enum class Icon
{
    None,
    Information,
    Warning,
    Critical,
    Question
};
enum class Buttons
{
    Ok,
    YesNo,
    YesNoCancel
};
enum class Answer
{
    Ok,
    Yes,
    No,
    Cancel
};

// Every message box, question and file or folder dialog goes through this
// interface, so services never open a window and tests answer it with a script.
class Dialogs
{
  public:
    virtual ~Dialogs() = default;

    virtual void message(const QString& text, const QString& title = {}, Icon icon = Icon::None) = 0;
    virtual Answer question(const QString& text, const QString& title, Buttons buttons, Icon icon) = 0;
    // A question whose default button (the one Enter presses) is given: a destructive
    // question defaults to No. Dialogs that cannot show a default ask the plain question.
    virtual Answer ask(const QString& text, const QString& title, Buttons buttons, Icon icon,
                       Answer defaultButton)
    {
        static_cast<void>(defaultButton);
        return question(text, title, buttons, icon);
    }

    // An empty result (or list) means the user cancelled.
    virtual QString openFile(const QString& title, const QString& folder, const QString& filter) = 0;
    virtual QStringList openFiles(const QString& title, const QString& folder, const QString& filter) = 0;
    virtual QString saveFile(const QString& title, const QString& proposedPath, const QString& filter) = 0;
    virtual QString chooseFolder(const QString& title, const QString& folder) = 0;

    virtual void beep() {}

    // A list to look at before going on: rows of cells under headers, below a text.
    // Yes goes on (the button goOn), No stops (the button stop, the default).
    // Dialogs that cannot show a list ask the question with one line per row.
    virtual Answer review(const QString& title, const QString& text, const QStringList& headers,
                          const QList<QStringList>& rows, const QString& goOn, const QString& stop)
    {
        static_cast<void>(headers);
        QString lines = text;
        for (const QStringList& row : rows)
            lines += QLatin1Char('\r') + row.join(QStringLiteral(" - "));
        lines += QStringLiteral("\r\rSì: ") + goOn + QStringLiteral(" - No: ") + stop;
        return ask(lines, title, Buttons::YesNo, Icon::Warning, Answer::No);
    }
};

// The title of the program's own message boxes.
inline QString programTitle()
{
    return QStringLiteral("VESPO V2");
}

} // namespace vespo
