#pragma once

#include "AccountLinkEntry.h"
#include "EntityTab.h"
#include "FieldBinding.h"

class QComboBox;
class QLineEdit;

namespace vespo {

class GridView;

// The tab "  Collegamenti " of the response workspace: the links of the current
// account with other persons, in the list LVRcol above the fields tcol(1) to
// tcol(13), the lists cmb(5), cmb(4), com(4), sta(3) and the buttons cmd(13) to cmd(16).
class TabCollegamenti : public EntityTab
{
    Q_OBJECT
  public:
    enum class Field
    {
        Number,           // tcol(0), hidden
        KindCode,         // tcol(1)
        KindList,         // cmb(5)
        Start,            // tcol(2)
        End,              // tcol(3)
        PersonKind,       // cmb(4)
        FiscalCode,       // tcol(4)
        VatNumber,        // tcol(5)
        CompanyName,      // tcol(6)
        FirstName,        // tcol(7)
        Surname,          // tcol(8)
        Street,           // tcol(9)
        Postcode,         // tcol(10)
        MunicipalityList, // com(4)
        Municipality,     // tcol(11), beneath com(4)
        Province,         // tcol(12)
        StateCode,        // tcol(13)
        StateList,        // sta(3)
        Count
    };
    using Fields = FieldBinding<Field, std::size_t(Field::Count)>;

    TabCollegamenti(ResponseContext& context, QWidget* parent = nullptr);

    void loadList() override;
    GridView* list() const { return m_list; }

  protected:
    void prepareAdd() override;
    QString deleteQuestion() const override;
    bool deleteCurrent() override;
    bool save() override;

  private:
    void loadRecord(const QString& number);
    AccountKey account() const;
    AccountLinkForm form() const;
    void setForm(const AccountLinkForm& form);
    QLineEdit* line(Field f) const { return m_fields.as<QLineEdit>(f); }
    QComboBox* combo(Field f) const { return m_fields.as<QComboBox>(f); }

    AccountLinkEntry m_entry;
    Fields m_fields;
    GridView* m_list = nullptr;
    QWidget* m_form = nullptr;
};

} // namespace vespo
