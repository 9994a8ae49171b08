/*
 * Stores a document type's extension, menu id and three factories. CreateNewDocument and
 * CreateNewFrame call those factories and link each result to this template or to the given
 * document.
 */
#include "docview/DocTemplate.h"

#include "docview/Document.h"
#include "docview/View.h"

#include <QMdiSubWindow>

CDocTemplate::CDocTemplate(QString strExtension, int nMenuId, DocumentFactory documentFactory,
                           FrameFactory frameFactory, ViewFactory viewFactory)
    : m_strExtension(std::move(strExtension).toLower())
    , m_nMenuId(nMenuId)
    , m_documentFactory(std::move(documentFactory))
    , m_frameFactory(std::move(frameFactory))
    , m_viewFactory(std::move(viewFactory))
{
}

bool CDocTemplate::MatchesPath(const QString& strPath) const
{
    // The stored extension is lower case and the comparison ignores case, so "plan.CTP" matches
    // ".ctp".
    return strPath.endsWith(m_strExtension, Qt::CaseInsensitive);
}

CDocument* CDocTemplate::CreateNewDocument()
{
    CDocument* pDocument = m_documentFactory();
    // A null from the factory is returned as is, and CDocManager::OpenNewDocument treats it as
    // failure.
    if (pDocument != nullptr)
        pDocument->SetDocTemplate(this);
    return pDocument;
}

QMdiSubWindow* CDocTemplate::CreateNewFrame(CDocument* pDocument)
{
    QMdiSubWindow* pFrame = m_frameFactory();
    // The view is made for the document before the frame holds it. setWidget then parents the view
    // to the frame, so the view goes when the frame does.
    CView* pView = m_viewFactory(pDocument);
    pFrame->setWidget(pView);
    return pFrame;
}
