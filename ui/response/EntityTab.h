#pragma once

#include <QWidget>

#include "GridModel.h"
#include "ResponseContext.h"

class QPushButton;

namespace vespo {

class GridView;

// One entity tab of the response workspace (subjects, accounts, transactions,
// links, off-account transactions): a list above the tab's fields and the four
// buttons Aggiungi, Elimina, Conferma, Annulla (`cmd(n)`). The base keeps the
// shared mechanics — the two modes, the delete question, the keys — and the tab
// gives its list loader, record loader, add preparation, delete and save.
//
// Keys: Enter in a field moves to the next field; Insert is Aggiungi, Ctrl+Enter
// Conferma and Escape Annulla while those buttons show.
class EntityTab : public QWidget
{
    Q_OBJECT
  public:
    struct Buttons
    {
        int add;     // cmd index of Aggiungi
        int remove;  // Elimina
        int confirm; // Conferma
        int cancel;  // Annulla
    };

    EntityTab(ResponseContext& context, Buttons buttons, QWidget* parent = nullptr);

    // The tab's list loader: fills the list and selects a row (the pending reselect
    // number on the numbered tabs, else the first), making its key current and
    // loading its record. The workspace runs it on entering the tab.
    virtual void loadList() = 0;

    // The cmd actions, dispatched by the workspace.
    void add();     // Aggiungi
    void remove();  // Elimina: the question, the delete, the list reload
    void confirm(); // Conferma
    void cancel();  // Annulla: the list loader again; unconfirmed edits are lost

    QPushButton* button(int cmdIndex) const;
    bool adding() const { return m_adding; }

  Q_SIGNALS:
    // The current subject or account changed (a list load, a click, a save): the
    // workspace updates its context strip.
    void selectionChanged();

  protected:
    // Empties the fields, sets the tab's defaults and focuses its first field; the
    // numbered tabs show the next number.
    virtual void prepareAdd() = 0;
    // The question asked before a delete ("Sei sicuro di voler cancellare questo soggetto?").
    virtual QString deleteQuestion() const = 0;
    // Deletes the current row (after the Yes); false when the delete failed and
    // the tab said so.
    virtual bool deleteCurrent() = 0;
    // Checks and saves the fields: false when a check failed (reported on the
    // error bar) or the database refused the save (reported), nothing written.
    // On success the tab reloads its list itself.
    virtual bool save() = 0;

    // Modes: viewing a loaded row (Aggiungi, Elimina; Conferma and Annulla only when
    // a row exists) or adding (Conferma and Annulla only).
    void setViewing(bool rowExists);
    void setAdding();

    // Lays the four buttons out in a row, for the tab's layout.
    QWidget* buttonRow();
    // The list loader of a numbered tab (transactions, links, off-account
    // transactions): fills the list and gives the number of the row to load — the
    // pending reselect number, used once, whose row is selected, scrolled into
    // view and given the focus (Insert then adds the next row), else the number of the current row (the
    // first), 0 for an empty list. A read error is shown after errorText.
    int fillNumberedList(GridView* list, const QString& sql, const QVariantList& params, int& reselect,
                         const QString& errorText, GridModel::Options options = {});
    // Reports a failed check on the error bar: the field named by its control name
    // (looked up among the tab's children) turns red and takes the focus.
    void reportError(const QString& fieldName, const QString& message);

    ResponseContext& m_context;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void installKeys();

    Buttons m_ids;
    QPushButton* m_add = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_confirm = nullptr;
    QPushButton* m_cancel = nullptr;
    QWidget* m_buttonRow = nullptr;
    bool m_adding = false;
    bool m_keysInstalled = false;
};

} // namespace vespo
