#pragma once

#include <QComboBox>

namespace vespo {

// A municipality list `com(n)` with type-ahead: each typed character completes
// the text with the first municipality that begins with it, the completed tail
// selected; Backspace drops the tail. The list is loaded on the first drop-down
// (dropDownRequested), and after each key `typed` tells the form to look the
// text up.
class MunicipalityCombo : public QComboBox
{
    Q_OBJECT
  public:
    explicit MunicipalityCombo(int index, QWidget* parent = nullptr);

    int index() const { return m_index; }
    void showPopup() override;

  signals:
    // Before the list is shown: the list must be there by the time this returns.
    void dropDownRequested();
    // After each key pressed in the text.
    void typed();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The character code of a key: 32 and above printable, 8 Backspace, 13 Enter,
    // other control characters below 32; -1 for keys without a character.
    static int keyCode(const QKeyEvent* event);
    // True when the key was swallowed.
    bool typeAhead(QKeyEvent* event);

    int m_index;
};

} // namespace vespo
