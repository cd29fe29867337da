#pragma once

#include <QString>

namespace vespo {

// The authority's XML validator, installed by the user beside the program. Its
// folder and its launcher are settings ("Validatore_Cartella", "Validatore_Avvio"
// in [opzioni] of configurazione.ini); by default the folder "validatore_XML" and
// the launcher "lanciovalidatore.bat" in the program folder.
class Validator
{
  public:
    Validator(const QString& home, const QString& configPath);

    const QString& folder() const { return m_folder; }
    const QString& launcher() const { return m_launcher; }

    // Installed when its folder holds at least one file.
    bool installed() const;

    // Names the folder that was checked.
    QString notInstalledMessage() const;
    static QString notInstalledTitle() { return QStringLiteral(" Validatore Agenzia Delle Entrate"); }

  private:
    QString m_folder;
    QString m_launcher;
};

} // namespace vespo
