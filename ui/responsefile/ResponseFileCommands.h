#pragma once

#include <functional>

#include <QString>

#include "Database.h"
#include "Dialogs.h"
#include "FileCommands.h"
#include "ResponseGenerator.h"
#include "RunSettings.h"

namespace vespo {

// The commands of the screens that write a response file: "Crea Risposta XML
// POSITIVA" (menu, popup, toolbar) and the buttons of the negative and
// documentation page. Each takes the current request and, for the page's buttons,
// the response header as typed (date "tris(0)" and number "tris(1)"); the
// generator asks its questions through the dialogs, files the response among the
// request's attachments by the policy and then calls refreshList.
class ResponseFileCommands
{
  public:
    ResponseFileCommands(const RunSettings& settings, Database& db, Dialogs& dialogs,
                         std::function<void()> refreshList);

    ResponseGenerator::Result positive(const QString& code);
    // "Crea Risposta NEGATIVA in formato XML " (cmd_risneg): records the negative answer, then writes it.
    ResponseGenerator::Result negative(const QString& code, const QString& responseDate,
                                       const QString& number);
    // "Crea Risposta PER ULTERIORE DOCUMENTAZIONE  in formato XML " (Cmd_RisDOC).
    ResponseGenerator::Result documents(const QString& code, const QString& responseDate,
                                        const QString& number);

  private:
    ResponseGenerator::Result recordAndWrite(const QString& code, bool negative, const QString& responseDate,
                                             const QString& number);
    ResponseGenerator generator();
    // The user chose to fix the problems the check found before writing.
    static ResponseGenerator::Result held();

    const RunSettings& m_settings;
    Database& m_db;
    Dialogs& m_dialogs;
    std::function<void()> m_refreshList;
    FileCommands m_commands;
};

} // namespace vespo
