#pragma once

#include <QDate>
#include <QString>

namespace vespo {

// "RIPRISTINO_DB.LOG" in the program folder: made anew, with its three header
// lines, at the first error of the run; every later error of the run (also of
// later restores) is appended as one line.
class RestoreLog
{
  public:
    RestoreLog(const QString& home, const QDate& today);

    const QString& path() const { return m_path; }
    // False when the file cannot be written.
    bool append(const QString& line);

    // "Errore: " + table + " anagrafica: " + first value + " Errore: " + reason.
    static QString errorLine(const QString& table, const QString& firstValue, const QString& reason);

  private:
    QString m_path;
    QDate m_today;
    bool m_started = false;
};

} // namespace vespo
