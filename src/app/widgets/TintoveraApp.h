#pragma once

#include "app/RecentFileList.h"

#include <QStringList>

#include <memory>

class CMainFrame;

// Number in the title of the next new mosavelle (Mosavelle1, Mosavelle2, ...);
// counts up for the whole run and is never reused.
extern int g_nextMosavelleNumber;

// The application object: start-up (settings, working folders, main window),
// the application-level commands, and shutdown (settings written back). The
// program has exactly one, made in main() once the Qt application exists.
class CTintoveraApp {
public:
    static constexpr int kRecentFileCount = 16;

    CTintoveraApp();
    ~CTintoveraApp();
    CTintoveraApp(const CTintoveraApp&) = delete;
    CTintoveraApp& operator=(const CTintoveraApp&) = delete;

    // Records the start folder, reads the settings and the recent-file list,
    // prepares the working folders and creates and shows the main window.
    // Returns false when the program must end: a document path on the command
    // line is refused with a message, since documents cannot be opened yet.
    bool InitInstance(const QStringList& arguments);
    // Writes every setting and the recent-file list back, whether or not they
    // changed. main() runs it after a failed start too, so that settings read
    // at start-up are never lost.
    int ExitInstance();

    CMainFrame* GetMainFrame() const { return m_pMainFrame.get(); }
    CRecentFileList& GetRecentFileList() { return m_recentFiles; }

    void OnAppAbout();
    void OnConnectionSetup();

private:
    CRecentFileList m_recentFiles { kRecentFileCount };
    std::unique_ptr<CMainFrame> m_pMainFrame;
};
