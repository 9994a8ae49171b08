#include "docview/ModelDocument.h"

#include "app/PackedArchive.h"
#include "docview/CommandIds.h"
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

void CModelDocument::OnViewRemoved(CView* pView)
{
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
