#pragma once

#include <array>
#include <memory>

#include <QWidget>

#include "ResponseContext.h"

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace vespo {

class CodeListBinding;
class EmptyCodeTableNotice;
class EntityTab;
class EntryFieldRules;
class MunicipalityListLoader;
class TabSoggetti;

// The response workspace "Gestione RISPOSTA": the context strip with the request
// and the current subject and account, the response date and number, and the
// tabs RIStab: the negative or documentation answer, then subjects, accounts,
// transactions, links and off-account transactions. Entering a tab runs its
// entry routine, which first makes sure the selection it needs is there.
class FRIS : public QWidget
{
    Q_OBJECT
  public:
    enum Tab
    {
        Negative = 0,
        Subjects,
        Accounts,
        Transactions,
        Links,
        OffAccount,
        TabCount
    };

    // What the request's detail load gives the workspace.
    struct RequestHeader
    {
        QString code;              // tris(7)
        QString requestDate;       // tris(8)
        QString start;             // tris(9)
        QString end;               // tris(10)
        QString personInCharge;    // tris(12)
        QString responseDate;      // tris(0): DATA_RISPOSTA, or the start-up date when empty
        QString responseNumber;    // tris(1): NUMERO_PROGRESSIVO, "1" when empty or "0"
        QString type;              // TIPO_RICHIESTA
        bool noAccounts = false;   // RADG34: ESISTONO_RAPPORTI is "0"
        bool noOffAccount = false; // RADG35: ESISTONO_OEXTRA is "0"
    };

    FRIS(Database& db, Dialogs& dialogs, ErrorBar& errors, const RunSettings& settings,
         QWidget* parent = nullptr);
    ~FRIS() override;

    // Loads the request's header into the strip; another request clears the selection.
    void setRequest(const RequestHeader& header);
    // Brings the tab to the front and runs its entry routine.
    void openTab(int index);
    // The cmd(n) actions: Aggiungi, Elimina, Conferma, Annulla of the entity tabs and
    // the negative-answer registration (21).
    void command(int index);
    QPushButton* button(int index) const;

    ResponseSelection& selection() { return m_selection; }
    EntityTab* entityTab(int index) const;
    TabSoggetti* subjects() const { return m_subjects; }
    // Returning to the request list forgets the current subject (and account).
    void clearSubject();
    int currentTab() const;

    // The response date tris(0) and number tris(1) as typed.
    AnswerHeader answerHeader() const;
    // Ticks RADG34 and RADG35: the single negative response says neither exists.
    void tickNoAccounts();

    // Refills the code lists from the code tables, marking the empty ones.
    void reloadCodeTables();

  Q_SIGNALS:
    // The buttons of tab 0 that write a response file, connected by the frame.
    void negativeResponseRequested();
    void documentationResponseRequested();

  private:
    QWidget* buildStrip();
    QWidget* buildNegativePage();
    void makeEntityTabs();
    void bindCodeLists();
    void enterTab(int index);
    // Runs the list loader of the tab that supplies a missing selection; false
    // (after the message and the move to that tab) when it is still missing.
    bool requireSubject(const QString& message);
    bool requireAccount(const QString& message);
    void moveTo(int index);
    void showContext(bool subject, bool account);
    void updateSubjectStrip();
    void updateAccountStrip();
    void registerNegative();
    void loadCodeTableFile(const QString& table);
    void markEmptyCodeLists();
    QLineEdit* tris(int index) const { return m_tris[std::size_t(index)]; }

    Database& m_db;
    Dialogs& m_dialogs;
    ErrorBar& m_errors;
    const RunSettings& m_settings;
    ResponseSelection m_selection;
    EntryFields m_fields{entryFieldNames()};
    std::unique_ptr<ResponseContext> m_context;
    QString m_requestType;

    std::array<QLineEdit*, 13> m_tris{};
    QLabel* m_subjectLabel = nullptr;     // soggetto_lab
    QLabel* m_accountLabel = nullptr;     // rap_lab
    QTabWidget* m_tabs = nullptr;         // RIStab
    QGroupBox* m_negative = nullptr;      // Frn
    QGroupBox* m_documentation = nullptr; // FDoc
    QCheckBox* m_noAccounts = nullptr;    // RADG34
    QCheckBox* m_noOffAccount = nullptr;  // RADG35
    QPushButton* m_register = nullptr;    // cmd(21)
    TabSoggetti* m_subjects = nullptr;
    std::array<EntityTab*, 5> m_entityTabs{};
    CodeListBinding* m_codeLists = nullptr;
    EntryFieldRules* m_rules = nullptr;
    MunicipalityListLoader* m_municipalities = nullptr;
    QList<EmptyCodeTableNotice*> m_notices;
    bool m_entering = false;
};

} // namespace vespo
