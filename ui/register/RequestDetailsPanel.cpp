/*
 * Builds the four scrolling detail tabs of one request and moves data between them and
 * RequestDetails. The constructor binds each general and other-information field to its control
 * name through m_fields, adds one read-only line edit per subject and per transaction column, and
 * connects the fields the user fills in to fieldChanged. load(code) reads the request row, fills
 * every field, refills both lists and shows their selected rows; m_filling is set meanwhile, so
 * these writes are not taken for edits. confirm() checks the receipt date, saves the user's fields
 * and emits saved(), which clears m_modified; fillAddresses leaves m_modified as it found it.
 */
#include "RequestDetailsPanel.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QVBoxLayout>

#include "CalendarButton.h"
#include "CodeLookup.h"
#include "ErrorBar.h"
#include "GridView.h"

namespace vespo {

namespace {

using Field = RequestDetailsPanel::Field;

// The control name of each field, in the enum's order.
const RequestDetailsPanel::Fields::Names fieldNames{{
    {Field::RequestCode, "ADG1"},
    {Field::Ente, "ADG2"},
    {Field::Transaction, "ADG3"},
    {Field::Summary, "vISIN"},
    {Field::RequestDate, "ADG4"},
    {Field::RequestProtocol, "ADG19"},
    {Field::RequesterCode, "ADG5"},
    {Field::RequesterName, "ADG7"},
    {Field::RequesterFiscalCode, "ADG6"},
    {Field::AuthorisationDate, "ADG8"},
    {Field::AuthoriserCode, "ADG9"},
    {Field::AuthoriserName, "ADG10"},
    {Field::AuthorisationProtocol, "ADG11"},
    {Field::InvestigationStart, "ADG12"},
    {Field::InvestigationEnd, "ADG13"},
    {Field::RequestType, "ADG14"},
    {Field::RequestTypeText, "ADG14D"},
    {Field::OperatorFiscalCode, "ADG15"},
    {Field::CentralisedFiscalCode, "ADG16"},
    {Field::AuthorityCode, "ADG20"},
    {Field::AuthorityText, "ADG20D"},
    {Field::Deadline, "ADGTERMINE"},
    {Field::Received, "ADGDTRIC"},
    {Field::CertifiedMail, "ADG17"},
    {Field::PersonInCharge, "ADG18"},
    {Field::Reasons, "ADGMOTIVI"},
    {Field::Notes, "ADGNOTE"},
    {Field::TransactionKindText, "ADO1D"},
}};

// The fields that show a column of A_DATIGENERALI as it is stored.
const QList<QPair<Field, const char*>> generalColumns{
    {Field::RequestCode, "CODICE_UNIVOCO"},
    {Field::Ente, "ENTE"},
    {Field::Transaction, "TRANSAZIONE"},
    {Field::Summary, "INDAGINE_SINTESI"},
    {Field::RequesterCode, "CODICE_STRUTTURA_RICHIEDENTE"},
    {Field::RequesterName, "DES_STRUTTURA_RICHIEDENTE"},
    {Field::RequesterFiscalCode, "CF_STRUTTURA_RICHIEDENTE"},
    {Field::AuthoriserCode, "CODICE_STRUTTURA_AUTORIZZANTE"},
    {Field::AuthoriserName, "DES_STRUTTURA_AUTORIZZANTE"},
    {Field::AuthorisationProtocol, "PROTOCOLLO_AUTORIZZAZIONE"},
    {Field::InvestigationStart, "DATA_INIZIO"},
    {Field::InvestigationEnd, "DATA_FINE"},
    {Field::RequestType, "TIPO_RICHIESTA"},
    {Field::RequestProtocol, "PROTOCOLLO_RICHIESTA"},
    {Field::OperatorFiscalCode, "CF_OPERATORE_FINANZIARIO"},
    {Field::CentralisedFiscalCode, "CF_STRUTT_ACCENTRATA"},
    {Field::AuthorityCode, "CODICE_ORGANO_PROCEDENTE"},
    {Field::Deadline, "TERMINE_RISPOSTA"},
    {Field::PersonInCharge, "INDAGINE_RESPONSABILE"}};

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
        // The callback runs before the base class opens the popup, so the list shown is the one
        // just rebuilt.
        m_beforeOpening();
        QComboBox::showPopup();
    }

