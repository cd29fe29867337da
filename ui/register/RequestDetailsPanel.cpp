#include "RequestDetailsPanel.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "CalendarButton.h"
#include "CodeLookup.h"
#include "Conversions.h"
#include "DateCheck.h"
#include "ErrorBar.h"
#include "GridView.h"

namespace vespo {

namespace {

// The detail fields of a subject in their order ADS1..ADS19.
const char* const subjectColumns[] = {"TIPO",          "CF",
                                      "PIVA",          "NOME",
                                      "COGNOME",       "DENOMINAZIONEPNF",
                                      "DATA_NASCITA",  "COMUNE_NASCITA",
                                      "STATO_NASCITA", "RVIA",
                                      "RCOMUNE",       "RPROVINCIA",
                                      "RCAP",          "RSTATO",
                                      "SVIA",          "SCOMUNE",
                                      "SPROVINCIA",    "SCAP",
                                      "SSTATO"};

// A combo box whose list is filled each time it opens.
class AddressCombo : public QComboBox
{
  public:
    AddressCombo(std::function<void()> beforeOpening, QWidget* parent)
        : QComboBox(parent), m_beforeOpening(std::move(beforeOpening))
    {
    }
    void showPopup() override
    {
        m_beforeOpening();
        QComboBox::showPopup();
    }

  private:
    std::function<void()> m_beforeOpening;
};

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

} // namespace

RequestDetailsPanel::RequestDetailsPanel(const RunSettings& settings, Database& db, ErrorBar& errors,
                                         QWidget* parent)
    : QTabWidget(parent), m_settings(settings), m_db(db), m_errors(errors), m_details(db)
{
    setObjectName(QStringLiteral("RICtab"));
    // Each tab scrolls, so that the request list above keeps its room.
    const auto scrolling = [this](QWidget* tab) {
        auto* area = new QScrollArea(this);
        area->setWidgetResizable(true);
        area->setFrameShape(QFrame::NoFrame);
        area->setWidget(tab);
        return area;
    };
    addTab(scrolling(buildGeneralTab()), QStringLiteral("  Dati Generali"));
    addTab(scrolling(buildSubjectsTab()), QStringLiteral("  Dettaglio Soggetti"));
    addTab(scrolling(buildTransactionsTab()), QStringLiteral("  Dettaglio Operazioni"));
    addTab(scrolling(buildOtherTab()), QStringLiteral(" Altre Informazioni"));
}

QLineEdit* RequestDetailsPanel::field(const QString& name, QWidget* parent, bool readOnly)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(readOnly);
    m_fields.insert(name, edit);
    return edit;
}

QPushButton* RequestDetailsPanel::confirmButton(int index, QWidget* parent)
{
    auto* button = new QPushButton(QStringLiteral("Conferma"), parent);
    button->setObjectName(QStringLiteral("cmd_conferma(%1)").arg(index));
    connect(button, &QPushButton::clicked, this, &RequestDetailsPanel::confirm);
    return button;
}

QWidget* RequestDetailsPanel::buildGeneralTab()
{
    auto* tab = new QWidget(this);
    auto* grid = new QGridLayout(tab);
    int row = 0;
    const auto line = [&](const QString& label, std::initializer_list<const char*> names,
                          bool editable = false) {
        grid->addWidget(caption(label, tab), row, 0);
        int column = 1;
        for (const char* name : names)
            grid->addWidget(field(QString::fromLatin1(name), tab, !editable), row, column++, 1,
                            names.size() == 1 ? 3 : 1);
        ++row;
    };
    line(QStringLiteral("Codice Univoco"), {"ADG1"});
    line(QStringLiteral("Ente (il VOSTRO Cod.Fiscale)"), {"ADG2"}, true);
    line(QStringLiteral("Transazione:"), {"ADG3"});
    line(QStringLiteral("Soggetto/Operazione"), {"vISIN"});
    line(QStringLiteral("Data Richiesta"), {"ADG4"});
    line(QStringLiteral("Protocollo Richiesta"), {"ADG19"});
    line(QStringLiteral("Struttura Richiedente"), {"ADG5", "ADG7", "ADG6"});
    line(QStringLiteral("Data Autorizzazione"), {"ADG8"});
    line(QStringLiteral("Struttura Autorizzante"), {"ADG9", "ADG10"});
    line(QStringLiteral("Protocollo Autorizzazione"), {"ADG11"});
    line(QStringLiteral("Inizio Indagine"), {"ADG12"});
    line(QStringLiteral("Fine Indagine"), {"ADG13"});
    line(QStringLiteral("Tipo Indagine"), {"ADG14", "ADG14D"});
    line(QStringLiteral("CF Operatore Finanziario"), {"ADG15"});
    line(QStringLiteral("CF Struttura Accentrata"), {"ADG16"});
    line(QStringLiteral("Organo Procedente"), {"ADG20", "ADG20D"});
    auto* deadline = new QLabel(
        QStringLiteral(
            "TERMINE assegnato dalla struttura procedente ENTRO CUI cui deve pervenire una risposta valida"),
        tab);
    deadline->setWordWrap(true);
    grid->addWidget(deadline, row++, 0, 1, 4);
    grid->addWidget(field(QStringLiteral("ADGTERMINE"), tab), row++, 0, 1, 4);
    grid->addWidget(confirmButton(0, tab), row, 3, Qt::AlignRight);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(2, 3);
    grid->setColumnStretch(3, 2);
    grid->setRowStretch(row + 1, 1);
    return tab;
}

