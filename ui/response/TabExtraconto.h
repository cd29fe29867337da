#pragma once

#include "EntityTab.h"
#include "FieldBinding.h"
#include "OffAccountEntry.h"

class QComboBox;
class QLineEdit;

namespace vespo {

class FDivisa;
class GridView;

// The tab "  Op. Extraconto" of the response workspace: the off-account
// transactions of the request's subjects, in the list LVRopx above the fields
// topx(0) to topx(10), the list cmb(6), the currency picker FDivisa5 and the
// buttons cmd(17) to cmd(20). A new transaction belongs to the current subject; a
// loaded one stays with the subject it was saved for.
class TabExtraconto : public EntityTab
{
    Q_OBJECT
  public:
    enum class Field
    {
        Number,             // topx(0)
        RegistrationDate,   // topx(1)
        ValueDate,          // topx(2)
        Amount,             // topx(4)
        Sign,               // topx(5)
        KindList,           // cmb(6)
        KindCode,           // topx(6)
        Description,        // topx(7)
        ExecutorFiscalCode, // topx(8)
        ExecutorFirstName,  // topx(9)
        ExecutorSurname,    // topx(10)
        Count
    };
    using Fields = FieldBinding<Field, std::size_t(Field::Count)>;

    TabExtraconto(ResponseContext& context, QWidget* parent = nullptr);

    void loadList() override;
    GridView* list() const { return m_list; }
    FDivisa* currency() const { return m_currency; }

  protected:
    void prepareAdd() override;
    QString deleteQuestion() const override;
    bool deleteCurrent() override;
    bool save() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void loadRecord(const QString& number);
    SubjectKey currentSubject() const;
    OffAccountForm form() const;
    void setForm(const OffAccountForm& form);
    void placeCurrency();
    QString sharedText(EntryField f) const;
    QLineEdit* line(Field f) const { return m_fields.as<QLineEdit>(f); }
    QComboBox* combo(Field f) const { return m_fields.as<QComboBox>(f); }

    OffAccountEntry m_entry;
    Fields m_fields;
    GridView* m_list = nullptr;
    QWidget* m_form = nullptr;
    QWidget* m_currencySlot = nullptr; // keeps the closed picker's place in the layout
    FDivisa* m_currency = nullptr;
    SubjectKey m_owner; // the subject of the loaded transaction
};

} // namespace vespo
