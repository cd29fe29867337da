#pragma once

#include <array>

#include "EntityTab.h"
#include "SubjectEntry.h"

class QComboBox;
class QLineEdit;
class QTabWidget;

namespace vespo {

class GridView;
class MunicipalityCombo;

// The tab "  Soggetti": the subjects of the answer in LVRsog and, below, the
// selected subject's fields on the sub-tabs RISsogTab (Anagrafica, Dati di
// Nascita, Residenza, Sede Legale).
class TabSoggetti : public EntityTab
{
    Q_OBJECT
  public:
    TabSoggetti(ResponseContext& context, QWidget* parent = nullptr);

    void loadList() override;

    // What the context strip shows of the loaded subject: for a natural person the
    // fiscal code and "first name surname", for any other the VAT number and the
    // company name; nothing when no subject is loaded.
    struct Strip
    {
        bool shown = false;
        QString code;
        QString name;
    };
    Strip strip() const { return m_strip; }

    GridView* list() const { return m_list; }

  protected:
    void prepareAdd() override;
    QString deleteQuestion() const override;
    bool deleteCurrent() override;
    bool save() override;
    // Enter or Tab on a sub-tab's last field goes on to the next sub-tab.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* buildAnagrafica();
    QWidget* buildBirth();
    QWidget* buildAddress(int street, int postcode, int municipality, int province, int state, int mirror,
                          MunicipalityCombo* combo, QComboBox* stateList);
    QLineEdit* edit(int index) const { return m_edits[std::size_t(index)]; }
    QLineEdit* makeEdit(int index, int maxLength, QWidget* parent);
    QComboBox* makeStateList(QWidget* parent);
    void selectRow(int row);
    void loadRecord();
    void showFields(bool shown);
    void clearFields();
    SubjectForm readForm() const;
    void fillForm(const SubjectForm& form);
    static void setComboText(QComboBox* combo, const QString& text);

    SubjectEntry m_entry;
    GridView* m_list = nullptr;
    QTabWidget* m_pages = nullptr;
    QComboBox* m_kind = nullptr;                 // cmb(1)
    QComboBox* m_branches = nullptr;             // cmb(7)
    std::array<QLineEdit*, 23> m_edits{};        // tsog(2) .. tsog(22)
    std::array<MunicipalityCombo*, 3> m_towns{}; // com(1) .. com(3)
    QComboBox* m_birthState = nullptr;           // sta(4)
    QComboBox* m_residenceState = nullptr;       // sta(2)
    QComboBox* m_seatState = nullptr;            // sta(1)
    Strip m_strip;
};

} // namespace vespo
