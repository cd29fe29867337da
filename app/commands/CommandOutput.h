#pragma once

#include <QStringList>
#include <QTextStream>

namespace vespo {

// The output conventions of the headless commands: results are lines on standard
// output (a table's cells separated by tabs, never containing a tab or a line
// break), messages for the operator are Italian lines on standard error.
class CommandOutput
{
  public:
    CommandOutput(QTextStream& out, QTextStream& err) : m_out(out), m_err(err) {}

    void line(const QString& text) { m_out << cell(text) << '\n'; }
    void row(const QStringList& cells);
    void message(const QString& text) { m_err << text << Qt::endl; }
    // Text as it is, for help and usage texts.
    void text(const QString& text) { m_out << text << Qt::flush; }
    void errorText(const QString& text) { m_err << text << Qt::flush; }
    void flush() { m_out.flush(); }

    QTextStream& err() { return m_err; }

    // Tabs and line breaks become spaces.
    static QString cell(QString value);

  private:
    QTextStream& m_out;
    QTextStream& m_err;
};

// The end of a file's line about its attachment: ", allegata", the failure, or nothing.
QString attachmentSuffix(bool attached, const QString& attachError);

} // namespace vespo
