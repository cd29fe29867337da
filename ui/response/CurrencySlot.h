#pragma once

#include <QPointer>
#include <QWidget>

namespace vespo {

class FDivisa;

// The place of a currency picker in a tab's layout. The picker itself belongs to
// the tab and stands over this place, so that its list opens over the fields
// below instead of pushing them aside; it shows and hides with the place.
class CurrencySlot : public QWidget
{
    Q_OBJECT
  public:
    // overlay: an ancestor of parent, the picker's own parent.
    CurrencySlot(FDivisa* picker, QWidget* overlay, QWidget* parent);

    FDivisa* picker() const { return m_picker; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

  private:
    void follow();

    QPointer<FDivisa> m_picker;
    QWidget* m_overlay;
};

} // namespace vespo
