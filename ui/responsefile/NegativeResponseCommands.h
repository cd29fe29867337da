#pragma once

#include <functional>

#include <QList>
#include <QStringList>

#include "Database.h"
#include "Dialogs.h"
#include "FileCommands.h"
#include "MergePreparation.h"
#include "RunSettings.h"

class QWidget;

namespace vespo {

// The negative responses of many requests: the question between merged and single
// files, the run that writes one file per request (CreaRisNegative) and the
// preparation of the merged files with their summary screen FRAcc (ImpostaACC).
// The request list is reached through the functions given.
class NegativeResponseCommands
{
  public:
    struct List
    {
        std::function<QStringList()> runRequests;                 // by the marks-active flag
        std::function<QList<MergePreparation::Request>()> marked; // the rows marked "RN"
        std::function<void()> refresh;                            // Crea_Richieste
    };

    NegativeResponseCommands(const RunSettings& settings, Database& db, Dialogs& dialogs, QWidget* parent,
                             List list);

    // Yes merges, No writes single files, Annulla does nothing.
    void mergeOrSingle();
    void singleFiles();
    void prepareMerge();

    static QString mergeQuestion();

  private:
    QString attach(const QString& code, const QString& path) const;

    const RunSettings& m_settings;
    Database& m_db;
    Dialogs& m_dialogs;
    QWidget* m_parent;
    List m_list;
    FileCommands m_commands;
};

} // namespace vespo
