#include "docview/DocManager.h"

#include "docview/CommandUpdate.h"
#include "docview/DocTemplate.h"
#include "docview/Document.h"
#include "docview/SubWindowPlacement.h"
#include "docview/View.h"
#include "settings/RecentFileList.h"
#include "support/widgets/Prompter.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>

namespace {

// One spelling per file, so that a file opened twice is found open.
QString NormalPath(const QString& strPath)
{
    const QFileInfo info(strPath);
    const QString strCanonical = info.canonicalFilePath();
    return strCanonical.isEmpty() ? info.absoluteFilePath() : strCanonical;
}

} // namespace

CDocManager::CDocManager(QMdiArea* pMdiArea, CRecentFileList* pRecentFiles, QObject* pParent)
    : QObject(pParent)
    , m_pMdiArea(pMdiArea)
    , m_pRecentFiles(pRecentFiles)
{
}

CDocManager::~CDocManager()
{
    const QList<CDocument*> documents = m_documents;
    m_documents.clear();
    for (CDocument* pDocument : documents) {
        disconnect(pDocument, nullptr, this, nullptr);
        delete pDocument;
    }
}

CDocTemplate* CDocManager::AddDocTemplate(std::unique_ptr<CDocTemplate> pDocTemplate)
{
    m_docTemplates.push_back(std::move(pDocTemplate));
    return m_docTemplates.back().get();
}

CDocTemplate* CDocManager::FindDocTemplate(const QString& strPath) const
{
    for (const auto& pDocTemplate : m_docTemplates)
        if (pDocTemplate->MatchesPath(strPath))
            return pDocTemplate.get();
    return nullptr;
}

CDocument* CDocManager::OpenDocumentFile(const QString& strPath)
{
    const QString strNormal = NormalPath(strPath);
    for (CDocument* pDocument : std::as_const(m_documents)) {
        if (!pDocument->GetPathName().isEmpty() && NormalPath(pDocument->GetPathName()) == strNormal) {
            if (QMdiSubWindow* pFrame = FrameOf(pDocument->GetFirstView()))
                m_pMdiArea->setActiveSubWindow(pFrame);
            return pDocument;
        }
    }
    CDocTemplate* pDocTemplate = FindDocTemplate(strNormal);
    if (pDocTemplate == nullptr) {
        const QString strShown = QDir::toNativeSeparators(strNormal);
        AppPrompter().ShowMessage(tr("Cannot open \"%1\": it is not a document of this program.").arg(strShown),
                                  QString(), MessageButtons::Ok);
        return nullptr;
    }
    CDocument* pDocument = OpenNewDocument(pDocTemplate, [&strNormal](CDocument* pNew) {
        if (!pNew->OnOpenDocument(strNormal))
            return false;
        pNew->SetPathName(strNormal);
        return true;
    });
    if (pDocument != nullptr && m_pRecentFiles != nullptr)
        m_pRecentFiles->Add(strNormal);
    return pDocument;
}

CDocument* CDocManager::OpenNewDocument(CDocTemplate* pDocTemplate, const std::function<bool(CDocument*)>& load)
{
    std::unique_ptr<CDocument> pDocument(pDocTemplate->CreateNewDocument());
    if (!pDocument)
        return nullptr;
    // The view exists while the document loads: the model reaches it then.
    std::unique_ptr<QMdiSubWindow> pFrame(pDocTemplate->CreateNewFrame(pDocument.get()));
    if (!load(pDocument.get()))
        return nullptr;
    CDocument* pOpened = pDocument.release();
    AddDocument(pOpened);
    QMdiSubWindow* pShown = pFrame.release();
    AttachFrame(pShown, pOpened);
    ShowFrame(pShown);
    emit DocumentOpened(pOpened);
    return pOpened;
}

QMdiSubWindow* CDocManager::CreateNewWindow(CDocument* pDocument)
{
    if (pDocument == nullptr || pDocument->GetDocTemplate() == nullptr || !m_documents.contains(pDocument))
        return nullptr;
    QMdiSubWindow* pFrame = AddFrame(pDocument);
    ShowFrame(pFrame);
    return pFrame;
}

QMdiSubWindow* CDocManager::AddFrame(CDocument* pDocument)
{
    QMdiSubWindow* pFrame = pDocument->GetDocTemplate()->CreateNewFrame(pDocument);
    AttachFrame(pFrame, pDocument);
    return pFrame;
}

void CDocManager::AttachFrame(QMdiSubWindow* pFrame, CDocument* pDocument)
{
    m_pMdiArea->addSubWindow(pFrame);
    pFrame->installEventFilter(this);
    UpdateFrameTitles(pDocument);
}

