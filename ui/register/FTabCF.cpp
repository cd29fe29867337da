/*
 * Maintains the table of operators (tax code and company name) and sets the operator filter in the
 * shared SessionState. Opening clears the filter and fills the grid from OperatorTable's list
 * query. Choosing a row copies its code and name into the two edit fields, which Registra saves
 * and Elimina deletes after confirmation. "SELEZIONA INDAGINI" writes the edit fields into the
 * session and accepts. The session is a reference held by the caller, so the filter it leaves
 * outlives the dialog.
 */
#include "FTabCF.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "GridView.h"

namespace vespo {

namespace {

// autoDefault is off, so no button becomes the dialog's default and pressing Enter in an edit
// field does not click one.
QPushButton* button(const char* name, const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

QLabel* text(const char* name, const QString& caption, QWidget* parent)
{
    auto* l = new QLabel(caption, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

} // namespace

FTabCF::FTabCF(Database& db, Dialogs& dialogs, SessionState& session, QWidget* parent)
    : QDialog(parent), m_db(db), m_dialogs(dialogs), m_session(session), m_operators(db)
{
    setObjectName(QStringLiteral("FTabCF"));
    setWindowTitle(QStringLiteral("Selezione Indagini per Codice Fiscale Operatore"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        text("Label3", QStringLiteral("Inserire in questa tabella il CODICE FISCALE (o Partita IVA)"), this));
    layout->addWidget(text("Label5",
                           QStringLiteral("degli Operatori Finanziari che RICEVONO la richiesta di Indagine "
                                          "(prima parte del Codice Univoco)"),
                           this));
    auto* selectedRow = new QHBoxLayout;
    auto* selectedLabel = text("Label6", QStringLiteral("OPERATORE SELEZIONATO:"), this);
    // This label shows the filter that was in force before opening. It is built before the filter
    // is cleared, and it is visible only when a code was set.
    auto* selected =
        text("SCF", m_session.operatorCode + QStringLiteral(" - ") + m_session.operatorName, this);
    QFont bold = selected->font();
    bold.setBold(true);
    selected->setFont(bold);
    selectedRow->addWidget(selectedLabel);
    selectedRow->addWidget(selected, 1);
    layout->addLayout(selectedRow);
    selectedLabel->setVisible(!m_session.operatorCode.isEmpty());
    selected->setVisible(!m_session.operatorCode.isEmpty());

    layout->addWidget(text(
        "Label1", QStringLiteral("Selezionare il codice fiscale dalla lista e premere SELEZIONA"), this));
    m_grid = new GridView(this);
    m_grid->setObjectName(QStringLiteral("LVRCF"));
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Both row activation and a double-click copy the row into the edit fields.
    connect(m_grid, &GridView::rowActivated, this, &FTabCF::copySelectedRow);
    connect(m_grid, &QAbstractItemView::doubleClicked, this, &FTabCF::copySelectedRow);
    layout->addWidget(m_grid, 1);

    auto* form = new QFormLayout;
    m_code = new QLineEdit(this);
    m_code->setObjectName(QStringLiteral("CFCod"));
    // The code accepts at most 16 characters and the name at most 50.
    m_code->setMaxLength(16);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("CFDes"));
    m_name->setMaxLength(50);
    // The dialog filters both fields' focus events to change their background colour.
    for (QLineEdit* edit : {m_code, m_name})
        edit->installEventFilter(this);
    form->addRow(QStringLiteral("Codice Fiscale Operatore "), m_code);
    form->addRow(QStringLiteral("Ragione sociale "), m_name);
    layout->addLayout(form);

    auto* buttons = new QHBoxLayout;
    auto* addButton = button("Command1", QStringLiteral("Aggiungi"), this);
    auto* deleteButton = button("Command2", QStringLiteral("Elimina"), this);
    auto* saveButton = button("Command4", QStringLiteral("Registra"), this);
    auto* selectButton = button("Command5", QStringLiteral("SELEZIONA INDAGINI"), this);
    auto* closeButton = button("Command3", QStringLiteral("Chiudi"), this);
    for (QPushButton* b : {addButton, deleteButton, saveButton, selectButton, closeButton})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(addButton, &QPushButton::clicked, this, &FTabCF::add);
    connect(deleteButton, &QPushButton::clicked, this, &FTabCF::remove);
    connect(saveButton, &QPushButton::clicked, this, &FTabCF::save);
    connect(selectButton, &QPushButton::clicked, this, &FTabCF::selectRequests);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    resize(620, 460);

    // Opening clears the filter in force: closing with "Chiudi" shows every operator again.
    m_session.operatorCode.clear();
    m_session.operatorName.clear();
    fillList();
}

// Only focus-in and focus-out change the colour. Every event is still passed to the base class, so
// none is consumed here.
bool FTabCF::eventFilter(QObject* watched, QEvent* event)
{
    // The edit fields are light yellow while they have the focus.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        auto* edit = qobject_cast<QLineEdit*>(watched);
        if (edit)
            edit->setStyleSheet(event->type() == QEvent::FocusIn ? QStringLiteral("background: #FFFFC0;")
                                                                 : QStringLiteral("background: #FFFFFF;"));
    }
    return QDialog::eventFilter(watched, event);
}

// After a refill, the fields follow whatever row the grid now has selected.
void FTabCF::fillList()
{
    m_grid->fill(m_db, m_operators.listQuery(), m_operators.listParams());
    copySelectedRow();
}

// values holds the requested columns in order: index 0 is the code and index 1 is the name.
void FTabCF::copySelectedRow()
{
    const QStringList values =
        m_grid->selectedValues({QStringLiteral("Codice Fiscale"), QStringLiteral("Ragione Sociale")});
    m_code->setText(values[0]);
    m_name->setText(values[1]);
}

// Clearing the fields starts a new entry. Nothing is stored until Registra is pressed.
void FTabCF::add()
{
    m_code->clear();
    m_name->clear();
    m_code->setFocus();
}

// The check runs first. A missing code is reported before a missing name, and nothing is saved
// until both are present.
void FTabCF::save()
{
    if (const auto invalid = OperatorTable::check(m_code->text(), m_name->text())) {
        m_dialogs.message(
            *invalid == OperatorTable::Invalid::MissingCode
                ? QStringLiteral("Indicare il Codice Fiscale dell'operatore che riceve le indagini")
                : QStringLiteral("Indicare la Ragione Sociale dell'operatore"),
            QStringLiteral("Errore"));
        return;
    }
    QString code = m_code->text();
    QString name = m_name->text();
    if (auto error = m_operators.save(code, name))
        m_dialogs.message(QStringLiteral("Errore nella registrazione dell'operatore: ") + error->describe(),
                          QStringLiteral("Errore"), Icon::Critical);
    // The fields are rewritten from the values passed to save. The grid is then refilled and the
    // saved code selected, even when the save reported an error.
    m_code->setText(code);
    m_name->setText(name);
    m_grid->fill(m_db, m_operators.listQuery(), m_operators.listParams());
    m_grid->findAndSelect(code);
}

// Deletion removes the operator whose code is in the edit field, and only after a Yes. The list is
// refilled whether or not the removal succeeded.
void FTabCF::remove()
{
    if (m_dialogs.question(QStringLiteral(" Confermi la cancellazione di: ") + m_code->text() +
                               QStringLiteral(" - ") + m_name->text() + QStringLiteral("?"),
                           QStringLiteral("Conferma Eliminazione Codice Fiscale"), Buttons::YesNo,
                           Icon::None) != Answer::Yes)
        return;
    if (auto error = m_operators.remove(m_code->text()))
        m_dialogs.message(QStringLiteral("Errore nella cancellazione dell'operatore: ") + error->describe(),
                          QStringLiteral("Errore"), Icon::Critical);
    fillList();
}

// The edit fields become the session's operator filter as they stand, without the check that
// Registra makes.
void FTabCF::selectRequests()
{
    m_session.operatorCode = m_code->text();
    m_session.operatorName = m_name->text();
    accept();
}

} // namespace vespo
