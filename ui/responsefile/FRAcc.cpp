/*
 * Shows the summary of merged responses. It has three certified-mail address fields and an output
 * folder field, all read from settings under type RAC. It also shows a grid of the BASE_CSR rows
 * with TREC "A", and a count of the rows with TREC "B" set against the number of grid rows.
 * create() runs in this order: it waits for ResponseReview's approval, loops through browse()
 * until the folder exists, and writes the folder and addresses back to settings. It then runs
 * MergedResponses::create with progress shown in an FWait, reports a complete or partial result,
 * and accepts. Closing with Chiudi rejects the dialog and stores nothing.
 */
#include "FRAcc.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "FWait.h"
#include "GridView.h"
#include "ResponseReview.h"
#include "SettingsStore.h"

namespace vespo {

namespace {

// Settings store type and code under which the output folder is kept.
const QString folderType = QStringLiteral("RAC");
const QString folderCode = QStringLiteral("DIR");

// The certified-mail addresses of the three authorities: settings the office edits here.
struct Address
{
    const char* caption;
    const char* name;
    const char* code; // settings store code under type RAC
};
// The index order here is the index of m_addresses and the grid column; the loops below assume
// exactly three entries.
const Address addresses[] = {{"ADE (Agenzia delle Entrate)", "PecADE", "PECADE"},
                             {"GDF (Guardia di Finanza)", "PecGDF", "PECGDF"},
                             {"AAMS (Dogane e Monopoli di Stato)", "PecAAMS", "PECAAMS"}};

QLabel* wrapped(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

FRAcc::FRAcc(const RunSettings& settings, Database& db, Dialogs& dialogs, MergedResponses::Attach attach,
             QWidget* parent)
    : QDialog(parent), m_settings(settings), m_db(db), m_dialogs(dialogs), m_attach(std::move(attach))
{
    setObjectName(QStringLiteral("FRAcc"));
    setWindowTitle(QStringLiteral("Riepilogo Risposte Accorpate"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(wrapped(
        QStringLiteral("Gli accorpamenti vengono fatti  PER OPERATORE FINANZIARIO (Codice Fiscale), ORGANO "
                       "RICHIEDENTE (Guardia di Finanza o Agenzia delle Entrate) e  CODICE della singola "
                       "struttura richiedente. Firmare digitalmente e spedire v/PEC all'indirizzo email: "),
        this));
    auto* mail = new QGridLayout;
    const SettingsStore store(m_db);
    // Captions go on row 0 and fields on row 1; each field starts from its stored value.
    for (int i = 0; i < 3; ++i) {
        mail->addWidget(new QLabel(QString::fromUtf8(addresses[i].caption), this), 0, i);
        m_addresses[i] = new QLineEdit(store.read(folderType, QString::fromLatin1(addresses[i].code)), this);
        m_addresses[i]->setObjectName(QString::fromLatin1(addresses[i].name));
        mail->addWidget(m_addresses[i], 1, i);
    }
    layout->addLayout(mail);
    layout->addWidget(wrapped(QStringLiteral("Il nome degli archivi di risposta è composto da: CF "
                                             "Operatore-Organo-Codice Struttura-Data Risposta.XML"),
                              this));

    m_list = new GridView(this);
    m_list->setObjectName(QStringLiteral("LVacc"));
    const Dialect& d = m_db.dialect();
    // Aliases that contain spaces go through the dialect's quoteIdentifier; single-word aliases
    // are left unquoted.
    const QString sql = QStringLiteral("SELECT NOMEF AS ") +
                        d.quoteIdentifier(QStringLiteral("Nome archivio risposte")) +
                        QStringLiteral(", TPC AS Organo, CSR AS Codice, CSRD AS Descrizione, NUMR AS ") +
                        d.quoteIdentifier(QStringLiteral("Totale Risposte")) +
                        QStringLiteral(" FROM BASE_CSR WHERE TREC=? ORDER BY NOMEF, CSRD");
    GridModel::Options options;
    options.iconColumn = false;
    // fill returns an error only on failure. The message is shown, the dialog still opens, and the
    // archive count below reads whatever the grid then holds.
    if (auto error = m_list->fill(m_db, sql, {QStringLiteral("A")}, options))
        m_dialogs.message(QStringLiteral("Errore nella lettura degli accorpamenti: ") + error->describe(),
                          programTitle(), Icon::Critical);
    layout->addWidget(m_list, 1);

    int members = 0;
    // If the count query gives no row, members stays 0.
    Query count =
        m_db.query(QStringLiteral("SELECT COUNT(*) FROM BASE_CSR WHERE TREC=?"), {QStringLiteral("B")});
    if (count.next())
        members = count.value(0).toInt();
    auto* totals = new QHBoxLayout;
    totals->addWidget(new QLabel(QStringLiteral("Totale Risposte:"), this));
    auto* tr = new QLabel(QString::number(members), this);
    tr->setObjectName(QStringLiteral("TR"));
    totals->addWidget(tr);
    totals->addWidget(new QLabel(QStringLiteral("Accorpate in "), this));
    // The archive count is the grid's row count, so it matches what fill loaded rather than a
    // separate query.
    auto* tf = new QLabel(QString::number(m_list->grid()->rowCount()), this);
    tf->setObjectName(QStringLiteral("TF"));
    totals->addWidget(tf);
    totals->addWidget(new QLabel(QStringLiteral("archivi "), this));
    totals->addStretch();
    layout->addLayout(totals);

    layout->addWidget(
        new QLabel(QStringLiteral("Directory in cui verranno salvati gli archivi delle risposte:"), this));
    auto* folderRow = new QHBoxLayout;
    m_folder = new QLineEdit(store.read(folderType, folderCode), this);
    m_folder->setObjectName(QStringLiteral("SalvaDir"));
    folderRow->addWidget(m_folder, 1);
    auto* find = new QPushButton(QStringLiteral("..."), this);
    find->setObjectName(QStringLiteral("TrovaDir"));
    // The button ignores browse's result; only create uses it.
    connect(find, &QPushButton::clicked, this, [this] { browse(); });
    folderRow->addWidget(find);
    layout->addLayout(folderRow);

    auto* buttons = new QHBoxLayout;
    auto* createButton = new QPushButton(QStringLiteral("  Crea le risposte"), this);
    createButton->setObjectName(QStringLiteral("Crea"));
    connect(createButton, &QPushButton::clicked, this, &FRAcc::create);
    auto* close = new QPushButton(QStringLiteral("Chiudi"), this);
    close->setObjectName(QStringLiteral("Chiudi"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addStretch();
    buttons->addWidget(createButton);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    resize(820, 520);
}

// Opens the folder chooser at the field's current text. On a choice, it stores the absolute path
// with a trailing separator in native form; for example "C:/out" shows as "C:\out\" on Windows.
// The return value tells create whether to keep asking.
bool FRAcc::browse()
{
    const QString chosen = m_dialogs.chooseFolder(
        QStringLiteral("Imposta la Directory per il salvataggio degli archivi risposta accorpate"),
        m_folder->text());
    if (chosen.isEmpty())
        return false; // the field keeps what it held
    m_folder->setText(QDir::toNativeSeparators(QDir(chosen).absolutePath() + QLatin1Char('/')));
    return true;
}

void FRAcc::create()
{
    // If the review is refused, the command ends before anything is saved.
    if (!ResponseReview(m_db, m_dialogs, m_settings).approveMerged())
        return;
    // Until the field names an existing folder; a cancelled dialog ends the command.
    while (!QFileInfo(QDir::fromNativeSeparators(m_folder->text().trimmed())).isDir())
        if (!browse())
            return;
    // The trimmed, forward-slash form goes to MergedResponses, while the field's own text is what
    // gets stored.
    const QString folder = QDir::fromNativeSeparators(m_folder->text().trimmed());
    SettingsStore store(m_db);
    // The settings are written before creation starts, so they persist even when creation is
    // partial.
    store.write(folderType, folderCode, m_folder->text().trimmed());
    for (int i = 0; i < 3; ++i)
        store.write(folderType, QString::fromLatin1(addresses[i].code), m_addresses[i]->text().trimmed());

    FWait wait(this);
    // For a total below 2 the wait window is never shown. With a total of 3, done 0 reads
    // "Creazione archivio 1 di 3". qMin stops a final call with done equal to total from reading
    // "4 di 3".
    const auto progress = [&wait](int done, int total) {
        if (total < 2)
            return;
        wait.setMaximum(total);
        wait.setText(QStringLiteral("Creazione archivio %1 di %2").arg(qMin(done + 1, total)).arg(total));
        wait.show();
        wait.setValue(done);
    };
    const auto result = MergedResponses(m_db, m_dialogs, m_settings, m_attach).create(folder, {}, progress);
    wait.hide();
    // Only a complete result gets the plain completion message; any other result gets the partial
    // text with a warning icon.
    if (result.complete())
        m_dialogs.message(MergedResponses::completionText(), MergedResponses::completionTitle(), Icon::None);
    else
        m_dialogs.message(MergedResponses::partialText(result), MergedResponses::completionTitle(),
                          Icon::Warning);
    // The dialog is accepted after both a complete and a partial result.
    accept();
}

} // namespace vespo
