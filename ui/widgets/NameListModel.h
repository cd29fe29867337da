#pragma once

#include <QAbstractListModel>
#include <QStringList>

namespace vespo {

// A read-only list of names that grows by whole batches: each batch is one row
// insertion for the views, not one per name.
class NameListModel : public QAbstractListModel
{
    Q_OBJECT
  public:
    explicit NameListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    void append(const QStringList& names);
    const QStringList& names() const { return m_names; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  private:
    QStringList m_names;
};

} // namespace vespo
