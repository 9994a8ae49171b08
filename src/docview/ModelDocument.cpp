#include "docview/ModelDocument.h"

#include "model/PackedArchive.h"
#include "docview/AreasPanelHost.h"
#include "docview/CmdUI.h"
#include "docview/CommandIds.h"
#include "docview/CommandUpdate.h"
#include "docview/TintoveraViewBase.h"
#include "docview/View.h"
#include "model/ViewPort.h"
#include "platform/Exceptions.h"
#include "support/Prompter.h"

#include <QApplication>
#include <QFile>
#include <QSaveFile>

#include <memory>
#include <new>

namespace {

constexpr unsigned kLoadMode = CArchive::load | CArchive::bNoFlushOnDelete;
constexpr unsigned kStoreMode = CArchive::store | CArchive::bNoFlushOnDelete;
constexpr int kArchiveBuffer = 0x10000;

// The wait cursor for the scope of a load or a save.
class CWaitCursor {
public:
    CWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CWaitCursor() { QApplication::restoreOverrideCursor(); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};

void Report(const QString& strText)
{
    AppPrompter().ShowMessage(strText, QString(), MessageButtons::Ok);
}

} // namespace

CModelDocument::CModelDocument(int nDocumentKind, QObject* pParent)
    : CDocument(pParent)
{
    m_model.SetDocumentKind(nDocumentKind);
    AddCommand(Cmd::kSave, [this] { OnFileSave(); });
    AddCommand(Cmd::kSaveAs, [this] { OnFileSaveAs(); });
    AddCommand(Cmd::kUndo, [this] { OnEditUndo(); },
               [this](CCmdUI& ui) { ui.Enable(m_history.CanUndo() && m_pOpenEdit == nullptr); });
    AddCommand(Cmd::kRedo, [this] { OnEditRedo(); },
               [this](CCmdUI& ui) { ui.Enable(m_history.CanRedo() && m_pOpenEdit == nullptr); });
}

bool CModelDocument::OnOpenDocument(const QString& strPath)
{
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly)) {
        Report(tr("Failed to open document."));
        return false;
    }
    SetModifiedFlag(true);
    std::unique_ptr<CPackedArchive> pArchive;
    try {
        pArchive = std::make_unique<CPackedArchive>(&file, kLoadMode, kArchiveBuffer, nullptr, QString(), true);
    } catch (const CUserException&) {
        // A wrong password: the container has said so already.
        m_model.Reset();
        return false;
    } catch (const CException&) {
        // A damaged container: told like any other file that cannot be read,
        // rather than failing without a word.
        m_model.Reset();
        Report(tr("Failed to open document."));
        return false;
    }
    try {
        const CWaitCursor waitCursor;
        // An empty file is an empty template: nothing to read.
        if (file.size() != 0)
            m_model.Serialize(*pArchive);
        pArchive->Close();
    } catch (const CUserException&) {
        pArchive->Abort();
        m_model.Reset();
        return false;
    } catch (const CException&) {
        pArchive->Abort();
        m_model.Reset();
        Report(tr("Failed to open document."));
        return false;
    } catch (const std::bad_alloc&) {
        pArchive->Abort();
        m_model.Reset();
        Report(tr("Failed to open document."));
        return false;
    }
    AfterLoad();
    m_pOpenEdit.reset();
    m_history.Clear();
    SetModifiedFlag(false);
    return true;
}

bool CModelDocument::OnSaveDocument(const QString& strPath)
{
    QSaveFile file(strPath);
    if (!file.open(QIODevice::WriteOnly)) {
        Report(tr("Invalid filename."));
        return false;
    }
    try {
        const CWaitCursor waitCursor;
        CPackedArchive archive(&file, kStoreMode, kArchiveBuffer, nullptr, QString(), true);
        m_model.Serialize(archive);
        archive.Close();
    } catch (const CException&) {
        // The temporary file goes with the QSaveFile; the old file is untouched.
        file.cancelWriting();
        ReportSaveFailure();
        return false;
    } catch (const std::bad_alloc&) {
        file.cancelWriting();
        ReportSaveFailure();
        return false;
    }
    // commit() does not notice that writing out its buffer failed (a full
    // disk): flush first, and drop the temporary file when that fails.
    if (!file.flush()) {
        file.cancelWriting();
        file.commit();
        ReportSaveFailure();
        return false;
    }
    if (!file.commit()) {
        ReportSaveFailure();
        return false;
    }
    m_history.MarkSaved();
    SetModifiedFlag(false);
    return true;
}

void CModelDocument::ReportSaveFailure()
{
    Report(tr("Failed to save document."));
}

bool CModelDocument::SaveModified()
{
    if (!IsModified())
        return true;
    switch (AskSaveChanges()) {
    case MessageAnswer::Cancel: return false;
    case MessageAnswer::Yes: OnFileSave(); break;
    default: break;
    }
    return true;
}