  private:
    std::function<void()> m_beforeOpening;
};

// A date of the request as the user reads it: ddmmyyyy as dd/mm/yyyy, mmyyyy as mm/yyyy;
// anything else as it is stored.
QString shownDate(const QString& stored)
{
    // The checks use a trimmed copy, but every fallback returns the stored value untouched. For
    // example, "032024" becomes "03/2024", "2024" and "12-2024" come back as they are, and an
    // empty string skips the loop, has size 0 and is returned unchanged.
    const QString text = stored.trimmed();
    for (const QChar c : text)
        if (!c.isDigit())
            return stored;
    if (text.size() == 8)
        return RequestDetails::slashed(text);
    if (text.size() == 6)
        return text.left(2) + QLatin1Char('/') + text.mid(2);
    return stored;
}

// A field the user cannot change looks so and is skipped by Tab.
void lock(QWidget* field)
{
    // NoFocus takes the field out of the Tab chain and also stops clicks from focusing it.
    field->setFocusPolicy(Qt::NoFocus);
    QPalette palette = field->palette();
    // The edit area is painted in the window colour, so a read-only field blends with the
    // background.
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    field->setPalette(palette);
}

// Wide enough for "dd/mm/yyyy" and no wider.
void dateWidth(QLineEdit* field)
{
    QStyleOptionFrame option;
    option.initFrom(field);
    // The sample has 11 characters, one more than a dd/mm/yyyy date. It is measured with this
    // field's own font.
    const QSize text(field->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")),
                     field->fontMetrics().height());
    // sizeFromContents adds the current style's frame and margins to the text size. Only the width
    // is fixed; the height stays free.
    field->setFixedWidth(field->style()->sizeFromContents(QStyle::CT_LineEdit, &option, text, field).width());
}

// Room for the titles and six rows of a list inside a tab.
int listHeight(const QWidget* list)
{
    // Eight text lines plus 12 pixels. With a font height of 16 this gives 140 pixels.
    return list->fontMetrics().height() * 8 + 12;
}

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

} // namespace

RequestDetailsPanel::RequestDetailsPanel(const RunSettings& settings, Database& db, ErrorBar& errors,
                                         QWidget* parent)
    : QTabWidget(parent), m_settings(settings), m_db(db), m_errors(errors), m_details(db),
      m_fields(fieldNames)
{
    setObjectName(QStringLiteral("RICtab"));
    // Each tab scrolls, so that the request list above keeps its room.
    const auto scrolling = [this](QWidget* tab) {
        // setWidget reparents the tab into the area, and the resizable widget follows the area's
        // width.
        auto* area = new QScrollArea(this);
        area->setWidgetResizable(true);
        area->setFrameShape(QFrame::NoFrame);
        area->setWidget(tab);
        return area;
    };
    // The tabs' indices follow the order of these addTab calls.
    addTab(scrolling(buildGeneralTab()), QStringLiteral("  Dati Generali"));
    addTab(scrolling(buildSubjectsTab()), QStringLiteral("  Dettaglio Soggetti"));
    addTab(scrolling(buildTransactionsTab()), QStringLiteral("  Dettaglio Operazioni"));
    addTab(scrolling(buildOtherTab()), QStringLiteral(" Altre Informazioni"));

    // The fields the user fills in: a change not yet confirmed is asked about before leaving the request.
    for (Field f : {Field::Ente, Field::Received, Field::PersonInCharge})
        connect(line(f), &QLineEdit::textChanged, this, &RequestDetailsPanel::fieldChanged);
    // editTextChanged fires for typing and for setEditText alike, which is why load and
    // fillAddresses raise m_filling around their writes.
    connect(m_pec, &QComboBox::editTextChanged, this, &RequestDetailsPanel::fieldChanged);
    connect(m_notes, &QPlainTextEdit::textChanged, this, &RequestDetailsPanel::fieldChanged);
}

