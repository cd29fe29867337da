#pragma once

#include <QTabWidget>
#include <QVector>

#include "Database.h"
#include "FieldBinding.h"
#include "RequestDetails.h"
#include "RunSettings.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vespo {

class ErrorBar;
class GridView;

// The detail tabs `RICtab` of the current request: general data, subjects,
// transactions, and the other information the user fills in.
class RequestDetailsPanel : public QTabWidget
{
    Q_OBJECT
  public:
    // The fields of the general and other tabs; subject and transaction fields
    // follow their table's columns.
    enum class Field
    {
        RequestCode,
        Ente,
        Transaction,
        Summary,
        RequestDate,
        RequestProtocol,
        RequesterCode,
        RequesterName,
        RequesterFiscalCode,
        AuthorisationDate,
        AuthoriserCode,
        AuthoriserName,
        AuthorisationProtocol,
        InvestigationStart,
        InvestigationEnd,
        RequestType,
        RequestTypeText,
        OperatorFiscalCode,
        CentralisedFiscalCode,
        AuthorityCode,
        AuthorityText,
        Deadline,
        Received,
        CertifiedMail,
        PersonInCharge,
        Reasons,
        Notes,
        TransactionKindText,
        Count
    };
    using Fields = FieldBinding<Field, std::size_t(Field::Count)>;

    RequestDetailsPanel(const RunSettings& settings, Database& db, ErrorBar& errors,
                        QWidget* parent = nullptr);

    // Fills every tab for a request (empty code: nothing found).
    void load(const QString& code);
    const QString& code() const { return m_code; }
    bool detailsLoaded() const { return m_loaded; }
    // The summary of the request ("Soggetto/Operazione").
    QString summary() const;
    // The request row as the last load read it, and a field's text as shown.
    const RequestDetails::General& general() const { return m_general; }
    QString shownText(Field f) const;

    // "Conferma": checks the receipt date and saves the user's fields; true when saved.
    bool confirm();
    // A field the user fills in was changed since the request was loaded or saved.
    bool isModified() const { return m_modified; }

  Q_SIGNALS:
    void saved(); // the list is rebuilt after a save

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* buildGeneralTab();
    QWidget* buildSubjectsTab();
    QWidget* buildTransactionsTab();
    QWidget* buildOtherTab();
    QPushButton* confirmButton(int index, QWidget* parent);
    QLineEdit* field(Field f, QWidget* parent, bool readOnly = true);
    QLineEdit* line(Field f) const;
    void showSubject();
    void showTransaction();
    void fillAddresses();
    void setText(Field f, const QString& text);
    void fieldChanged();

    const RunSettings& m_settings;
    Database& m_db;
    ErrorBar& m_errors;
    RequestDetails m_details;
    RequestDetails::General m_general;
    QString m_code;
    bool m_loaded = false;
    bool m_filling = false; // load() is writing the fields
    bool m_modified = false;
    Fields m_fields;
    QVector<QLineEdit*> m_subjectFields;     // ADS1.. : the subject columns in order
    QVector<QLineEdit*> m_transactionFields; // ADO1.. : the transaction columns in order
    GridView* m_subjects = nullptr;
    GridView* m_transactions = nullptr;
    QComboBox* m_pec = nullptr;
    QPlainTextEdit* m_reasons = nullptr;
    QPlainTextEdit* m_notes = nullptr;
};

} // namespace vespo