QWidget* RequestDetailsPanel::buildSubjectsTab()
{
    auto* tab = new QWidget(this);
    auto* layout = new QVBoxLayout(tab);
    m_subjects = new GridView(tab);
    m_subjects->setObjectName(QStringLiteral("LVrics"));
    connect(m_subjects, &GridView::rowActivated, this, &RequestDetailsPanel::showSubject);
    layout->addWidget(m_subjects, 1);

    auto* pages = new QTabWidget(tab);
    pages->setObjectName(QStringLiteral("RICSTAB"));
    const QStringList labels{QStringLiteral("Tipo"),
                             QStringLiteral("Codice Fiscale"),
                             QStringLiteral("Partita Iva"),
                             QStringLiteral("Nome"),
                             QStringLiteral("Cognome"),
                             QStringLiteral("Denominazione"),
                             QStringLiteral("Data di Nascita"),
                             QStringLiteral("Comune "),
                             QStringLiteral("Stato")};
    const QStringList address{QStringLiteral("Indirizzo "), QStringLiteral("Comune"),
                              QStringLiteral("Provincia"), QStringLiteral("C.A.P."), QStringLiteral("Stato")};
    const auto page = [&](const QString& title, const QStringList& captions, int first, int button) {
        auto* w = new QWidget(pages);
        auto* form = new QFormLayout(w);
        for (int i = 0; i < captions.size(); ++i)
            form->addRow(captions[i], field(QStringLiteral("ADS%1").arg(first + i), w));
        form->addRow(QString(), confirmButton(button, w));
        pages->addTab(w, title);
    };
    page(QStringLiteral("Anagrafica"), labels, 1, 1);
    page(QStringLiteral("Residenza"), address, 10, 2);
    page(QStringLiteral("Sede Legale"), address, 15, 3);
    layout->addWidget(pages, 2);
    return tab;
}

QWidget* RequestDetailsPanel::buildTransactionsTab()
{
    auto* tab = new QWidget(this);
    auto* layout = new QVBoxLayout(tab);
    m_transactions = new GridView(tab);
    m_transactions->setObjectName(QStringLiteral("LVrico"));
    connect(m_transactions, &GridView::rowActivated, this, &RequestDetailsPanel::showTransaction);
    layout->addWidget(m_transactions, 1);
    auto* grid = new QGridLayout;
    int row = 0;
    const auto line = [&](const QString& label, std::initializer_list<const char*> names) {
        grid->addWidget(caption(label, tab), row, 0);
        int column = 1;
        for (const char* name : names)
            grid->addWidget(field(QString::fromLatin1(name), tab), row, column++, 1,
                            names.size() == 1 ? 2 : 1);
        ++row;
    };
    line(QStringLiteral("Tipo Operazione"), {"ADO1", "ADO1D"});
    line(QStringLiteral("Data Registrazione"), {"ADO2"});
    line(QStringLiteral("Data Valuta"), {"ADO3"});
    line(QStringLiteral("Divisa"), {"ADO4"});
    line(QStringLiteral("Segno"), {"ADO5"});
    line(QStringLiteral("Importo"), {"ADO6"});
    line(QStringLiteral("Operazione EXTRA conto"), {"ADO7"});
    m_fields.value(QStringLiteral("ADO7"))->setToolTip(QStringLiteral("1=Si"));
    line(QStringLiteral("Descrizione"), {"ADO8"});
    grid->addWidget(confirmButton(4, tab), row, 2, Qt::AlignRight);
    grid->setColumnStretch(2, 1);
    layout->addLayout(grid, 1);
    return tab;
}

