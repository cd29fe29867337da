#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace vespo {

// The check window shown before responses are written: the summary `Lcontrollo`,
// the problems in `LVcontrollo` (one row each: type, request, where, element,
// problem; errors in red and marked "Errore", warnings marked "Avviso"; the request's
// column hidden when all rows are of one request), and the
// buttons `Correggi` (fix first, the default: the window is rejected) and
// `ScriviComunque` (write anyway: accepted).
class FControllo : public QDialog
{
    Q_OBJECT
  public:
    FControllo(const QString& title, const QString& text, const QStringList& headers,
               const QList<QStringList>& rows, const QString& goOn, const QString& stop,
               QWidget* parent = nullptr);

    QTreeWidget* list() const { return m_list; }

  private:
    QLabel* m_text = nullptr;
    QTreeWidget* m_list = nullptr;
};

} // namespace vespo
