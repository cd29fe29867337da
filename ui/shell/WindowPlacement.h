#pragma once

#include <QRect>
#include <QString>

class QWidget;

namespace vespo {

// Where the frame window stands, how large it is and how its splitters divide it,
// kept between runs in "finestre.ini" in the program folder (shared by every user
// of the installation, as the rest of its settings are).
class WindowPlacement
{
  public:
    explicit WindowPlacement(const QString& home);

    QString path() const { return m_path; }

    // Restores the window and its named splitters; at the first start, or when the
    // remembered place is off every screen, fits the window into the screen.
    void restore(QWidget* window) const;
    void save(const QWidget* window) const;

    // The first-start geometry inside a screen's available area: as large as the
    // work needs, never larger than the area, centred in it.
    static QRect firstStart(const QRect& available);

  private:
    QString m_path;
};

} // namespace vespo
