#pragma once

#include <QObject>

#include "EntryFields.h"

class QLineEdit;

namespace vespo {

// What happens when the user leaves certain fields of the response workspace:
// amounts tope(4), topx(4), trap(11), trap(15), trap(17) take the amount format
// (the transaction amounts also default their sign tope(5), topx(5) to "+"); the
// registration dates tope(1), topx(1) take the executor from the current subject
// (tsog(2), tsog(5), tsog(6), type cmb(1)) when it is a natural person and no
// executor was typed. Fields the form did not bind are left out.
class EntryFieldRules : public QObject
{
    Q_OBJECT
  public:
    explicit EntryFieldRules(const EntryFields& fields, QObject* parent = nullptr);

    void leaveAmount(QLineEdit* amount);
    void leaveRegistrationDate(QLineEdit* date);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QLineEdit* field(EntryField f) const;
    QString text(EntryField f) const;

    const EntryFields& m_fields;
};

} // namespace vespo
