#pragma once

#include "docview/CmdTarget.h"
#include "settings/RecentFileList.h"

#include <QStringList>

#include <memory>

class CDocManager;
class CDocTemplate;
class CDocument;
class CInstanceChannel;
class CMainFrame;
class QPrinter;

// Number in the title of the next new mosavelle (Mosavelle1, Mosavelle2, ...);
// counts up for the whole run and is never reused.
extern int g_nextMosavelleNumber;
// The same for templates made by importing a drawing (Template1, ...).
extern int g_nextTemplateNumber;

// The application object: start-up (settings, working folders, document
// types, main window, the document named on the command line), the
// application-level commands, and shutdown (settings written back). The
// program has exactly one, made in main() once the Qt application exists.
class CTintoveraApp : public CCmdTarget {
public:
    static constexpr int kRecentFileCount = 16;

    CTintoveraApp();
    ~CTintoveraApp() override;
    CTintoveraApp(const CTintoveraApp&) = delete;
    CTintoveraApp& operator=(const CTintoveraApp&) = delete;

    // Records the start folder, reads the settings and the recent-file list,
    // prepares the working folders, registers the document types, creates
    // and shows the main window and opens the document the arguments name.
    // Returns false when the program must end: that document could not be
    // opened. strChannelName names the socket through which later starts
    // hand over their paths; empty for none.
    bool InitInstance(const QStringList& arguments, const QString& strChannelName = {});
    // Writes every setting and the recent-file list back, whether or not they
    // changed. main() runs it after a failed start too, so that settings read
    // at start-up are never lost.
    int ExitInstance();
    // The desktop's print action: reads the settings and the document types
    // as a start does, opens the document without showing a window and
    // prints its picture on the printer without a dialog. 0 when it was
    // printed; otherwise the user has been told why not.
    int PrintDocumentFile(const QString& strPath, QPrinter& printer);

    CMainFrame* GetMainFrame() const { return m_pMainFrame.get(); }
    CDocManager* GetDocManager() const { return m_pDocManager.get(); }
    CRecentFileList& GetRecentFileList() { return m_recentFiles; }

    // Opens a document and brings the main window to the front.
    CDocument* OpenDocumentFile(const QString& strPath);
    // A new untitled template holding the drawing, shown in its window; null
    // when the import failed or was cancelled.
    CDocument* ImportDrawing(const QString& strPath);

    // A new empty mosavelle titled Mosavelle1, Mosavelle2, ...
    CDocument* OnNewMosavelle();
    // The mosavelle focused in the mosavelle picker, opened as any document.
    void OnOpenMosavelle();
    void OnAppAbout();
    void OnConnectionSetup();
    void OnImportDrawing();

private:
    // Settings, working folders, main window and document types: what every
    // start needs before it opens or shows anything.
    void CreateFrameAndTypes();

    CRecentFileList m_recentFiles { kRecentFileCount };
    std::unique_ptr<CMainFrame> m_pMainFrame;
    // Destroyed before the main window: documents go before their views.
    std::unique_ptr<CDocManager> m_pDocManager;
    std::unique_ptr<CInstanceChannel> m_pChannel;
    CDocTemplate* m_pMosavelleDocTemplate = nullptr;
    CDocTemplate* m_pTemplateDocTemplate = nullptr;
    bool m_bFrameShown = false;
};