void RequestDetailsPanel::fieldChanged()
{
    // Writes made with m_filling set leave the flag as it is. Any other change marks the request
    // as changed.
    if (!m_filling)
        m_modified = true;
}

QLineEdit* RequestDetailsPanel::field(Field f, QWidget* parent, bool readOnly)
{
    // bind records the edit under f in m_fields and returns it. Read-only edits are also greyed
    // and taken out of the focus chain.
    auto* edit = m_fields.bind(f, new QLineEdit(parent));
    edit->setReadOnly(readOnly);
    if (readOnly)
        lock(edit);
    return edit;
}

QPushButton* RequestDetailsPanel::confirmButton(int index, QWidget* parent)
{
    auto* button = new QPushButton(QStringLiteral("Conferma"), parent);
    // The index only makes each tab's button name distinct (cmd_conferma(0) to cmd_conferma(5)).
    // Every button calls the same confirm(), and its bool result is dropped by the signal.
    button->setObjectName(QStringLiteral("cmd_conferma(%1)").arg(index));
    connect(button, &QPushButton::clicked, this, &RequestDetailsPanel::confirm);
    return button;
}

QWidget* RequestDetailsPanel::buildGeneralTab()
{
    auto* tab = new QWidget(this);
    auto* grid = new QGridLayout(tab);
    int row = 0;
    // Puts the caption in column 0 and the fields from column 1 onward. A lone field spans columns
    // 1 to 3, while several fields take one column each. For example, "Struttura Richiedente" puts
    // its code, name and fiscal code in columns 1, 2 and 3. Date fields keep their fixed width and
    // are aligned left instead of stretched.
    const auto line = [&](const QString& label, std::initializer_list<Field> fields, bool editable = false) {
        grid->addWidget(caption(label, tab), row, 0);
        int column = 1;
        for (Field f : fields) {
            QLineEdit* edit = field(f, tab, !editable);
            const bool date = f == Field::RequestDate || f == Field::AuthorisationDate ||
                              f == Field::InvestigationStart || f == Field::InvestigationEnd;
            if (date)
                dateWidth(edit);
            grid->addWidget(edit, row, column++, 1, fields.size() == 1 ? 3 : 1,
                            date ? Qt::AlignLeft : Qt::Alignment());
        }
        ++row;
    };
    line(QStringLiteral("Codice Univoco"), {Field::RequestCode});
    // Ente is the only field on this tab the user can edit.
    line(QStringLiteral("Ente (il VOSTRO Cod.Fiscale)"), {Field::Ente}, true);
    line(QStringLiteral("Transazione:"), {Field::Transaction});
    line(QStringLiteral("Soggetto/Operazione"), {Field::Summary});
    line(QStringLiteral("Data Richiesta"), {Field::RequestDate});
    line(QStringLiteral("Protocollo Richiesta"), {Field::RequestProtocol});
    line(QStringLiteral("Struttura Richiedente"),
         {Field::RequesterCode, Field::RequesterName, Field::RequesterFiscalCode});
    line(QStringLiteral("Data Autorizzazione"), {Field::AuthorisationDate});
    line(QStringLiteral("Struttura Autorizzante"), {Field::AuthoriserCode, Field::AuthoriserName});
    line(QStringLiteral("Protocollo Autorizzazione"), {Field::AuthorisationProtocol});
    line(QStringLiteral("Inizio Indagine"), {Field::InvestigationStart});
    line(QStringLiteral("Fine Indagine"), {Field::InvestigationEnd});
    line(QStringLiteral("Tipo Indagine"), {Field::RequestType, Field::RequestTypeText});
    line(QStringLiteral("CF Operatore Finanziario"), {Field::OperatorFiscalCode});
    line(QStringLiteral("CF Struttura Accentrata"), {Field::CentralisedFiscalCode});
    line(QStringLiteral("Organo Procedente"), {Field::AuthorityCode, Field::AuthorityText});
    auto* deadline = new QLabel(
        QStringLiteral(
            "TERMINE assegnato dalla struttura procedente ENTRO CUI cui deve pervenire una risposta valida"),
        tab);
    deadline->setWordWrap(true);
    // The deadline caption, and its read-only field on the next row, span all four columns.
    grid->addWidget(deadline, row++, 0, 1, 4);
    grid->addWidget(field(Field::Deadline, tab), row++, 0, 1, 4);
    grid->addWidget(confirmButton(0, tab), row, 3, Qt::AlignRight);
    // The 2:3:2 stretch gives the middle column, which holds names, the most room.
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(2, 3);
    grid->setColumnStretch(3, 2);
    // The empty row below the button takes any extra height, which keeps the rows packed at the
    // top.
    grid->setRowStretch(row + 1, 1);
    return tab;
}

