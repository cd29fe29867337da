/*
 * Builds the print dialog that turns the ticked options into reports, then either previews them or
 * writes each one as a PDF and opens it. The constructor binds every widget to a Control through
 * the table from controlNames(), and choice() reads the four check boxes back as a PrintChoice.
 * Both buttons go through print(), which refuses a conflicting choice, asks reports() for the
 * prepared reports and hands each one to the previewer or to writeAndOpen(). The previewer and the
 * opener are replaceable std::function members. Every ReportPrinter is built with m_printDate,
 * which is taken at construction unless setPrintDate() changes it.
 */
#include "FStampa.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "Platform.h"

namespace vespo {

// The table is a function-local static built on the first call and shared by every dialog. It
// gives each of the ten Controls before Count the object name its widget is bound under.
const FStampa::Controls::Names& FStampa::controlNames()
{
    using C = Control;
    static const Controls::Names names{{
        {C::AllSelected, "ElencoSEL"},
        {C::Current, "isel"},
        {C::Subject, "vSog"},
        {C::ToAnswer, "ElencoDE"},
        {C::Answered, "ElencoGE"},
        {C::Closed, "ElencoDIA"},
        {C::Preview, "Anteprima"},
        {C::Pdf, "PDF"},
        {C::Close, "cm_annulla"},
        {C::CloseImage, "imgChiudi"},
    }};
    return names;
}

namespace {

// The field is read-only and takes no focus, so tabbing through the dialog skips it.
QLineEdit* readOnly(const QString& text, QWidget* parent)
{
    auto* field = new QLineEdit(text, parent);
    field->setReadOnly(true);
    field->setFocusPolicy(Qt::NoFocus);
    return field;
}

// With the prefix "Errore PDF - Numero ", the number "76" and the text "Impossibile creare la
// cartella X", the result is "Errore PDF - Numero 76 Impossibile creare la cartella X".
QString errorText(const QString& prefix, const ReportPrinter::Error& error)
{
    return prefix + error.number + QLatin1Char(' ') + error.text;
}

} // namespace

// The default opener hands the PDF's local path to the platform's desktop opener. The default
// previewer, set in the body, shows the real preview window through showPreview(). Tests can swap
// both.
FStampa::FStampa(const RunSettings& settings, Database& db, Dialogs& dialogs, Workspace workspace,
                 QWidget* parent)
    : QDialog(parent), m_settings(settings), m_db(db), m_dialogs(dialogs), m_workspace(std::move(workspace)),
      m_controls(controlNames()),
      m_opener([](const QUrl& url) { return Platform::native().openWithDesktop(url.toLocalFile()); }),
      m_printDate(QDate::currentDate())
{
    using C = Control;
    setObjectName(QStringLiteral("FStampa"));
    setWindowTitle(QStringLiteral("Stampa Indagini"));
    m_previewer = [this](const ReportPrinter::Report& report) { return showPreview(report); };

    auto* layout = new QVBoxLayout(this);
    auto* heading =
        new QLabel(QStringLiteral("Questa funzione crea un documento .PDF\ncon il dettaglio della "
                                  "richiesta e (se cè) della risposta"),
                   this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    heading->setAlignment(Qt::AlignCenter);
    layout->addWidget(heading);

    auto* detail = new QGroupBox(QStringLiteral("Stampa dettaglio "), this);
    auto* detailLayout = new QVBoxLayout(detail);
    // bind records the widget under its Control and returns it, so the widget can be placed in the
    // layout in the same expression. choice() later finds it again through the Control.
    detailLayout->addWidget(m_controls.bind(
        C::AllSelected, new QCheckBox(QStringLiteral("per TUTTE le indagini selezionate"), detail)));
    layout->addWidget(detail);

    auto* single = new QGroupBox(QStringLiteral("Singola Indagine"), this);
    auto* singleLayout = new QGridLayout(single);
    auto* note =
        new QLabel(QStringLiteral("(non selezionare altri tipi di stampa: verra stampato il dettaglio "
                                  "dell'indagine indicata qui sotto) "),
                   single);
    note->setWordWrap(true);
    singleLayout->addWidget(note, 0, 0, 1, 2);
    singleLayout->addWidget(new QLabel(QStringLiteral("Indagine Selezionata:"), single), 1, 0);
    singleLayout->addWidget(
        m_controls.bind(C::Current, readOnly(m_workspace.current + QLatin1Char(' '), single)), 1, 1);
    singleLayout->addWidget(new QLabel(QStringLiteral("Soggetto/Operazione:"), single), 2, 0);
    singleLayout->addWidget(
        m_controls.bind(C::Subject, readOnly(m_workspace.subject + QLatin1Char(' '), single)), 2, 1);
    singleLayout->setColumnStretch(1, 1);
    layout->addWidget(single);

    auto* lists = new QGroupBox(QStringLiteral("Stampa Elenco sintetico"), this);
    auto* listsLayout = new QVBoxLayout(lists);
    listsLayout->addWidget(
        m_controls.bind(C::ToAnswer, new QCheckBox(QStringLiteral("Tutte le indagini DA ELABORARE"), lists)));
    listsLayout->addWidget(m_controls.bind(
        C::Answered, new QCheckBox(QStringLiteral("Tutte le indagini GIA' ELABORATE"), lists)));
    listsLayout->addWidget(
        m_controls.bind(C::Closed, new QCheckBox(QStringLiteral("Tutte le indagini DIAGNOSTICATE"), lists)));
    layout->addWidget(lists);

    auto* buttons = new QHBoxLayout;
    auto* previewButton = m_controls.bind(C::Preview, new QPushButton(QStringLiteral("Anteprima"), this));
    connect(previewButton, &QPushButton::clicked, this, &FStampa::preview);
    auto* pdfButton = m_controls.bind(C::Pdf, new QPushButton(QStringLiteral("Stampa PDF"), this));
    connect(pdfButton, &QPushButton::clicked, this, &FStampa::savePdf);
    auto* closeImage = m_controls.bind(C::CloseImage, new QToolButton(this));
    closeImage->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    closeImage->setAutoRaise(true);
    connect(closeImage, &QToolButton::clicked, this, &QDialog::reject);
    auto* closeButton = m_controls.bind(C::Close, new QPushButton(QStringLiteral("  Chiudi"), this));
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(previewButton);
    buttons->addWidget(pdfButton);
    buttons->addStretch();
    buttons->addWidget(closeImage);
    buttons->addWidget(closeButton);
    layout->addLayout(buttons);

    // The width is fixed at 520 and the height comes from the contents. The dialog is then centred
    // on the parent's screen, or on the primary screen when there is no parent, and is left where
    // it is if neither screen exists.
    resize(520, sizeHint().height());
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        QRect area = geometry();
        area.moveCenter(screen->availableGeometry().center());
        move(area.topLeft());
    }
}

// Only the four check boxes count. The read-only request and subject fields do not take part in
// the choice.
PrintChoice FStampa::choice() const
{
    const auto ticked = [this](Control c) { return m_controls.as<QCheckBox>(c)->isChecked(); };
    return {ticked(Control::AllSelected), ticked(Control::ToAnswer), ticked(Control::Answered),
            ticked(Control::Closed)};
}

void FStampa::preview()
{
    print(Output::Preview);
}

void FStampa::savePdf()
{
    print(Output::Pdf);
}

// A conflicting choice stops here, before any report is prepared. The failed flag is shared with
// reports(). A report that fails shows its own message, and the loop still goes on with the
// remaining reports. The dialog accepts only when at least one report was prepared and none
// failed.
void FStampa::print(Output output)
{
    if (choice().conflicting()) {
        m_dialogs.message(PrintChoice::conflictMessage(), PrintChoice::title(), Icon::None);
        return;
    }
    // A new printer is built on each press, using the print date in force at that moment.
    const ReportPrinter printer(m_db, m_settings.home, m_printDate);
    bool failed = false;
    const QList<ReportPrinter::Report> prepared = reports(printer, &failed);
    for (const ReportPrinter::Report& report : prepared) {
        const auto error = output == Output::Preview ? m_previewer(report) : writeAndOpen(printer, report);
        if (error) {
            failed = true;
            m_dialogs.message(errorText(output == Output::Preview
                                            ? QStringLiteral("Errore Anteprima - Numero ")
                                            : QStringLiteral("Errore PDF - Numero "),
                                        *error),
                              PrintChoice::title(), Icon::Critical);
        }
    }
    // After the last report the screen closes; after a failure it stays open.
    if (!failed && !prepared.isEmpty())
        accept();
}

// A summary list takes priority over detail printing. When chosen.list() names a state, exactly
// one summary report is built, using the workspace's session with its current state replaced.
// Otherwise the codes come from the selected rows or from the current request alone. A code that
// cannot be prepared is reported and skipped, and the others are still returned with *failed set.
QList<ReportPrinter::Report> FStampa::reports(const ReportPrinter& printer, bool* failed)
{
    const PrintChoice chosen = choice();
    if (const auto list = chosen.list()) {
        // Without a session provider, the summary uses a default SessionState.
        SessionState session = m_workspace.session ? m_workspace.session() : SessionState();
        session.current = *list;
        return {printer.summary(session)};
    }
    const QStringList codes = chosen.allSelected
                                  ? (m_workspace.selected ? m_workspace.selected() : QStringList())
                                  : QStringList{m_workspace.current};
    // An empty current code still gives a list of one empty string, so both shapes count as
    // "nothing selected".
    if (codes.isEmpty() || (codes.size() == 1 && codes.first().isEmpty())) {
        m_dialogs.message(QStringLiteral("Selezionare una richiesta"),
                          QStringLiteral("Indagine non selezionata"), Icon::Information);
        *failed = true;
        return {};
    }
    QList<ReportPrinter::Report> prepared;
    for (const QString& code : codes) {
        const ReportPrinter::Prepared detail = printer.detail(code);
        if (detail.report) {
            prepared << *detail.report;
            continue;
        }
        *failed = true;
        m_dialogs.message(detail.error ? QStringLiteral("Errore nella lettura dell'indagine ") + code +
                                             QStringLiteral(": ") + detail.error->number + QLatin1Char(' ') +
                                             detail.error->text
                                       : ReportPrinter::notFoundMessage(code),
                          PrintChoice::title(), Icon::Warning);
    }
    return prepared;
}

// The lambda captures error by reference. QPrintPreviewDialog can emit paintRequested more than
// once, for example after a page-setup change, so the value returned is the result of the last
// render. exec() blocks until the window closes.
std::optional<ReportPrinter::Error> FStampa::showPreview(const ReportPrinter::Report& report)
{
    const ReportPrinter printer(m_db, m_settings.home, m_printDate);
    QPrinter device(QPrinter::HighResolution);
    QPrintPreviewDialog dialog(&device, this);
    dialog.setWindowTitle(QStringLiteral("Anteprima di stampa"));
    std::optional<ReportPrinter::Error> error;
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this,
            [&](QPrinter* target) { error = printer.render(report, *target); });
    dialog.exec();
    return error;
}

// mkpath also succeeds when the folder already exists. A folder that cannot be created gives error
// "76" before any file is written.
std::optional<ReportPrinter::Error> FStampa::writeAndOpen(const ReportPrinter& printer,
                                                          const ReportPrinter::Report& report)
{
    const QString folder = ReportPrinter::pdfFolder(m_settings);
    if (!QDir().mkpath(folder))
        return ReportPrinter::Error{QStringLiteral("76"), QStringLiteral("Impossibile creare la cartella ") +
                                                              QDir::toNativeSeparators(folder)};
    // The file name comes from the printer for each report, so every report in a multi-request run
    // gets its own file in the same folder.
    const QString path = QDir(folder).filePath(printer.pdfFileName(report));
    if (auto error = printer.writePdf(report, path))
        return error;
    // The viewer runs on its own: the program does not wait for it.
    if (!m_opener(QUrl::fromLocalFile(path)))
        return ReportPrinter::Error{QStringLiteral("0"),
                                    QStringLiteral("Il file ") + QDir::toNativeSeparators(path) +
                                        QStringLiteral(" è stato creato ma non è stato possibile "
                                                       "aprirlo con il programma per i PDF.")};
    return std::nullopt;
}

} // namespace vespo
