/*
 * Keeps a document's path, title and modified flag, emitting a signal only when one really
 * changes, and keeps the list of views that show it. Closing runs OnFileClose, then SaveModified,
 * which asks only for a modified document and on Yes saves to the current path. OnCloseDocument
 * then deletes each view's MDI frame. Views enter and leave through AddView and RemoveView, and
 * the last one leaving emits LastViewRemoved.
 */
#include "docview/Document.h"

#include "docview/CommandIds.h"
#include "docview/CommandUpdate.h"
#include "docview/View.h"

#include <QDir>
#include <QFileInfo>
#include <QMdiSubWindow>

CDocument::CDocument(QObject* pParent)
    : QObject(pParent)
{
    AddCommand(Cmd::kClose, [this] { OnFileClose(); });
}

CDocument::~CDocument()
{
    // Views still showing this document must not reach it any more.
    for (CView* pView : std::as_const(m_views))
        pView->m_pDocument = nullptr;
}

void CDocument::SetPathName(const QString& strPath, bool bKeepTitle)
{
    // Compared before the assignment; the title is reset even when the path stays the same.
    const bool bChanged = m_strPathName != strPath;
    m_strPathName = strPath;
    if (!bKeepTitle)
        SetTitle(QFileInfo(strPath).fileName());
    if (bChanged)
        emit PathNameChanged();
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
    if (!IsModified())
        return true;
    switch (AskSaveChanges()) {
    case MessageAnswer::Cancel:
        return false;
    case MessageAnswer::Yes:
        // With no path, DoFileSave fails, so the document stays open.
        return DoFileSave();
    default:
        return true;
    }
}

MessageAnswer CDocument::AskSaveChanges() const
{
    // The prompt names the path, else the title, else Untitled: with no path and the title "A" it
    // asks "Save changes to A?".
    QString strName = QDir::toNativeSeparators(m_strPathName);
    if (strName.isEmpty())
        strName = m_strTitle;
    if (strName.isEmpty())
        strName = tr("Untitled");
    return AppPrompter().ShowMessage(tr("Save changes to %1?").arg(strName), QString(), MessageButtons::YesNoCancel);
}

bool CDocument::DoFileSave()
{
    return !m_strPathName.isEmpty() && OnSaveDocument(m_strPathName);
}

void CDocument::OnFileClose()
{
    if (SaveModified())
        OnCloseDocument();
}

void CDocument::OnCloseDocument()
{
    // Each frame takes its view with it; the last one takes the document.
    const QList<CView*> views = m_views;
    for (CView* pView : views) {
        QWidget* pFrame = pView;
        // Climbs to the nearest QMdiSubWindow ancestor; a view without one is deleted itself.
        while (pFrame != nullptr && qobject_cast<QMdiSubWindow*>(pFrame) == nullptr)
            pFrame = pFrame->parentWidget();
        delete (pFrame != nullptr ? pFrame : pView);
    }
}

void CDocument::AddView(CView* pView)
{
    if (!m_views.contains(pView))
        m_views.append(pView);
}

void CDocument::RemoveView(CView* pView)
{
    if (!m_views.contains(pView))
        return;
    OnViewRemoved(pView);
    m_views.removeAll(pView);
    if (m_views.isEmpty())
        emit LastViewRemoved();
    else
        emit ViewRemoved();
}
