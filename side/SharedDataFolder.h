#pragma once

#include <QByteArray>
#include <QString>

#include "RunSettings.h"

namespace vespo {

// The maker's shared data folder (%PUBLIC%\BRENVALE on Windows) and the hand-off
// file through which the maker's companion tools learn where the database and the
// attachments are. Rewritten at every start.
class SharedDataFolder
{
  public:
    // Environment values are passed in, so tests need not change the process environment.
    SharedDataFolder(QString publicFolder, QString programData);

    QString folder() const; // empty when PUBLIC is not set
    QString handOffFile(const RunSettings& settings) const;

    // Migrates the old shared folder and writes the hand-off file; returns an error text or empty.
    QString prepare(const RunSettings& settings) const;

    static QByteArray scramble(const QString& line, int lineIndex);
    static QString unscramble(const QByteArray& line, int lineIndex);

    static SharedDataFolder fromEnvironment();

  private:
    QString m_public;
    QString m_programData;
};

} // namespace vespo
