#pragma once

#include <QWidget>

#include "CurrencyList.h"

class QLineEdit;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace vespo {

// The currency picker: the code box `Tdivcod`, the drop-down button `frecciagiu`
// and the list `LVRdiv2` of T_DIVISE (description, code) shown below the box
// while open. Its value always equals the code shown, typed
// (upper-cased on leaving the box), picked from the list or set by the form.
// The screens name the instances FDivisa1 to FDivisa5.
class FDivisa : public QWidget
{
    Q_OBJECT
  public:
    // Sizes of 336 twips (closed), 2156 x 4004 twips (open), 2200 and 600 twips (columns).
    static constexpr int closedHeight = 22;
    static constexpr int closedWidth = 67;
    static constexpr int openHeight = 144;
    static constexpr int openWidth = 267;
    static constexpr int descriptionWidth = 147;
    static constexpr int codeWidth = 40;

    explicit FDivisa(CurrencyList currencies, QWidget* parent = nullptr);

    QString value() const { return m_value; }
    // Shows the code and makes it the value.
    void setCode(const QString& code);
    bool isListOpen() const { return m_open; }

  public slots:
    // The drop-down button: opens the list, or closes it when open.
    void toggleList();

  signals:
    void valueChanged(const QString& code);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void openList();
    void closeList();
    void choose(QTreeWidgetItem* item);
    void sortBy(int column);
    void setValue(const QString& code);

    CurrencyList m_currencies;
    QLineEdit* m_code;
    QToolButton* m_button;
    QTreeWidget* m_list;
    QString m_value;
    bool m_open = false;
    int m_sortedColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

} // namespace vespo
