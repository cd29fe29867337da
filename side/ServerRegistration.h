#pragma once

#include <QString>
#include <QStringList>

#include "RunSettings.h"

namespace vespo {

// "Registra" of the server-name screen: checks that the server's shared folder
// V2ALLEGATI can be listed and rebuilds "configurazione.ini" from the template
// "configurazione_base.ini" with the server name and the server login in use.
class ServerRegistration
{
  public:
    enum class Result
    {
        Registered,
        NameMissing,
        ShareMissing
    };

    explicit ServerRegistration(RunSettings& settings) : m_settings(settings) {}

    Result registerName(const QString& name);
    QString error() const { return m_error; }

    // The lines of the rebuilt configuration: the template's items, one per line,
    // with the three server keys replaced. Keys the current configuration already
    // holds keep their current value (the template would reset the database mode
    // and drop a connection string); keys only the current file holds follow.
    static QStringList rebuild(const QString& templateText, const QString& currentText, const QString& name,
                               const QString& user, const QString& password);

  private:
    RunSettings& m_settings;
    QString m_error;
};

} // namespace vespo
