#pragma once

#include <QWidget>

class QTextBrowser;

namespace vespo {

// The program's help: HTML pages in "help/html", one page per topic number
// ("100.html", "4304.html", "5000.html"), "index.html" for the contents.
class HelpViewer : public QWidget
{
    Q_OBJECT
  public:
    explicit HelpViewer(const QString& helpFolder, QWidget* parent = nullptr);

    void showContents();
    void showTopic(int topic);
    // A page of the help folder by its file name.
    void showPage(const QString& page);

    static QString topicPage(int topic);

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QString m_folder;
    QTextBrowser* m_browser;
};

} // namespace vespo
