#pragma once

#include <functional>
#include <optional>

#include <QDate>
#include <QDialog>
#include <QUrl>

#include "Database.h"
#include "Dialogs.h"
#include "FieldBinding.h"
#include "PrintChoice.h"
#include "ReportPrinter.h"
#include "RunSettings.h"
#include "SessionState.h"

namespace vespo {

// "Stampa Indagini": the detail of the current request, of every selected request
// (ElencoSEL) or the summary list of one state (ElencoDE, ElencoGE, ElencoDIA),
// shown in the print preview (Anteprima) or saved as PDF and opened (PDF).
class FStampa : public QDialog
{
    Q_OBJECT
  public:
    enum class Control
    {
        AllSelected, // ElencoSEL
        Current,     // isel
        Subject,     // vSog
        ToAnswer,    // ElencoDE
        Answered,    // ElencoGE
        Closed,      // ElencoDIA
        Preview,     // Anteprima
        Pdf,         // PDF
        Close,       // cm_annulla
        CloseImage,  // the picture beside "Chiudi"
        Count
    };
    using Controls = FieldBinding<Control, std::size_t(Control::Count)>;
    static const Controls::Names& controlNames();

    // What the request workspace offers the screen, read when a button is pressed.
    struct Workspace
    {
        QString current;                       // the current request's code
        QString subject;                       // its subject/transaction text (vISIN)
        std::function<QStringList()> selected; // the selected rows' codes, top to bottom
        std::function<SessionState()> session; // the operator filter
    };

    FStampa(const RunSettings& settings, Database& db, Dialogs& dialogs, Workspace workspace,
            QWidget* parent = nullptr);

    // Tests replace the preview window and the desktop's "open" of the PDF.
    using Previewer = std::function<std::optional<ReportPrinter::Error>(const ReportPrinter::Report&)>;
    void setPreviewer(Previewer previewer) { m_previewer = std::move(previewer); }
    void setOpener(std::function<bool(const QUrl&)> opener) { m_opener = std::move(opener); }
    void setPrintDate(QDate date) { m_printDate = date; }

    const Controls& controls() const { return m_controls; }
    PrintChoice choice() const;

    void preview(); // Anteprima
    void savePdf(); // PDF

  private:
    enum class Output
    {
        Preview,
        Pdf
    };
    void print(Output output);
    // The reports the choice asks for; the requests that cannot be prepared are told.
    QList<ReportPrinter::Report> reports(const ReportPrinter& printer, bool* failed);
    std::optional<ReportPrinter::Error> showPreview(const ReportPrinter::Report& report);
    std::optional<ReportPrinter::Error> writeAndOpen(const ReportPrinter& printer,
                                                     const ReportPrinter::Report& report);

    const RunSettings& m_settings;
    Database& m_db;
    Dialogs& m_dialogs;
    Workspace m_workspace;
    Controls m_controls;
    Previewer m_previewer;
    std::function<bool(const QUrl&)> m_opener;
    QDate m_printDate;
};

} // namespace vespo
