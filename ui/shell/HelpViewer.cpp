/*
 * A separate help window that shows HTML pages from one folder in a text browser. Pages are chosen
 * by file name, by topic number, or as the contents page "index.html". Showing a page also brings
 * the window to the front, and Escape closes it.
 */
#include "HelpViewer.h"

#include <QKeyEvent>

#include <QDir>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace vespo {

HelpViewer::HelpViewer(const QString& helpFolder, QWidget* parent)
    : QWidget(parent, Qt::Window), m_folder(helpFolder)
{
    setObjectName(QStringLiteral("HelpViewer"));
    setWindowTitle(QStringLiteral("VESPO V2 - Guida"));

    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("helpBrowser"));
    m_browser->setOpenExternalLinks(true);
    // Relative links inside a page resolve against the help folder.
    m_browser->setSearchPaths({m_folder});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    resize(760, 560);
}

QString HelpViewer::topicPage(int topic)
{
    // Topic 4304 gives "4304.html".
    return QString::number(topic) + QStringLiteral(".html");
}

void HelpViewer::showContents()
{
    showPage(QStringLiteral("index.html"));
}

void HelpViewer::showTopic(int topic)
{
    const QString page = topicPage(topic);
    // A topic with no page in the folder falls back to the contents page.
    showPage(QFileInfo::exists(QDir(m_folder).filePath(page)) ? page : QStringLiteral("index.html"));
}

void HelpViewer::showPage(const QString& page)
{
    m_browser->setSource(QUrl::fromLocalFile(QDir(m_folder).filePath(page)));
    // A viewer that is already open is raised and activated, so it does not stay hidden behind
    // other windows.
    show();
    raise();
    activateWindow();
}

void HelpViewer::keyPressEvent(QKeyEvent* event)
{
    // Escape closes the help as it closes a dialog.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace vespo