void CDocManager::ShowFrame(QMdiSubWindow* pFrame)
{
    if (auto* pView = qobject_cast<CView*>(pFrame->widget()))
        pView->OnInitialUpdate();
    // Document windows open at three quarters of the free area, with the
    // program's icon. Before the main window shows (a document named on the
    // command line) the area has no size yet: the screen stands for it, and
    // the window goes to the area's corner, since the area's own placement
    // works from a size it does not have yet.
    pFrame->setWindowIcon(m_pMdiArea->window()->windowIcon());
    if (!pFrame->isMaximized()) {
        const bool bAreaShown = m_pMdiArea->isVisible();
        const QSize freeArea = bAreaShown ? m_pMdiArea->viewport()->size() : m_pMdiArea->screen()->availableSize();
        pFrame->resize(freeArea * 3 / 4);
        if (!bAreaShown)
            pFrame->move(0, 0);
    }
    pFrame->show();
    // The area's own placement works from the size the window had when it
    // was added, not the one it has now.
    KeepSubWindowInView(pFrame);
    m_pMdiArea->setActiveSubWindow(pFrame);
    RequestCommandUpdate();
}

void CDocManager::AddDocument(CDocument* pDocument)
{
    m_documents.append(pDocument);
    connect(pDocument, &CDocument::TitleChanged, this, [this, pDocument] { UpdateFrameTitles(pDocument); });
    connect(pDocument, &CDocument::ModifiedChanged, this, [this, pDocument] { UpdateFrameTitles(pDocument); });
    // A document saved under a new name is listed by it, as an opened one is.
    connect(pDocument, &CDocument::PathNameChanged, this, [this, pDocument] {
        if (m_pRecentFiles != nullptr && !pDocument->GetPathName().isEmpty())
            m_pRecentFiles->Add(NormalPath(pDocument->GetPathName()));
    });
    connect(pDocument, &CDocument::ViewRemoved, this, [this, pDocument] { UpdateFrameTitles(pDocument); });
    connect(pDocument, &CDocument::LastViewRemoved, this, [this, pDocument] { RemoveDocument(pDocument); });
}

void CDocManager::RemoveDocument(CDocument* pDocument)
{
    if (!m_documents.removeOne(pDocument))
        return;
    disconnect(pDocument, nullptr, this, nullptr);
    // Its last view is being destroyed from inside the document's own call.
    pDocument->deleteLater();
    RequestCommandUpdate();
}

void CDocManager::UpdateFrameTitles(CDocument* pDocument)
{
    // Several windows of one document are told apart as "name:1", "name:2";
    // a star after the name marks changes not saved yet.
    const QList<CView*>& views = pDocument->GetViews();
    const QString strMark = pDocument->IsModified() ? QStringLiteral("*") : QString();
    for (int i = 0; i < views.size(); ++i) {
        QMdiSubWindow* pFrame = FrameOf(views.at(i));
        if (pFrame == nullptr)
            continue;
        const QString strTitle =
            views.size() == 1 ? pDocument->GetTitle() : QStringLiteral("%1:%2").arg(pDocument->GetTitle()).arg(i + 1);
        pFrame->setWindowTitle(strTitle + strMark);
    }
}

QMdiSubWindow* CDocManager::FrameOf(const CView* pView)
{
    for (QWidget* pWidget = const_cast<CView*>(pView); pWidget != nullptr; pWidget = pWidget->parentWidget())
        if (auto* pFrame = qobject_cast<QMdiSubWindow*>(pWidget))
            return pFrame;
    return nullptr;
}

CView* CDocManager::GetActiveView() const
{
    const QMdiSubWindow* pFrame = m_pMdiArea->activeSubWindow();
    return pFrame != nullptr ? qobject_cast<CView*>(pFrame->widget()) : nullptr;
}

CDocument* CDocManager::GetActiveDocument() const
{
    const CView* pView = GetActiveView();
    return pView != nullptr ? pView->GetDocument() : nullptr;
}

bool CDocManager::CloseAllDocuments()
{
    for (CDocument* pDocument : std::as_const(m_documents))
        if (!pDocument->SaveModified())
            return false;
    const QList<CDocument*> documents = m_documents;
    for (CDocument* pDocument : documents)
        if (m_documents.contains(pDocument))
            pDocument->OnCloseDocument();
    return true;
}

bool CDocManager::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pEvent->type() != QEvent::Close)
        return QObject::eventFilter(pWatched, pEvent);
    auto* pFrame = qobject_cast<QMdiSubWindow*>(pWatched);
    const auto* pView = pFrame != nullptr ? qobject_cast<CView*>(pFrame->widget()) : nullptr;
    CDocument* pDocument = pView != nullptr ? pView->GetDocument() : nullptr;
    // Closing a document's last window closes the document: it may refuse.
    if (pDocument != nullptr && pDocument->GetViews().size() == 1 && !pDocument->SaveModified()) {
        pEvent->ignore();
        return true;
    }
    if (pFrame != nullptr)
        pFrame->setAttribute(Qt::WA_DeleteOnClose);
    return QObject::eventFilter(pWatched, pEvent);
}
