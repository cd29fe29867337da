#pragma once

#include <QDate>
#include <QDialog>
#include <QList>

class QFrame;
class QLabel;
class QListWidget;
class QScrollBar;
class QToolButton;

namespace vespo {

// "Seleziona una data": a modal month calendar, Monday first, with Italian month
// names. A double click on a day, or Space/Enter after a click, picks the date
// ("dd/mm/yyyy"); Escape, or Enter before any click, picks nothing (empty text).
class FCale : public QDialog
{
    Q_OBJECT
  public:
    static constexpr int firstYear = 1500;
    static constexpr int lastYear = 2500;
    static constexpr int cellCount = 37;

    // today: the day the picker opens on (its month, and the day it frames);
    // shown, when valid, the date of the field the picker was opened for, which it opens on instead.
    explicit FCale(const QDate& today, QWidget* parent = nullptr, const QDate& shown = {});

    // Shows the picker modally and returns the picked date, empty when cancelled.
    static QString pick(const QDate& today, QWidget* parent = nullptr, const QDate& shown = {});

    QString pickedDate() const { return m_picked; }
    int displayedYear() const;
    int displayedMonth() const; // 1 to 12

    static QString monthName(int month); // 1 to 12

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildGrid(QWidget* panel);
    void drawGrid();
    void moveFrameTo(int cell);
    void previousMonth();
    void nextMonth();
    void setMonthAndYear(int month, int year);
    void toggleMonthList();
    void onMonthChosen();
    void onYearChanged();
    // The date of a cell with a number, or an invalid date.
    QDate dateOfCell(int cell) const;
    void clickCell(int cell);

    QDate m_today;
    int m_rememberedDay = 1;
    bool m_initialising = false;
    QString m_picked;

    QFrame* m_panel = nullptr;
    QToolButton* m_previous = nullptr;
    QToolButton* m_monthsButton = nullptr;
    QLabel* m_month = nullptr;
    QLabel* m_year = nullptr;
    QScrollBar* m_yearBar = nullptr;
    QToolButton* m_next = nullptr;
    QListWidget* m_months = nullptr;
    QList<QLabel*> m_cells;
    QFrame* m_frame = nullptr;
    QLabel* m_lastClicked = nullptr;
};

} // namespace vespo
