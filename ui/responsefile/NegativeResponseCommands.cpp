/*
 * Lets the user choose between merged and single negative response files for many requests, and
 * runs whichever path they pick. The request list is reached only through the List functions the
 * caller supplies. `singleFiles` runs the response review, then `NegativeBulkRun` with a wait
 * window, and refreshes the list. `prepareMerge` builds the merge summary from the marked rows and
 * opens `FRAcc`. Both paths file each written response through `attach`, under the local or the
 * shared root chosen by the settings.
 */
#include "NegativeResponseCommands.h"

#include "FRAcc.h"
#include "FWait.h"
#include "NegativeBulkRun.h"
#include "RequestFolder.h"
#include "ResponseReview.h"

namespace vespo {

NegativeResponseCommands::NegativeResponseCommands(const RunSettings& settings, Database& db,
                                                   Dialogs& dialogs, QWidget* parent, List list)
    : m_settings(settings), m_db(db), m_dialogs(dialogs), m_parent(parent), m_list(std::move(list))
{
}

QString NegativeResponseCommands::mergeQuestion()
{
    // Lines are separated by \r, the break the dialogs receive in the other messages too.
    return QStringLiteral("Vuoi ACCORPARE le risposte NEGATIVE per tutte le indagini con il bollino rosso?\r"
                          "  \r"
                          " Premi il Bottone SI per ACCORPARE le risposte\r"
                          " Premi il Bottone NO per creare risposte NEGATIVE SINGOLE\r"
                          " Premi il Bottone ANNULLA per non creare nessuna risposta");
}

QString NegativeResponseCommands::attach(const QString& code, const QString& path) const
{
    return RequestFolder(m_settings.attachmentsFolder, code, m_commands,
                         m_settings.localMode() ? RequestFolder::Root::Local : RequestFolder::Root::Share)
        .attach(path);
}

void NegativeResponseCommands::mergeOrSingle()
{
    // Any answer other than Yes or No, such as Annulla, falls to the default branch and nothing
    // happens.
    switch (m_dialogs.question(mergeQuestion(), QStringLiteral(" Richiesta conferma"), Buttons::YesNoCancel,
                               Icon::Information)) {
    case Answer::Yes:
        prepareMerge();
        break;
    case Answer::No:
        singleFiles();
        break;
    default:
        break;
    }
}

void NegativeResponseCommands::singleFiles()
{
    const QStringList codes = m_list.runRequests();
    if (!ResponseReview(m_db, m_dialogs, m_settings).approve(codes, ResponseWriter::Form::Short))
        return;
    FWait wait(m_parent);
    const auto progress = [&wait](int done, int total) {
        // With fewer than two requests the wait window never appears; otherwise, for example,
        // done=0 and total=5 shows "Risposta 1 di 5" at value 0, and done=5 is capped by qMin to
        // "Risposta 5 di 5".
        if (total < 2)
            return;
        wait.setMaximum(total);
        wait.setText(QStringLiteral("Risposta %1 di %2").arg(qMin(done + 1, total)).arg(total));
        wait.show();
        wait.setValue(done);
    };
    ResponseGenerator::Hooks hooks;
    hooks.attach = [this](const QString& code, const QString& path) { return attach(code, path); };
    // Passes no extra data, so only the codes approved above are written; `stopped` tells whether
    // a failure interrupted the run.
    const auto result = NegativeBulkRun(m_db, m_dialogs, m_settings, hooks).run(codes, {}, progress);
    wait.hide();
    // A run stopped by a failure leaves the list as it is.
    if (!result.stopped && m_list.refresh)
        m_list.refresh();
}

void NegativeResponseCommands::prepareMerge()
{
    const auto requests = m_list.marked();
    // The start date is parsed as dd/MM/yyyy; a string in another layout gives an invalid QDate,
    // which goes to the preparation as it is.
    const auto summary = MergePreparation(m_db).prepare(
        requests, QDate::fromString(m_settings.startDate, QStringLiteral("dd/MM/yyyy")));
    if (summary.error) {
        m_dialogs.message(QStringLiteral("Errore nella preparazione delle risposte accorpate: ") +
                              summary.error->describe(),
                          programTitle(), Icon::Critical);
        return;
    }
    // When no member was gathered, the nothing-marked message shows and the summary screen is not
    // opened.
    if (summary.members == 0) {
        m_dialogs.message(MergePreparation::nothingMarkedText(), MergePreparation::nothingMarkedTitle(),
                          Icon::None);
        return;
    }
    FRAcc screen(
        m_settings, m_db, m_dialogs,
        [this](const QString& code, const QString& path) { return attach(code, path); }, m_parent);
    screen.exec();
    // The list is refreshed after the summary screen closes, whether or not it created any files.
    if (m_list.refresh)
        m_list.refresh();
}

} // namespace vespo
