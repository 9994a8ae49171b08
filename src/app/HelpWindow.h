#pragma once

#include <QUrl>
#include <QWidget>

class QAction;
class QTextBrowser;

// The program's help: the pages compiled into the program (":/help/"),
// shown in a window of its own beside the main window, with Back, Forward
// and Home. Links between the pages stay in the window; links to the web
// open in the desktop's browser. There is one help window: Help again
// brings it to the front.
class CHelpWindow : public QWidget {
    Q_OBJECT

public:
    // The contents page.
    static QUrl HomeUrl();

    // Shows the help window, making it on the first call; it goes when the
    // owner goes and never keeps the program running on its own.
    static CHelpWindow* Open(QWidget* pOwner);
    // The window Open() made, or null.
    static CHelpWindow* Instance();

    QTextBrowser* Browser() const { return m_pBrowser; }
    QUrl CurrentPage() const;

private:
    CHelpWindow();
    void OnLink(const QUrl& url);
    void UpdateTitle();

    QTextBrowser* m_pBrowser;
    QAction* m_pBack;
    QAction* m_pForward;
};
