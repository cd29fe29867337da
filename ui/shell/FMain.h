#pragma once

#include <QDate>
#include <QWidget>

#include "Database.h"
#include "Dialogs.h"
#include "MergePreparation.h"
#include "RunSettings.h"
#include "SessionState.h"

class QLabel;
class QLineEdit;
class QShortcut;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QGroupBox;

namespace vespo {

class ErrorBar;
class FRIS;
class GridView;
class RequestDetailsPanel;

// The request workspace: the request tree `Albero` and the list buttons at the
// left; the welcome panel FINI, the request panel FRIC (request list `LVric`
// above the detail tabs `RICtab`) and the response panel FRIS at the right.
class FMain : public QWidget
{
    Q_OBJECT
  public:
    FMain(RunSettings& settings, Database& db, Dialogs& dialogs, QWidget* parent = nullptr);

    bool welcomeShowing() const;
    QString currentRequest() const { return m_current; }
    // Request codes of the selected rows, top to bottom.
    QStringList selectedRequests() const;
    // The requests a negative run takes, top to bottom: with the marks active those
    // marked "RN", selected or not; otherwise the selected rows.
    QStringList negativeRunRequests() const;
    // The rows marked "RN", top to bottom, as a merge groups them.
    QList<MergePreparation::Request> markedRequests() const;
    GridView* requestList() const { return m_list; }
    RequestDetailsPanel* details() const { return m_details; }
    // The response workspace.
    FRIS* response() const { return m_response; }
    // The list shown, its row limit and operator filter, as the user chose them in this run.
    SessionState& session() { return m_session; }

  public Q_SLOTS:
    void enter();                             // "Entra"
    void showList(vespo::RequestState state); // CSR_r, CGE_R, Cdia_r
    void rebuildList();                       // Crea_Richieste
    // The request lists page, as the tree node "ELENCO INDAGINI" opens it.
    void showRequests();
    // List and detail tabs side by side (a wide screen) or one above the other.
    void setSideBySide(bool sideBySide);
    // The requests of every state that the text finds, in the list; blank: the current list again.
    void search(const QString& text);
    // Escape: back from the search results to the current list.
    void leaveSearch();
    bool searching() const { return !m_searchText.isEmpty(); }
    void toggleRowLimit(); // "El. Completo"
    void deleteSelected(); // ELIMINA_RICHIESTA
    void selectOperator(); // SELCF: the operators table
    // SEL and desel: the selected rows marked "RN", or "MN" when the mark is removed.
    void markSelected(bool negative);
    // Seleziona_TUTTE: asks, marks every row "RN" and turns the marks on; false on No.
    bool markAll();

  Q_SIGNALS:
    // Right mouse button on the request list: the frame shows its popup menu.
    void requestMenuRequested(const QPoint& globalPos);
    // "Carica Ricevute Diagnostico" (Cmd_DIA): the frame opens the receipt loading.
    void receiptLoadingRequested();
    // "Controllo Anagrafiche TARSEL" (Cmd_ckTarsel): the frame runs the registry cross-check.
    void registryCheckRequested();
    // A short confirmation for the status bar (a save).
    void statusMessage(const QString& text);

  private:
    QWidget* buildWelcomePanel();
    QWidget* buildLeftSide();
    QWidget* buildRequestPanel();
    void onTreeClicked(QTreeWidgetItem* item);
    void showRequestPanel(int detailTab);
    // Shows the response workspace on the current request at one of its tabs.
    void showResponse(int tab);
    void loadResponseHeader();
    void makeCurrent(int row);
    QString codeAt(int row) const;
    void showRequest(const QString& code);
    // Before the current request is left: asks to save unconfirmed edits; false when the user cancels.
    bool leaveCurrent();
    void updateStateButtons();
    // The run's day, from which due dates are counted.
    QDate today() const;

    RunSettings& m_settings;
    Database& m_db;
    Dialogs& m_dialogs;
    SessionState m_session;
    QString m_current;
    QString m_lastNodeCaption;

    QWidget* m_welcome = nullptr;
    QWidget* m_requests = nullptr;
    FRIS* m_response = nullptr;
    QTreeWidget* m_tree = nullptr;
    QPushButton* m_stateButtons[3] = {};
    QSplitter* m_listSplit = nullptr;
    QGroupBox* m_operatorFrame = nullptr;
    QLabel* m_operatorCode = nullptr;
    QLabel* m_operatorName = nullptr;
    QPushButton* m_title = nullptr;
    QLineEdit* m_search = nullptr;
    QShortcut* m_leaveSearch = nullptr;
    QString m_searchText; // the search whose results the list shows; empty: the current list
    GridView* m_list = nullptr;
    RequestDetailsPanel* m_details = nullptr;
    ErrorBar* m_errors = nullptr;
};

} // namespace vespo