void CModelDocument::OnFileSave()
{
    if (GetPathName().isEmpty()) {
        const QString strPath = PickSavePath();
        if (strPath.isEmpty())
            return;
        SetPathName(strPath, true);
    }
    OnSaveDocument(GetPathName());
}

void CModelDocument::OnFileSaveAs()
{
    const QString strPath = PickSavePath();
    if (strPath.isEmpty())
        return;
    SetPathName(strPath, true);
    SetModifiedFlag(true);
    OnSaveDocument(strPath);
}

void CModelDocument::ConnectFirstView()
{
    CView* pView = GetFirstView();
    auto* pViewPort = dynamic_cast<IViewPort*>(pView);
    m_pModelView = pViewPort != nullptr ? pView : nullptr;
    m_model.SetView(pViewPort);
    m_model.UpdateViewScrollSizes();
}

void CModelDocument::RecordEdit(const QString& strName, bool bMarksModified,
                                const std::function<void(CModelChange&)>& action)
{
    if (m_pOpenEdit != nullptr) {
        action(*m_pOpenEdit);
        return;
    }
    BeginEdit(strName, bMarksModified);
    action(*m_pOpenEdit);
    EndEdit();
}

void CModelDocument::BeginEdit(const QString& strName, bool bMarksModified)
{
    if (m_pOpenEdit != nullptr)
        return;
    // A document changed where the history did not see it never returns to its saved state.
    if (IsModified() && !m_history.IsModified())
        m_history.ForgetSaved();
    m_pOpenEdit = std::make_unique<CModelChange>();
    m_pOpenEdit->Begin(m_model);
    m_strOpenEditName = strName;
    m_bOpenEditMarks = bMarksModified;
}

void CModelDocument::EndEdit()
{
    if (m_pOpenEdit == nullptr)
        return;
    std::unique_ptr<CModelChange> pChange = std::move(m_pOpenEdit);
    pChange->End(m_model);
    // An action that changed nothing is a step only when it marked the document.
    if (!pChange->IsEmpty() || m_bOpenEditMarks)
        m_history.Push(std::move(pChange), m_strOpenEditName, m_bOpenEditMarks);
    RequestCommandUpdate();
}

void CModelDocument::OnEditUndo()
{
    if (m_pOpenEdit != nullptr)
        return;
    CModelChange* pChange = m_history.Undo();
    if (pChange == nullptr)
        return;
    pChange->Undo(m_model);
    AfterHistoryStep(*pChange);
    SetModifiedFlag(m_history.IsModified());
    RequestCommandUpdate();
}

void CModelDocument::OnEditRedo()
{
    if (m_pOpenEdit != nullptr)
        return;
    CModelChange* pChange = m_history.Redo();
    if (pChange == nullptr)
        return;
    pChange->Redo(m_model);
    AfterHistoryStep(*pChange);
    SetModifiedFlag(m_history.IsModified());
    RequestCommandUpdate();
}

void CModelDocument::AfterHistoryStep(const CModelChange& change)
{
    CTintoveraViewBase* pFirst = nullptr;
    for (CView* pView : GetViews()) {
        auto* pBase = dynamic_cast<CTintoveraViewBase*>(pView);
        if (pBase == nullptr)
            continue;
        if (pFirst == nullptr)
            pFirst = pBase;
        // A new content may have a new size.
        if (change.ChangesContent())
            pBase->RefreshAfterLoad();
    }
    if (pFirst != nullptr && !change.ChangesContent()) {
        // Each of these reaches every view of the document.
        if (change.ChangesWholePicture())
            pFirst->InvalidateModel();
        else if (!change.GetChangedPixels().isEmpty())
            pFirst->InvalidateModelRegion(change.GetChangedPixels());
        for (const int nArea : change.GetChangedFills())
            pFirst->InvalidateAreaFill(nArea);
    }
    IAreasPanelHost* pHost = GetAreasPanelHost();
    if (pHost == nullptr)
        return;
    if (change.ChangesContent() || change.ChangesAreas())
        pHost->AttachAreasPanel(this, &m_model, GetFirstView(), true);
    else if (!change.GetChangedFills().empty() && pHost->GetAreasPanelDocument() == this)
        pHost->AttachAreasPanel(this, &m_model, GetFirstView(), true);
}

void CModelDocument::OnViewRemoved(CView* pView)
{
    // A stroke whose view goes ends there.
    EndEdit();
    if (pView != m_pModelView)
        return;
    // The model must never reach a view that is gone: the next view takes over.
    m_pModelView = nullptr;
    m_model.SetView(nullptr);
    for (CView* pOther : GetViews()) {
        if (pOther == pView)
            continue;
        if (auto* pViewPort = dynamic_cast<IViewPort*>(pOther)) {
            m_pModelView = pOther;
            m_model.SetView(pViewPort);
            break;
        }
    }
}
