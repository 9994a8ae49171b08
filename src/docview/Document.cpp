#include "docview/Document.h"

#include "docview/CommandUpdate.h"
#include "docview/View.h"

#include <QFileInfo>

CDocument::CDocument(QObject* pParent)
    : QObject(pParent)
{
}

CDocument::~CDocument()
{
    // Views still showing this document must not reach it any more.
    for (CView* pView : std::as_const(m_views))
        pView->m_pDocument = nullptr;
}

void CDocument::SetPathName(const QString& strPath, bool bKeepTitle)
{
    m_strPathName = strPath;
    if (!bKeepTitle)
        SetTitle(QFileInfo(strPath).fileName());
}

void CDocument::SetTitle(const QString& strTitle)
{
    if (m_strTitle == strTitle)
        return;
    m_strTitle = strTitle;
    emit TitleChanged();
}

void CDocument::SetModifiedFlag(bool bModified)
{
    if (m_bModified == bModified)
        return;
    m_bModified = bModified;
    emit ModifiedChanged(bModified);
    RequestCommandUpdate();
}

bool CDocument::OnOpenDocument(const QString&)
{
    SetModifiedFlag(false);
    return true;
}

bool CDocument::OnSaveDocument(const QString&)
{
    SetModifiedFlag(false);
    return true;
}

bool CDocument::SaveModified()
{
    return true;
}

void CDocument::AddView(CView* pView)
{
    if (!m_views.contains(pView))
        m_views.append(pView);
}

void CDocument::RemoveView(CView* pView)
{
    if (m_views.removeAll(pView) > 0 && m_views.isEmpty())
        emit LastViewRemoved();
}