QWidget* RequestDetailsPanel::buildOtherTab()
{
    auto* tab = new QWidget(this);
    auto* form = new QFormLayout(tab);
    auto* received = field(QStringLiteral("ADGDTRIC"), tab, false);
    received->setToolTip(QStringLiteral("Premere DOPPIO CLICK per impostare la data di OGGI"));
    received->setMaximumWidth(120);
    auto* calendar =
        new CalendarButton(12, received, CalendarButton::calendar([] { return QDate::currentDate(); }), tab);
    // A double click on this field puts today's date instead of opening the calendar.
    received->removeEventFilter(calendar);
    received->installEventFilter(this);
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(received);
    dateRow->addWidget(calendar);
    dateRow->addStretch();
    form->addRow(QStringLiteral("Data Ricezione"), dateRow);

    m_pec = new AddressCombo([this] { fillAddresses(); }, tab);
    m_pec->setObjectName(QStringLiteral("ADG17"));
    m_pec->setEditable(true);
    m_pec->setInsertPolicy(QComboBox::NoInsert);
    form->addRow(QStringLiteral("Indirizzo di Posta Elettronica Certificata"), m_pec);
    form->addRow(QStringLiteral("Responsabile "), field(QStringLiteral("ADG18"), tab, false));
    m_reasons = new QPlainTextEdit(tab);
    m_reasons->setObjectName(QStringLiteral("ADGMOTIVI"));
    m_reasons->setReadOnly(true);
    form->addRow(
        new QLabel(QStringLiteral("Motivazioni della richiesta di ulteriori approfondimenti:"), tab));
    form->addRow(m_reasons);
    m_notes = new QPlainTextEdit(tab);
    m_notes->setObjectName(QStringLiteral("ADGNOTE"));
    form->addRow(new QLabel(QStringLiteral("Annotazioni alla risposta"), tab));
    form->addRow(m_notes);
    form->addRow(QString(), confirmButton(5, tab));
    return tab;
}

bool RequestDetailsPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_fields.value(QStringLiteral("ADGDTRIC")) &&
        event->type() == QEvent::MouseButtonDblClick) {
        setText(QStringLiteral("ADGDTRIC"), m_settings.startDate);
        return true;
    }
    return QTabWidget::eventFilter(watched, event);
}

void RequestDetailsPanel::fillAddresses()
{
    const QString typed = m_pec->currentText();
    m_pec->clear();
    m_pec->addItems(m_details.certifiedMailAddresses());
    m_pec->setEditText(typed);
}

void RequestDetailsPanel::setText(const QString& name, const QString& text)
{
    if (auto* edit = m_fields.value(name)) {
        edit->setText(text);
        edit->setCursorPosition(0);
    }
}

void RequestDetailsPanel::load(const QString& code)
{
    m_loaded = false;
    m_code = code;
    const RequestDetails::General g = m_details.general(code);
    const auto f = [&](const char* column) { return g.field(QString::fromLatin1(column)); };
    const QList<QPair<const char*, QString>> values{
        {"ADG1", f("CODICE_UNIVOCO")},
        {"ADG2", f("ENTE")},
        {"ADG3", f("TRANSAZIONE")},
        {"vISIN", f("INDAGINE_SINTESI")},
        {"ADG4", RequestDetails::slashed(f("DATA_RICHIESTA"))},
        {"ADG5", f("CODICE_STRUTTURA_RICHIEDENTE")},
        {"ADG7", f("DES_STRUTTURA_RICHIEDENTE")},
        {"ADG6", f("CF_STRUTTURA_RICHIEDENTE")},
        {"ADG8", RequestDetails::slashed(f("DATA_AUTORIZZAZIONE"))},
        {"ADG9", f("CODICE_STRUTTURA_AUTORIZZANTE")},
        {"ADG10", f("DES_STRUTTURA_AUTORIZZANTE")},
        {"ADG11", f("PROTOCOLLO_AUTORIZZAZIONE")},
        {"ADG12", f("DATA_INIZIO")},
        {"ADG13", f("DATA_FINE")},
        {"ADG14", f("TIPO_RICHIESTA")},
        {"ADG14D", RequestDetails::requestTypeText(f("TIPO_RICHIESTA"))},
        {"ADG19", f("PROTOCOLLO_RICHIESTA")},
        {"ADG15", f("CF_OPERATORE_FINANZIARIO")},
        {"ADG16", f("CF_STRUTT_ACCENTRATA")},
        {"ADG20", f("CODICE_ORGANO_PROCEDENTE")},
        {"ADG20D", RequestDetails::authorityText(f("CODICE_ORGANO_PROCEDENTE"))},
        {"ADGTERMINE", f("TERMINE_RISPOSTA")},
        {"ADGDTRIC", g.receivedText},
        {"ADG18", f("INDAGINE_RESPONSABILE")}};
    for (const auto& [name, text] : values)
        setText(QString::fromLatin1(name), text);
    m_pec->setEditText(f("INDAGINE_PEC"));
    m_reasons->setPlainText(f("MOTIVAZIONI"));
    m_notes->setPlainText(f("ANNOTAZIONI"));

    m_subjects->fill(m_db, RequestDetails::subjectsQuery(), {code});
    showSubject();
    m_transactions->fill(m_db, RequestDetails::transactionsQuery(), {code});
    showTransaction();
    m_loaded = true;
}

