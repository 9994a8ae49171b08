#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class CDocTemplate;
class CDocument;
class CRecentFileList;
class CView;
class QMdiArea;
class QMdiSubWindow;

// Opens, shows and closes the documents of the MDI area. It owns the
// document types and the open documents; each child frame holds one view,
// and a document goes with its last view.
class CDocManager : public QObject {
    Q_OBJECT
public:
    // The recent-file list, when given, learns every path opened and every
    // new name a document is saved under.
    CDocManager(QMdiArea* pMdiArea, CRecentFileList* pRecentFiles, QObject* pParent = nullptr);
    ~CDocManager() override;

    CDocTemplate* AddDocTemplate(std::unique_ptr<CDocTemplate> pDocTemplate);
    // The type whose extension ends the path, or null.
    CDocTemplate* FindDocTemplate(const QString& strPath) const;

    // Opens the file as a document of the type its extension names and shows
    // it; a document already open from that path is activated instead. Null,
    // after telling the user, when nothing could be opened.
    CDocument* OpenDocumentFile(const QString& strPath);
    // Makes a document of the type, gives it a frame and a view, runs pLoad
    // on it and shows it; when pLoad fails the document and its frame go and
    // the result is null.
    CDocument* OpenNewDocument(CDocTemplate* pDocTemplate, const std::function<bool(CDocument*)>& load);
    // "&New Window": another frame and view of the document.
    QMdiSubWindow* CreateNewWindow(CDocument* pDocument);

    // The documents open now, in the order they were opened.
    const QList<CDocument*>& GetDocuments() const { return m_documents; }
    // The document of the active child frame's view, or null.
    CDocument* GetActiveDocument() const;
    CView* GetActiveView() const;

    // At exit: asks every modified document to save; false, with everything
    // left open, as soon as one answers Cancel. Otherwise closes them all.
    bool CloseAllDocuments();

signals:
    void DocumentOpened(CDocument* pDocument);

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    QMdiSubWindow* AddFrame(CDocument* pDocument);
    void AttachFrame(QMdiSubWindow* pFrame, CDocument* pDocument);
    void ShowFrame(QMdiSubWindow* pFrame);
    void AddDocument(CDocument* pDocument);
    void RemoveDocument(CDocument* pDocument);
    void UpdateFrameTitles(CDocument* pDocument);
    static QMdiSubWindow* FrameOf(const CView* pView);

    QMdiArea* m_pMdiArea;
    CRecentFileList* m_pRecentFiles;
    std::vector<std::unique_ptr<CDocTemplate>> m_docTemplates;
    QList<CDocument*> m_documents;
};
