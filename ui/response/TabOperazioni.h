#pragma once

#include <array>

#include "AccountTransactionEntry.h"
#include "CodeLookup.h"
#include "EntityTab.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace vespo {

class FDivisa;
class GridView;

// The tab "  Operazioni " of the response workspace: the current account's
// transactions in LVRope above the fields tope(0) to tope(10) (tope(3) is not
// used), the type list cmb(3), the currency picker FDivisa4 and the button
// "Import da Excel". A new transaction takes the account's next number when it is
// stored; the saved one is selected again in the reloaded list.
class TabOperazioni : public EntityTab
{
    Q_OBJECT
  public:
    TabOperazioni(ResponseContext& context, QWidget* parent = nullptr);

    void loadList() override;

  protected:
    void prepareAdd() override;
    QString deleteQuestion() const override;
    bool deleteCurrent() override;
    bool save() override;

  private:
    // "Import da Excel": FImport on the current account; the list is reloaded after an import.
    void importFromSheet();
    void buildFields(QWidget* panel);
    void rowChosen(int row);
    void loadRecord(int number);
    void showForm(const AccountTransactionForm& form);
    AccountTransactionForm form() const;
    void clearFields();
    AccountKey account() const;

    AccountTransactionEntry m_entry;
    CodeLookup m_lookup;
    GridView* m_list = nullptr;
    QWidget* m_fields = nullptr;
    std::array<QLineEdit*, 11> m_tope{}; // tope(0) to tope(10), without tope(3)
    QComboBox* m_kinds = nullptr;
    FDivisa* m_currency = nullptr;
    QPushButton* m_import = nullptr;
};

} // namespace vespo
