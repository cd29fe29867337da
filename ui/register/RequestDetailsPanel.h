#pragma once

#include <QHash>
#include <QTabWidget>

#include "Database.h"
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
    RequestDetailsPanel(const RunSettings& settings, Database& db, ErrorBar& errors,
                        QWidget* parent = nullptr);

    // Fills every tab for a request (empty code: nothing found).
    void load(const QString& code);
    const QString& code() const { return m_code; }
    bool detailsLoaded() const { return m_loaded; }
    // The summary of the request ("Soggetto/Operazione").
    QString summary() const;

    // "Conferma": checks the receipt date and saves the user's fields; true when saved.
    bool confirm();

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
    QLineEdit* field(const QString& name, QWidget* parent, bool readOnly = true);
    void showSubject();
    void showTransaction();
    void fillAddresses();
    void setText(const QString& name, const QString& text);

    const RunSettings& m_settings;
    Database& m_db;
    ErrorBar& m_errors;
    RequestDetails m_details;
    QString m_code;
    bool m_loaded = false;
    QHash<QString, QLineEdit*> m_fields;
    GridView* m_subjects = nullptr;
    GridView* m_transactions = nullptr;
    QComboBox* m_pec = nullptr;
    QPlainTextEdit* m_reasons = nullptr;
    QPlainTextEdit* m_notes = nullptr;
};

} // namespace vespo
