#pragma once

#include <QTextStream>

#include "Dialogs.h"

namespace vespo {

// Dialogs of the headless commands: messages go to standard error, questions
// take the answer the command was given (by default the one that changes nothing),
// file dialogs are cancelled.
class ConsoleDialogs : public Dialogs
{
  public:
    explicit ConsoleDialogs(QTextStream& err) : m_err(err) {}

    void setAnswer(Answer answer) { m_answer = answer; }

    void message(const QString& text, const QString& title, Icon icon) override;
    Answer question(const QString& text, const QString& title, Buttons buttons, Icon icon) override;
    QString openFile(const QString&, const QString&, const QString&) override { return {}; }
    QStringList openFiles(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFile(const QString&, const QString&, const QString&) override { return {}; }
    QString chooseFolder(const QString&, const QString&) override { return {}; }

  private:
    QTextStream& m_err;
    std::optional<Answer> m_answer;
};

} // namespace vespo
