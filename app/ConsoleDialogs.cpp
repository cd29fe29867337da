/*
 * Console dialogs write messages to standard error, answer questions without reading input and
 * echo the answer they chose.
 */
#include "ConsoleDialogs.h"

namespace vespo {

namespace {

QString lines(const QString& text)
{
    // CRLF becomes LF first, so it is not turned into two breaks; then any lone CR becomes LF.
    // This way texts written with \r breaks print as separate lines.
    return QString(text)
        .replace(QLatin1String("\r\n"), QLatin1String("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

} // namespace

void ConsoleDialogs::message(const QString& text, const QString& title, Icon)
{
    // The program's own title is left out; any other title is printed trimmed, before the text.
    if (!title.isEmpty() && title != programTitle())
        m_err << title.trimmed() << ": ";
    m_err << lines(text) << Qt::endl;
}

Answer ConsoleDialogs::question(const QString& text, const QString& title, Buttons buttons, Icon icon)
{
    // With no answer set, the default is Cancel for Yes/No/Cancel and No for other buttons; an
    // Ok-only question is always answered Ok.
    Answer answer = m_answer.value_or(buttons == Buttons::YesNoCancel ? Answer::Cancel : Answer::No);
    if (buttons == Buttons::Ok)
        answer = Answer::Ok;
    message(text, title, icon);
    // The answer is written after the question, so a log shows what was chosen.
    const char* said = answer == Answer::Yes      ? "Sì"
                       : answer == Answer::No     ? "No"
                       : answer == Answer::Cancel ? "Annulla"
                                                  : "OK";
    m_err << "-> " << QString::fromUtf8(said) << Qt::endl;
    return answer;
}

} // namespace vespo
