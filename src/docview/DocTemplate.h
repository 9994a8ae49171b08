#pragma once

#include <QString>

#include <functional>

class CDocument;
class CView;
class QMdiSubWindow;

// One document type: the file extension it opens, the menu shown while one
// of its documents is active, and how its document, child frame and view
// are made.
class CDocTemplate {
public:
    using DocumentFactory = std::function<CDocument*()>;
    using FrameFactory = std::function<QMdiSubWindow*()>;
    using ViewFactory = std::function<CView*(CDocument*)>;

    CDocTemplate(QString strExtension, int nMenuId, DocumentFactory documentFactory, FrameFactory frameFactory,
                 ViewFactory viewFactory);

    // With the dot, lower case (".ctp").
    QString GetExtension() const { return m_strExtension; }
    int GetMenuId() const { return m_nMenuId; }
    // Whether the path ends with this type's extension, in any letter case.
    bool MatchesPath(const QString& strPath) const;

    // A new document of this type, knowing its type; nothing is loaded.
    CDocument* CreateNewDocument();
    // A new child frame holding a new view of the document. The frame is not
    // shown yet and belongs to nobody; the caller puts it in the MDI area.
    QMdiSubWindow* CreateNewFrame(CDocument* pDocument);

private:
    QString m_strExtension;
    int m_nMenuId;
    DocumentFactory m_documentFactory;
    FrameFactory m_frameFactory;
    ViewFactory m_viewFactory;
};
