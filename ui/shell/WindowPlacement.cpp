/*
 * Saves and restores the main window's geometry and the states of its named splitters, using an
 * INI file in the given folder. restore falls back to a computed first-start rectangle when
 * nothing is saved, or when the saved place lies on no screen. Splitters are keyed by object name
 * under "divisori/", so unnamed splitters are never saved or restored.
 */
#include "WindowPlacement.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QWidget>

namespace vespo {

namespace {

const QString windowKey = QStringLiteral("finestra/geometria");

// A splitter named "mainSplit" is stored under "divisori/mainSplit".
QString splitterKey(const QSplitter* splitter)
{
    return QStringLiteral("divisori/") + splitter->objectName();
}

// The window's title bar and borders, which the geometry does not include.
constexpr int frameWidth = 16;
constexpr int frameHeight = 40;

} // namespace

WindowPlacement::WindowPlacement(const QString& home)
    : m_path(QDir(home).filePath(QStringLiteral("finestre.ini")))
{
}

// On a 1920x1040 area, 90% is 1728x936, which is larger than 1280x860 and fits within 1904x1000.
// On a 1024x728 area, 90% is below 1280x860, so the size grows to that and is then capped at
// 1008x688.
QRect WindowPlacement::firstStart(const QRect& available)
{
    // Most of a large screen; on small ones all of it.
    const QSize wanted = QSize(1280, 860).expandedTo(available.size() * 0.9);
    const QSize size(qMin(wanted.width(), available.width() - frameWidth),
                     qMin(wanted.height(), available.height() - frameHeight));
    QRect geometry(QPoint(), size);
    geometry.moveCenter(available.center());
    // Centring can push the top into the title-bar band. Moving the top down to at least top+32
    // keeps the title bar reachable; in the small example, the top becomes 32.
    geometry.moveTop(qMax(available.top() + frameHeight - 8, geometry.top()));
    return geometry;
}

void WindowPlacement::restore(QWidget* window) const
{
    const QSettings settings(m_path, QSettings::IniFormat);
    bool placed = false;
    if (settings.contains(windowKey) && window->restoreGeometry(settings.value(windowKey).toByteArray())) {
        // A window remembered on a screen that is no longer there is placed anew.
        const QScreen* screen = QGuiApplication::screenAt(window->geometry().center());
        // A restored window counts as placed only if a screen lies under its centre and that
        // screen's available area overlaps the window.
        placed = screen && screen->availableGeometry().intersects(window->geometry());
    }
    if (!placed) {
        // The window's own screen is preferred, then the primary screen. With no screen at all,
        // the geometry is left as it is.
        const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
        if (screen)
            window->setGeometry(firstStart(screen->availableGeometry()));
    }
    for (QSplitter* splitter : window->findChildren<QSplitter*>())
        if (!splitter->objectName().isEmpty() && settings.contains(splitterKey(splitter)))
            splitter->restoreState(settings.value(splitterKey(splitter)).toByteArray());
}

void WindowPlacement::save(const QWidget* window) const
{
    QSettings settings(m_path, QSettings::IniFormat);
    settings.setValue(windowKey, window->saveGeometry());
    for (const QSplitter* splitter : window->findChildren<QSplitter*>())
        if (!splitter->objectName().isEmpty())
            settings.setValue(splitterKey(splitter), splitter->saveState());
    // Writes the file immediately instead of waiting for QSettings to be destroyed.
    settings.sync();
}

} // namespace vespo