QString RequestDetailsPanel::summary() const
{
    return m_fields.value(QStringLiteral("vISIN"))->text();
}

void RequestDetailsPanel::showSubject()
{
    const QStringList key =
        m_subjects->selectedValues({QStringLiteral("Codice_Fiscale"), QStringLiteral("P_Iva")});
    const QHash<QString, QString> row = m_subjects->grid()->rowCount()
                                            ? m_details.subject(m_code, key[0], key[1])
                                            : QHash<QString, QString>();
    for (int i = 0; i < 19; ++i) {
        const QString column = QString::fromLatin1(subjectColumns[i]);
        const QString value = row.value(column);
        setText(QStringLiteral("ADS%1").arg(i + 1),
                column == QLatin1String("DATA_NASCITA") ? RequestDetails::slashed(value) : value);
    }
}

void RequestDetailsPanel::showTransaction()
{
    const QString kind = m_transactions->selectedValues({QStringLiteral("Mov")}).first();
    const QHash<QString, QString> row =
        m_transactions->grid()->rowCount() ? m_details.transaction(m_code, kind) : QHash<QString, QString>();
    const QString code = row.value(QStringLiteral("CODICE_INDAGINE"));
    setText(QStringLiteral("ADO1"), code);
    setText(QStringLiteral("ADO1D"),
            code.isEmpty() ? QString() : CodeLookup(m_db).description(CodeLookup::Table::Indagini, code));
    setText(QStringLiteral("ADO2"), RequestDetails::slashed(row.value(QStringLiteral("DATA_REGISTRAZIONE"))));
    setText(QStringLiteral("ADO3"), RequestDetails::slashed(row.value(QStringLiteral("DATA_VALUTA"))));
    setText(QStringLiteral("ADO4"), row.value(QStringLiteral("DIVISA")));
    setText(QStringLiteral("ADO5"), row.value(QStringLiteral("SEGNO")));
    const auto amount = row.contains(QStringLiteral("IMPORTO"))
                            ? conv::parseNumber(row.value(QStringLiteral("IMPORTO")))
                            : std::nullopt;
    setText(QStringLiteral("ADO6"),
            amount ? conv::formatNumber(*amount, 2) : row.value(QStringLiteral("IMPORTO")));
    setText(QStringLiteral("ADO7"), row.value(QStringLiteral("CODICE_EXTRACONTO")));
    setText(QStringLiteral("ADO8"), row.value(QStringLiteral("DESCRIZIONE_OPERAZIONE")));
}

bool RequestDetailsPanel::confirm()
{
    QLineEdit* receivedField = m_fields.value(QStringLiteral("ADGDTRIC"));
    std::optional<QDateTime> received;
    const QString typed = receivedField->text();
    if (typed == RequestDetails::zeroDateText()) {
        received = conv::zeroDate();
    } else {
        const DateCheck::Outcome check = DateCheck::check(typed);
        if (check.result == DateCheck::Result::Invalid) {
            m_errors.report(
                receivedField,
                QStringLiteral("Data RICEZIONE INDAGINE non valida (Doppio click per calendario)"));
            return false;
        }
        // The check lets 29 February pass in any year; a day the calendar does not
        // have cannot be stored, so it is reported like any other invalid date.
        if (!check.date.isEmpty() && !conv::toDate(check.date).isValid()) {
            m_errors.report(
                receivedField,
                QStringLiteral("Data RICEZIONE INDAGINE non valida (Doppio click per calendario)"));
            return false;
        }
        receivedField->setText(check.date);
        if (!check.date.isEmpty())
            received = conv::toDate(check.date);
    }
    bool found = false;
    m_details.save(m_code, m_fields.value(QStringLiteral("ADG2"))->text(), m_pec->currentText(),
                   m_fields.value(QStringLiteral("ADG18"))->text(), m_notes->toPlainText(), received, &found);
    if (found)
        Q_EMIT saved();
    return found;
}

} // namespace vespo
