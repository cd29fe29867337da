#pragma once

#include <QFrame>

class QComboBox;
class QLabel;
class QPushButton;

namespace vespo {

// Where a code list of the response workspace stands empty (a fresh installation
// ships no transaction types or branches): says which table is empty and offers
// to load it from a "COD;DES" file. It takes the list's place in its layout and
// keeps the list above itself.
class EmptyCodeTableNotice : public QFrame
{
    Q_OBJECT
  public:
    // Puts the notice under the list, in the list's place in its parent's layout.
    EmptyCodeTableNotice(QComboBox* list, const QString& table, const QString& text);

    const QString& table() const { return m_table; }
    QPushButton* loadButton() const { return m_load; }

  Q_SIGNALS:
    void loadRequested(const QString& table);

  private:
    QString m_table;
    QLabel* m_text;
    QPushButton* m_load;
};

} // namespace vespo
