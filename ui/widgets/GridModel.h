#pragma once

#include <functional>

#include <QAbstractTableModel>
#include <QColor>
#include <QIcon>
#include <QStringList>
#include <QVector>

#include "Database.h"
#include "ReportTable.h"

namespace vespo {

// The rows of one query as a report list, formatted once by ReportTable when the
// list is filled, so that lists of a hundred thousand rows hold only their texts:
// all of them in one buffer, row after row, with where each cell ends.
class GridModel : public QAbstractTableModel
{
    Q_OBJECT
  public:
    using Kind = ReportTable::Kind;

    struct Options
    {
        bool iconColumn = true;       // a first column " " that carries the row icon
        bool dateCompanions = false;  // hidden "<title>XX" yyyymmdd companions of "Data..." columns
        bool itemTextFirst = false;   // the first query column is the item's text (no icon column)
        ReportTable::Shaper shaper{}; // columns worked out from others of the row
        // Further columns whose texts begin with a date dd/mm/yyyy: they sort by it
        // through a hidden companion too, rows without a date last.
        QStringList datedTitles{};
    };

    explicit GridModel(QObject* parent = nullptr);

    // Replaces the content with the rows of the query; the database error, if any.
    std::optional<DbError> fill(const Database& db, const QString& sql, const QVariantList& params,
                                Options options);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    QString title(int column) const { return m_titles.value(column); }
    int columnOf(const QString& title) const { return int(m_titles.indexOf(title)); }
    QString text(int row, int column) const { return cell(row, column).toString(); }
    // The same text read in place (valid until the list changes).
    QStringView cell(int row, int column) const;
    Kind kind(int column) const { return m_kinds.value(column, Kind::Text); }
    bool isHiddenCompanion(int column) const { return m_companionOf.value(column, -1) >= 0; }
    bool hadRows() const { return m_hadRows; }

    // Rewrites the texts of one column for showing (dates stored as ddmmyyyy, say).
    void reformatColumn(int column, const std::function<QString(const QString&)>& format);

    void setIcon(int row, const QString& key);
    QString icon(int row) const { return m_icons.value(row); }
    void setIconSet(const QHash<QString, QIcon>& icons) { m_iconSet = icons; }

    // The background of a row (an invalid colour: none), asked when the row is drawn.
    std::function<QColor(const GridModel&, int row)> rowColour;

    // Sorts by a column as text; the header of markColumn shows "ZA" or "AZ".
    void sortAsText(int sortColumn, Qt::SortOrder order, int markColumn);
    // The column whose header shows a sort mark, and the mark (-1 and empty when none).
    int markedColumn() const { return m_markedColumn; }
    QString mark() const { return m_mark; }
    void clearMark();

  private:
    QStringList m_titles;
    QVector<Kind> m_kinds;
    // Rebuilds the texts row by row in the given order, each cell as cellText gives it.
    void rebuild(const QVector<int>& order,
                 const std::function<QStringView(int row, int column, QString& room)>& cellText);

    QVector<int> m_companionOf; // for a hidden companion, its date column; else -1
    QString m_texts;            // every cell's text, row after row
    QVector<qsizetype> m_ends;  // where each cell's text ends in m_texts, row after row
    int m_width = 0;            // cells per row
    int m_rowCount = 0;
    QVector<QString> m_icons;
    QHash<QString, QIcon> m_iconSet;
    bool m_hadRows = false;
    int m_markedColumn = -1;
    QString m_mark;
};

} // namespace vespo
