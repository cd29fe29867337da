#pragma once

#include <functional>

#include <QTreeView>

#include "GridModel.h"

namespace vespo {

// A report-style list filled from one query: column sizing from the first ten
// rows, the first click on a title sorts descending ("ZA"), the next ascending
// ("AZ"); "CSR..." columns and the date companions stay hidden.
class GridView : public QTreeView
{
    Q_OBJECT
  public:
    explicit GridView(QWidget* parent = nullptr);

    GridModel* grid() const { return m_model; }
    // The first column shows the row icons (the request list); elsewhere it is hidden.
    void setShowsIcons(bool shows) { m_showsIcons = shows; }

    std::optional<DbError> fill(const Database& db, const QString& sql, const QVariantList& params = {},
                                GridModel::Options options = {}, bool fixedWidths = false);

    // The selected (current) row's texts under the given titles; empty texts when none.
    QStringList selectedValues(const QStringList& titles) const;
    // Every selected row, top to bottom.
    QList<int> selectedRows() const;
    int currentRowIndex() const;
    // Selects the first row with a cell equal to text, scrolls to it and takes the focus.
    bool findAndSelect(const QString& text);
    void selectRow(int row);

    // Header click k (from 0): sorts as the list's users expect.
    void sortByColumn(int column);
    // Sorts again as a header click left it: mark "ZA" descending, "AZ" ascending.
    void sortAgain(int column, const QString& mark);
    // The first row whose cell under the title holds the text; -1 when none.
    int rowWith(const QString& title, const QString& text) const;

    // Called for every filled row; used by the request list for its "AL" icon.
    std::function<QString(const GridModel&, int row)> rowIcon;

  Q_SIGNALS:
    void rowActivated(int row); // click, or a key that moved the current row released
    void contextMenuAt(const QPoint& globalPos);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void sizeColumns();

    GridModel* m_model;
    bool m_showsIcons = false;
    int m_rowAtKeyPress = -1;
    bool m_keyPressed = false; // the press of the key being released came to the list
};

} // namespace vespo