QWidget* RequestDetailsPanel::buildSubjectsTab()
{
    auto* tab = new QWidget(this);
    auto* layout = new QVBoxLayout(tab);
    m_subjects = new GridView(tab);
    m_subjects->setObjectName(QStringLiteral("LVrics"));
    // Activating a row in the list refreshes the fields below from that subject.
    connect(m_subjects, &GridView::rowActivated, this, &RequestDetailsPanel::showSubject);
    m_subjects->setMinimumHeight(listHeight(m_subjects));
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
    // Field ADSn shows column n of A_SOGGETTI; the pages take them in order.
    const int columns = int(RequestDetails::subjectColumns().size());
    // The three pages offer 9 + 5 + 5 = 19 captions. Fields stop once their number reaches the
    // count of subject columns, so with fewer columns the later captions are dropped. With more
    // columns, the extra ones get no field.
    const auto page = [&](const QString& title, const QStringList& captions, int button) {
        auto* w = new QWidget(pages);
        auto* form = new QFormLayout(w);
        for (const QString& text : captions) {
            if (m_subjectFields.size() == columns)
                break;
            auto* edit = new QLineEdit(w);
            // The numbering runs on across pages: when Anagrafica gets all nine fields, the first
            // Residenza field is ADS10.
            edit->setObjectName(QStringLiteral("ADS%1").arg(m_subjectFields.size() + 1));
            edit->setReadOnly(true);
            lock(edit);
            // A date field is recognised by its caption text here, not by its column.
            if (text == QLatin1String("Data di Nascita"))
                dateWidth(edit);
            m_subjectFields << edit;
            form->addRow(text, edit);
        }
        // The confirm button is added even when the column limit left this page with no fields.
        form->addRow(QString(), confirmButton(button, w));
        pages->addTab(w, title);
    };
    page(QStringLiteral("Anagrafica"), labels, 1);
    page(QStringLiteral("Residenza"), address, 2);
    page(QStringLiteral("Sede Legale"), address, 3);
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
    m_transactions->setMinimumHeight(listHeight(m_transactions));
    layout->addWidget(m_transactions, 1);
    auto* grid = new QGridLayout;
    int row = 0;
    // Field ADOn shows column n of A_OPERAZIONI; the kind's description follows its code.
    const QStringList captions{QStringLiteral("Tipo Operazione"),
                               QStringLiteral("Data Registrazione"),
                               QStringLiteral("Data Valuta"),
                               QStringLiteral("Divisa"),
                               QStringLiteral("Segno"),
                               QStringLiteral("Importo"),
                               QStringLiteral("Operazione EXTRA conto"),
                               QStringLiteral("Descrizione")};
    const QList<Column> columns = RequestDetails::transactionColumns();
    // The loop stops at whichever is shorter, the columns or the captions, so any column past the
    // eighth gets no field.
    for (int i = 0; i < columns.size() && i < captions.size(); ++i) {
        grid->addWidget(caption(captions[i], tab), row, 0);
        auto* edit = new QLineEdit(tab);
        edit->setObjectName(QStringLiteral("ADO%1").arg(i + 1));
        edit->setReadOnly(true);
        lock(edit);
        // A column counts as a date when its name starts with "DATA_".
        const bool date = columns[i].name.startsWith(QLatin1String("DATA_"));
        if (date)
            dateWidth(edit);
        m_transactionFields << edit;
        // The CODICE_INDAGINE field stays in column 1 so that its description field, filled by
        // showTransaction, can sit beside it. Every other field spans both columns.
        if (columns[i].name == QLatin1String("CODICE_INDAGINE")) {
            grid->addWidget(edit, row, 1);
            grid->addWidget(field(Field::TransactionKindText, tab), row, 2);
        } else {
            grid->addWidget(edit, row, 1, 1, 2, date ? Qt::AlignLeft : Qt::Alignment());
        }
        if (columns[i].name == QLatin1String("CODICE_EXTRACONTO"))
            edit->setToolTip(QStringLiteral("1=Si"));
        ++row;
    }
    grid->addWidget(confirmButton(4, tab), row, 2, Qt::AlignRight);
    grid->setColumnStretch(2, 1);
    layout->addLayout(grid, 1);
    return tab;
}

