#include "docview/ModelDocument.h"

#include "docview/AreasPanelHost.h"
#include "docview/CmdUI.h"
#include "docview/CommandIds.h"
#include "docview/CommandUpdate.h"
#include "docview/FileJob.h"
#include "docview/TintoveraViewBase.h"
#include "docview/View.h"
#include "model/ViewPort.h"
#include "support/SafeFileWriter.h"
#include "support/widgets/Prompter.h"

#include <QApplication>
#include <QFile>

#include <optional>

namespace {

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
    AddCommand(
        Cmd::kUndo, [this] { OnEditUndo(); },
        [this](CCmdUI& ui) { ui.Enable(m_history.CanUndo() && m_pOpenEdit == nullptr); });
    AddCommand(
        Cmd::kRedo, [this] { OnEditRedo(); },
        [this](CCmdUI& ui) { ui.Enable(m_history.CanRedo() && m_pOpenEdit == nullptr); });
}

void CModelDocument::ShowNotices(const FileNotices& notices)
{
    for (const FileNotice& notice : notices)
        AppPrompter().ShowMessage(notice.strText, notice.strCaption, MessageButtons::Ok);
}

void CModelDocument::ReportOpenFailure(const CFailure& failure)
{
    switch (failure.Kind()) {
    case FailureKind::Cancelled:
        break;
    case FailureKind::Invalid:
        Report(failure.Message());
        break;
    default:
        Report(tr("Failed to open document."));
        break;
    }
}

QWidget* CModelDocument::JobParent() const
{
    CView* pView = GetFirstView();
    return pView != nullptr ? pView->window() : QApplication::activeWindow();
}

bool CModelDocument::OnOpenDocument(const QString& strPath)
{
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly)) {
        Report(tr("Failed to open document."));
        return false;
    }
    SetModifiedFlag(true);
    // An empty file is an empty template: nothing to read.
    if (file.size() != 0) {
        // Read into a model of its own, which becomes the document's only
        // once the whole file is in.
        CTemplateModel loaded;
        loaded.SetDocumentKind(m_model.GetDocumentKind());
        std::optional<CResult<FileNotices>> read;
        {
            const CWaitCursor waitCursor;
            read = CFileJob(JobParent())
                       .Run([&](const CWorkControl& control) { return loaded.ReadFile(file, &control); }, file.size());
        }
        if (!*read) {
            ReportOpenFailure(read->Failure());
            return false;
        }
        ShowNotices(read->Value());
        // A file that is no model of ours ("Wrong file format!") or whose
        // picture cannot be held opens nothing: an empty document under its
        // name would replace it at the next save.
        if (loaded.GetLoadResult() != CTemplateModel::LoadResult::loaded)
            return false;
        m_model.SwapContent(loaded);
    }
    AfterLoad();
    m_pOpenEdit.reset();
    m_history.Clear();
    SetModifiedFlag(false);
    return true;
}

bool CModelDocument::OnSaveDocument(const QString& strPath)
{
    CSafeFileWriter writer(strPath);
    if (const CResult<void> opened = writer.Open(); !opened) {
        // A name that cannot be a file is the standard case; otherwise the
        // user is told what refuses the file.
        if (opened.Failure().Kind() == FailureKind::Invalid)
            Report(tr("Invalid filename."));
        else
            Report(tr("Failed to save document.") + QLatin1Char('\n') + opened.Failure().Message());
        return false;
    }
    std::optional<CResult<FileNotices>> written;
    {
        const CWaitCursor waitCursor;
        // Rendering fills the caches the views paint from: done here, the
        // worker only reads the model.
        const QImage preview = m_model.RenderThumbnail();
        written = CFileJob(JobParent())
                      .Run(
                          [&](const CWorkControl& control) -> CResult<FileNotices> {
                              CResult<FileNotices> result = m_model.WriteFile(writer.Device(), preview, &control);
                              if (!result)
                                  return result;
                              // The file is complete and on disk, or the old one stays.
                              if (const CResult<void> committed = writer.Commit(); !committed)
                                  return committed.Failure();
                              return result;
                          },
                          m_model.GetContentBytes());
    }
    if (!*written) {
        // The temporary file goes at once; the old file is untouched.
        writer.Discard();
        if (!written->IsCancelled())
            ReportSaveFailure();
        return false;
    }
    ShowNotices(written->Value());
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
    case MessageAnswer::Cancel:
        return false;
    case MessageAnswer::Yes:
        // A save that failed or was cancelled keeps the document open.
        return OnFileSave();
    default:
        break;
    }
    return true;
}

bool CModelDocument::OnFileSave()
{
    if (GetPathName().isEmpty())
        return SaveUnderPickedName();
    return OnSaveDocument(GetPathName());
}

bool CModelDocument::OnFileSaveAs()
{
    return SaveUnderPickedName();
}

bool CModelDocument::SaveUnderPickedName()
{
    const QString strPath = PickSavePath();
    if (strPath.isEmpty() || !OnSaveDocument(strPath))
        return false;
    SetPathName(strPath);
    return true;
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
    const bool bGroupsChanged = pChange->ChangesStrings();
    if (!pChange->IsEmpty() || m_bOpenEditMarks)
        m_history.Push(std::move(pChange), m_strOpenEditName, m_bOpenEditMarks);
    RequestCommandUpdate();
    if (bGroupsChanged)
        emit TextureGroupsChanged();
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
    if (change.ChangesStrings())
        emit TextureGroupsChanged();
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
