#pragma once

#include <array>

#include <QPointer>

#include "AccountEntry.h"
#include "CodeLookup.h"
#include "EntityTab.h"

class QComboBox;
class QLineEdit;
class QToolButton;

namespace vespo {

class FDivisa;
class GridView;
class HelpViewer;

// The tab "  Rapporti " of the response workspace: the current subject's accounts
// in LVRrap above the fields trap(1) to trap(19), the type list cmb(2), the three
// currency pickers FDivisa1 to FDivisa3 and the help button HelpRap. The selected
// account becomes the current account of the workspace.
class TabRapporti : public EntityTab
{
    Q_OBJECT
  public:
    TabRapporti(ResponseContext& context, QWidget* parent = nullptr);

    void loadList() override;

    // The loaded account's type, for the context strip (tris(5), tris(6)).
    QString typeCode() const;
    QString typeDescription() const;

  protected:
    void prepareAdd() override;
    QString deleteQuestion() const override;
    bool deleteCurrent() override;
    bool save() override;

  private:
    void buildFields(QWidget* panel);
    void rowChosen(int row);
    void loadRecord();
    void showForm(const AccountForm& form);
    AccountForm form() const;
    void clearFields();
    void showHelp();
    SubjectKey subject() const;

    AccountEntry m_entry;
    CodeLookup m_lookup;
    GridView* m_list = nullptr;
    QWidget* m_fields = nullptr;
    std::array<QLineEdit*, 20> m_trap{}; // trap(1) to trap(19); 3, 10 and 14 are the currency pickers
    QComboBox* m_types = nullptr;
    std::array<FDivisa*, 3> m_currencies{};
    QToolButton* m_helpButton = nullptr;
    QPointer<HelpViewer> m_help;
};

} // namespace vespo