QWidget* RequestDetailsPanel::buildOtherTab()
{
    auto* tab = new QWidget(this);
    auto* form = new QFormLayout(tab);
    // Passing false makes the receipt date editable, unlike the default read-only fields.
    auto* received = field(Field::Received, tab, false);
    received->setToolTip(QStringLiteral("Premere DOPPIO CLICK per impostare la data di OGGI"));
    dateWidth(received);
    auto* calendar =
        new CalendarButton(12, received, CalendarButton::calendar([] { return QDate::currentDate(); }), tab);
    // A double click on this field puts today's date instead of opening the calendar.
    received->removeEventFilter(calendar);
    // The panel's own filter takes the double click instead; eventFilter writes
    // m_settings.startDate into the field.
    received->installEventFilter(this);
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(received);
    dateRow->addWidget(calendar);
    dateRow->addStretch();
    form->addRow(QStringLiteral("Data Ricezione"), dateRow);

    // The address list is rebuilt by fillAddresses each time the popup opens.
    m_pec = m_fields.bind(Field::CertifiedMail, new AddressCombo([this] { fillAddresses(); }, tab));
    m_pec->setEditable(true);
    // With NoInsert, pressing Enter keeps the typed address as edit text without adding it to the
    // list.
    m_pec->setInsertPolicy(QComboBox::NoInsert);
    form->addRow(QStringLiteral("Indirizzo di Posta Elettronica Certificata"), m_pec);
    form->addRow(QStringLiteral("Responsabile "), field(Field::PersonInCharge, tab, false));
    m_reasons = m_fields.bind(Field::Reasons, new QPlainTextEdit(tab));
    m_reasons->setReadOnly(true);
    // The reasons are shown only; the user cannot edit them.
    lock(m_reasons);
    // Tab moves on to the next field; Ctrl+Tab writes a tab into the notes.
    m_reasons->setTabChangesFocus(true);
    form->addRow(
        new QLabel(QStringLiteral("Motivazioni della richiesta di ulteriori approfondimenti:"), tab));
    form->addRow(m_reasons);
    m_notes = m_fields.bind(Field::Notes, new QPlainTextEdit(tab));
    m_notes->setTabChangesFocus(true);
    // The filter handles Ctrl+Tab, which setTabChangesFocus alone would use to move focus.
    m_notes->installEventFilter(this);
    form->addRow(new QLabel(QStringLiteral("Annotazioni alla risposta"), tab));
    form->addRow(m_notes);
    form->addRow(QString(), confirmButton(5, tab));
    return tab;
}

