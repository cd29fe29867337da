#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;

namespace vespo {

// "Attendere, prego....": a small modeless window with a label and a progress bar,
// centred on the screen, for long loops that keep the interface responsive.
class FWait : public QDialog
{
    Q_OBJECT
  public:
    explicit FWait(QWidget* parent = nullptr);

    void setText(const QString& text);
    void setMaximum(int maximum);
    // Advances the bar and lets the interface process pending events.
    void setValue(int value);

  private:
    QLabel* m_label;
    QProgressBar* m_bar;
};

} // namespace vespo
