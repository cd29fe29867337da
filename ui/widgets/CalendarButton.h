#pragma once

#include <functional>

#include <QDate>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>

namespace vespo {

// A calendar button `CCale(n)` bound to one date field: a click, or a double
// click on the field, opens the date picker; a picked date is written into the
// field, which takes the focus. A cancelled picker leaves the field as it was.
class CalendarButton : public QToolButton
{
    Q_OBJECT
  public:
    // Shows a date picker and returns the picked "dd/mm/yyyy", empty when cancelled.
    // The parent is the button that opens it.
    using DatePicker = std::function<QString(QWidget* parent)>;

    static constexpr int count = 14;

    CalendarButton(int index, QLineEdit* field, DatePicker picker, QWidget* parent = nullptr);

    // The object name of the date field of button n ("tsog(9)" for CCale(0)); empty out of range.
    static QString fieldName(int index);
    // The picker FCale opening on the day the clock gives.
    static DatePicker calendar(std::function<QDate()> today);

    int index() const { return m_index; }
    QLineEdit* field() const { return m_field; }
    // The date the field holds ("dd/mm/yyyy" or "ddmmyyyy"); invalid when it holds none.
    QDate fieldDate() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void open();

    int m_index;
    QPointer<QLineEdit> m_field;
    DatePicker m_picker;
};

} // namespace vespo