bool RequestDetailsPanel::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true consumes the double click, so no other handler sees it.
    if (watched == m_fields.widget(Field::Received) && event->type() == QEvent::MouseButtonDblClick) {
        setText(Field::Received, m_settings.startDate);
        return true;
    }
    if (watched == m_notes && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only Ctrl with no other modifier matches. Tab alone still moves focus, and any other key
        // falls through to the base class.
        if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::ControlModifier) {
            m_notes->insertPlainText(QStringLiteral("\t"));
            return true;
        }
    }
    return QTabWidget::eventFilter(watched, event);
}

void RequestDetailsPanel::fillAddresses()
{
    // clear() empties the edit text as well, so the typed address is saved first and written back
    // afterwards.
    const QString typed = m_pec->currentText();
    // m_filling silences the signals fired by clear, addItems and setEditText. Putting m_modified
    // back afterwards means a refill never changes the modified state in either direction.
    const bool modified = m_modified;
    m_filling = true;
    m_pec->clear();
    m_pec->addItems(m_details.certifiedMailAddresses());
    // "Nessuna PEC ancora caricata" only says the list is empty: it cannot be chosen.
    if (auto* items = qobject_cast<QStandardItemModel*>(m_pec->model()))
        for (int i = 0; i < items->rowCount(); ++i)
            if (items->item(i)->text() == RequestDetails::noAddressYet())
                items->item(i)->setFlags(Qt::NoItemFlags);
    m_pec->setEditText(typed);
    m_filling = false;
    m_modified = modified;
}

namespace {

void showText(QLineEdit* edit, const QString& text)
{
    edit->setText(text);
    // Putting the cursor at 0 makes a long value show its beginning rather than its end.
    edit->setCursorPosition(0);
}

} // namespace

QLineEdit* RequestDetailsPanel::line(Field f) const
{
    return m_fields.as<QLineEdit>(f);
}

void RequestDetailsPanel::setText(Field f, const QString& text)
{
    // The text is written only when line() returns an edit for f.
    if (QLineEdit* edit = line(f))
        showText(edit, text);
}

void RequestDetailsPanel::load(const QString& code)
{
    // m_filling is set before any field is written, so none of the writes below marks the request
    // as changed. m_loaded stays false until every list has been filled.
    m_filling = true;
    m_loaded = false;
    m_code = code;
    // The row is kept so that general() can hand it out after the load.
    m_general = m_details.general(code);
    const RequestDetails::General& g = m_general;
    const auto f = [&](const char* column) { return g.field(QString::fromLatin1(column)); };
    // These fields get the raw column values. The two investigation dates are among them but are
    // overwritten just below with shownDate's form.
    for (const auto& [target, column] : generalColumns)
        setText(target, f(column));
    // The request and authorisation dates always go through slashed. The investigation dates go
    // through shownDate, which also accepts mmyyyy and leaves non-digit values as they are.
    setText(Field::RequestDate, RequestDetails::slashed(f("DATA_RICHIESTA")));
    setText(Field::AuthorisationDate, RequestDetails::slashed(f("DATA_AUTORIZZAZIONE")));
    setText(Field::InvestigationStart, shownDate(f("DATA_INIZIO")));
    setText(Field::InvestigationEnd, shownDate(f("DATA_FINE")));
    setText(Field::RequestTypeText, RequestDetails::requestTypeText(f("TIPO_RICHIESTA")));
    setText(Field::AuthorityText, RequestDetails::authorityText(f("CODICE_ORGANO_PROCEDENTE")));
    setText(Field::Received, g.receivedText);
    m_pec->setEditText(f("INDAGINE_PEC"));
    m_reasons->setPlainText(f("MOTIVAZIONI"));
    m_notes->setPlainText(f("ANNOTAZIONI"));

    // The list is queried with the request code as its only parameter. showSubject then fills the
    // fields from the selected row, or clears them when there is none.
    m_subjects->fill(m_db, RequestDetails::subjectsQuery(), {code});
    showSubject();
    m_transactions->fill(m_db, RequestDetails::transactionsQuery(), {code});
    // The "Registrazione" and "Valuta" columns of the transaction list are redisplayed through
    // shownDate, the same way as the date fields.
    for (const char* title : {"Registrazione", "Valuta"})
        m_transactions->grid()->reformatColumn(m_transactions->grid()->columnOf(QString::fromLatin1(title)),
                                               shownDate);
    showTransaction();
    // The flags are reset in this order so that the end of loading leaves the request loaded,
    // writable and unchanged.
    m_loaded = true;
    m_filling = false;
    m_modified = false;
}

QString RequestDetailsPanel::shownText(Field f) const
{
    const QLineEdit* edit = line(f);
    // When no line edit is bound to f, an empty string is returned.
    return edit ? edit->text() : QString();
}

QString RequestDetailsPanel::summary() const
{
    return line(Field::Summary)->text();
}

void RequestDetailsPanel::showSubject()
{
    // key[0] is the selected fiscal code and key[1] the VAT number. Together they pick the subject
    // within this request.
    const QStringList key =
        m_subjects->selectedValues({QStringLiteral("Codice_Fiscale"), QStringLiteral("P_Iva")});
    // An empty list gives an empty row. Because texts.value(i) yields an empty string for any
    // missing index, every subject field is then cleared.
    const QHash<QString, QString> row = m_subjects->grid()->rowCount()
                                            ? m_details.subject(m_code, key[0], key[1])
                                            : QHash<QString, QString>();
    const QStringList texts = RequestDetails::shownTexts(RequestDetails::subjectColumns(), row);
    for (int i = 0; i < m_subjectFields.size(); ++i)
        showText(m_subjectFields[i], texts.value(i));
}

void RequestDetailsPanel::showTransaction()
{
    // The "Mov" value of the selected row picks the transaction within the request.
    const QString kind = m_transactions->selectedValues({QStringLiteral("Mov")}).first();
    const QHash<QString, QString> row =
        m_transactions->grid()->rowCount() ? m_details.transaction(m_code, kind) : QHash<QString, QString>();
    const QStringList texts = RequestDetails::shownTexts(RequestDetails::transactionColumns(), row);
    for (int i = 0; i < m_transactionFields.size(); ++i)
        showText(m_transactionFields[i], texts.value(i));
    // The description is looked up only when the row has a code, so an empty list clears the
    // description field too.
    const QString code = row.value(QStringLiteral("CODICE_INDAGINE"));
    setText(Field::TransactionKindText,
            code.isEmpty() ? QString() : CodeLookup(m_db).description(CodeLookup::Table::Indagini, code));
}

bool RequestDetailsPanel::confirm()
{
    QLineEdit* receivedField = line(Field::Received);
    const RequestDetails::ReceivedDate received = RequestDetails::checkReceived(receivedField->text());
    // An invalid date is reported on the field itself, and nothing is saved.
    if (!received.valid) {
        m_errors.report(receivedField,
                        QStringLiteral("Data RICEZIONE INDAGINE non valida (Doppio click per calendario)"));
        return false;
    }
    // The date passes: its error and red colour go.
    if (!m_errors.isHidden() && m_errors.field() == receivedField)
        m_errors.closeError();
    // The field is rewritten with the normalised form that checkReceived returned.
    receivedField->setText(received.text);
    bool found = false;
    // save returns an error object on failure and sets found to say whether the request was there
    // to update.
    if (auto error = m_details.save(m_code, line(Field::Ente)->text(), m_pec->currentText(),
                                    line(Field::PersonInCharge)->text(), m_notes->toPlainText(),
                                    received.date, &found)) {
        m_errors.report(nullptr, QStringLiteral("Errore nella registrazione dei dati dell'indagine: ") +
                                     error->describe());
        return false;
    }
    // An error with no field can only come from an earlier failed save, so a successful save
    // removes it.
    if (!m_errors.isHidden() && !m_errors.field())
        m_errors.dismiss(); // an earlier failed save
    // When the request was not found, the method returns false without reporting an error, and
    // m_modified keeps its value.
    if (found) {
        m_modified = false;
        Q_EMIT saved();
    }
    return found;
}

} // namespace vespo
