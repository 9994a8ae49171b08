/*
 * Lets the user tick files under three local folders and sends them as three jobs, one per root,
 * in the order templates, textures, mosavelles, matching m_jobs. InsertLevel builds the tree one
 * folder level at a time, with a placeholder child marking a level not yet read, and the
 * constructor reads every level at once through ReadAll. OnItemChanged keeps check marks
 * consistent down and up the tree, CollectChecked turns the checked files into SendFile entries,
 * and OnSend sets g_sendToken, then starts one CSendWorker per root. A counter of running workers
 * keeps the controls disabled and Close ignored until the last has finished.
 */
#include "server/widgets/SendToServerDialog.h"

#include "server/SendToken.h"
#include "server/widgets/SendWorker.h"
#include "support/FolderWalk.h"
#include "support/PathParts.h"
#include "support/widgets/Prompter.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kPathRole = Qt::UserRole;       // the real local path
constexpr int kIsFileRole = Qt::UserRole + 1; // true for files
// A placeholder has no path data, which tells it apart from a real item whose text happens to be
// "<>".
const QString kPlaceholder = QStringLiteral("<>");

bool IsFile(const QTreeWidgetItem* pItem)
{
    return pItem->data(0, kIsFileRole).toBool();
}

} // namespace

CSendToServerDialog::CSendToServerDialog(std::array<SendJob, 3> jobs, QWidget* pParent)
    : QDialog(pParent)
    , m_jobs(std::move(jobs))
    , m_pTree(new QTreeWidget(this))
    , m_pSend(new QPushButton(tr("&Send"), this))
    , m_pClose(new QPushButton(tr("Cl&ose"), this))
    , m_pLine1(new QLabel(this))
    , m_pLine2(new QLabel(this))
{
    setWindowTitle(tr("Sending to server"));
    resize(560, 520);
    auto* pLabel = new QLabel(tr("Please select &templates you wanna send to server:"), this);
    pLabel->setBuddy(m_pTree);
    m_pTree->setHeaderHidden(true);
    m_pTree->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pTree->setDragDropMode(QAbstractItemView::NoDragDrop);
    m_pClose->setDefault(true);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(pLabel);
    pLayout->addWidget(m_pTree, 1);
    pLayout->addWidget(m_pLine1);
    pLayout->addWidget(m_pLine2);
    auto* pButtons = new QHBoxLayout;
    pButtons->addStretch();
    pButtons->addWidget(m_pSend);
    pButtons->addWidget(m_pClose);
    pLayout->addLayout(pButtons);

    // Index i of the roots, these labels and the jobs always refers to the same catalogue.
    const char* const texts[] = { "Templates", "Textures", "Mosavelles" };
    for (size_t i = 0; i < m_roots.size(); ++i)
        m_roots[i] = AddRoot(QLatin1String(texts[i]), m_jobs[i].strLocalFolder);
    // Every level is read once now, so checking a folder reaches all its files.
    for (QTreeWidgetItem* pRoot : m_roots)
        ReadAll(pRoot);
    m_pTree->collapseAll();
    m_pTree->scrollToItem(m_roots[0]);

    // These are connected after the tree is built, so building it reaches no slot.
    connect(m_pTree, &QTreeWidget::itemExpanded, this, &CSendToServerDialog::ReadPlaceholder);
    connect(m_pTree, &QTreeWidget::itemChanged, this, &CSendToServerDialog::OnItemChanged);
    connect(m_pSend, &QPushButton::clicked, this, &CSendToServerDialog::OnSend);
    connect(m_pClose, &QPushButton::clicked, this, &CSendToServerDialog::reject);
}

CSendToServerDialog::~CSendToServerDialog()
{
    // Every worker is told to stop before any is waited for, so they wind down together rather
    // than one after another.
    for (CSendWorker* pWorker : m_workers)
        pWorker->Cancel();
    for (CSendWorker* pWorker : m_workers)
        pWorker->wait();
}

QString CSendToServerDialog::Line1() const
{
    return m_pLine1->text();
}

QString CSendToServerDialog::Line2() const
{
    return m_pLine2->text();
}

bool CSendToServerDialog::IsSending() const
{
    return m_nWorkersLeft > 0;
}

void CSendToServerDialog::reject()
{
    // While sending, Close and Escape do nothing.
    if (!IsSending())
        QDialog::reject();
}

QTreeWidgetItem* CSendToServerDialog::AddRoot(const QString& strText, const QString& strFolder)
{
    // The root's path is the catalogue's local folder, and it starts unchecked, so its whole
    // branch does too.
    auto* pRoot = new QTreeWidgetItem(m_pTree, { strText });
    pRoot->setIcon(0, style()->standardIcon(QStyle::SP_DirClosedIcon));
    pRoot->setData(0, kPathRole, strFolder);
    pRoot->setData(0, kIsFileRole, false);
    pRoot->setCheckState(0, Qt::Unchecked);
    InsertLevel(pRoot, strFolder);
    return pRoot;
}

void CSendToServerDialog::InsertLevel(QTreeWidgetItem* pParent, const QString& strFolder)
{
    // Templates and mosavelles show only their own files; the textures part
    // shows every file. Sorting and the filter use the lower case, file
    // access the real path.
    const QString strTextures = QDir::cleanPath(m_jobs[1].strLocalFolder).toLower();
    QList<QPair<QString, QString>> folders; // lower-cased path, real path
    QList<QPair<QString, QString>> files;
    QString strPath = strFolder;
    SetTrailingBackslash(strPath, true);
    WalkFolder(
        strPath,
        [&](const QString& strItem, bool bIsFile) {
            const QString strLower = strItem.toLower();
            const QString strExt = GetPathExt(strLower);
            // Folders are listed whatever they hold.
            if (!bIsFile)
                folders.append({ strLower, strItem });
            else if (strLower.startsWith(strTextures + QLatin1Char('/')) || strExt == QLatin1String(".ctp")
                     || strExt == QLatin1String(".clr"))
                files.append({ strLower, strItem });
            return true;
        },
        true, false, false, true);
    // Pairs sort by the lower-cased path first, so the order ignores case; folders come before
    // files.
    std::sort(folders.begin(), folders.end());
    std::sort(files.begin(), files.end());
    for (const auto& folder : std::as_const(folders)) {
        auto* pItem = new QTreeWidgetItem(pParent, { ShownName(QFileInfo(folder.second).fileName()) });
        pItem->setIcon(0, style()->standardIcon(QStyle::SP_DirClosedIcon));
        pItem->setData(0, kPathRole, folder.second);
        pItem->setData(0, kIsFileRole, false);
        // New items copy the parent's check state, so a folder checked before it was read gets all
        // its contents checked.
        pItem->setCheckState(0, pParent->checkState(0));
        int nCount = 0;
        // Only a folder with at least one entry gets a placeholder, so an empty one shows no
        // expand arrow.
        if (CountFolderItems(folder.second + QDir::separator(), nCount, true, false, false) > 0)
            new QTreeWidgetItem(pItem, { kPlaceholder });
    }
    for (const auto& file : std::as_const(files)) {
        auto* pItem = new QTreeWidgetItem(pParent, { ShownName(QFileInfo(file.second).fileName()) });
        pItem->setIcon(0, style()->standardIcon(QStyle::SP_FileIcon));
        pItem->setData(0, kPathRole, file.second);
        pItem->setData(0, kIsFileRole, true);
        pItem->setCheckState(0, pParent->checkState(0));
    }
}

void CSendToServerDialog::ReadPlaceholder(QTreeWidgetItem* pItem)
{
    // Nothing to do for a leaf, a folder already read, or a real item named "<>".
    if (pItem->childCount() == 0 || pItem->child(0)->text(0) != kPlaceholder
        || !pItem->child(0)->data(0, kPathRole).isNull())
        return;
    // Signals are blocked so that removing the placeholder and adding checked children do not
    // reach OnItemChanged; the earlier blocking state is restored afterwards.
    const bool bBlocked = m_pTree->blockSignals(true);
    qDeleteAll(pItem->takeChildren());
    pItem->setIcon(0, style()->standardIcon(QStyle::SP_DirOpenIcon));
    InsertLevel(pItem, pItem->data(0, kPathRole).toString());
    m_pTree->blockSignals(bBlocked);
}

void CSendToServerDialog::ReadAll(QTreeWidgetItem* pItem)
{
    // Reading first means the loop then walks the real children, each read in turn, so the whole
    // folder tree below the root is loaded.
    ReadPlaceholder(pItem);
    for (int i = 0; i < pItem->childCount(); ++i)
        ReadAll(pItem->child(i));
}

void CSendToServerDialog::OnItemChanged(QTreeWidgetItem* pItem)
{
    // setCheckState below raises itemChanged again; the flag makes those nested calls return at
    // once.
    if (m_bChecking)
        return;
    m_bChecking = true;
    const Qt::CheckState state = pItem->checkState(0);
    // Down: the item's whole branch follows it. Up: a checked item checks
    // its folders; unchecking leaves them as they are.
    QList<QTreeWidgetItem*> pending { pItem };
    // A stack walks the branch instead of recursion; every item in it gets the clicked item's
    // state.
    while (!pending.isEmpty()) {
        QTreeWidgetItem* pNext = pending.takeLast();
        pNext->setCheckState(0, state);
        for (int i = 0; i < pNext->childCount(); ++i)
            pending.append(pNext->child(i));
    }
    // For example ticking Walls/Brick.ctp ticks Walls and the root but not Brick's siblings;
    // unticking it afterwards leaves Walls ticked, which adds nothing to a send because only
    // checked files are collected.
    if (state == Qt::Checked) {
        for (QTreeWidgetItem* pParent = pItem->parent(); pParent != nullptr; pParent = pParent->parent())
            pParent->setCheckState(0, Qt::Checked);
    }
    m_bChecking = false;
}

void CSendToServerDialog::CollectChecked(QTreeWidgetItem* pItem, const QString& strShownFolder,
                                         std::vector<SendFile>& files) const
{
    for (int i = 0; i < pItem->childCount(); ++i) {
        QTreeWidgetItem* pChild = pItem->child(i);
        // Unchecked items and placeholders are skipped, and an unchecked folder is not entered.
        if (pChild->checkState(0) != Qt::Checked || pChild->data(0, kPathRole).isNull())
            continue;
        // The shown path is built from the item texts below the root, e.g. "Walls/" + "Brick.ctp"
        // gives "Walls/Brick.ctp"; the root's own name is not part of it.
        const QString strShown = strShownFolder + pChild->text(0);
        if (IsFile(pChild))
            files.push_back(SendFile { pChild->data(0, kPathRole).toString(), strShown });
        else
            CollectChecked(pChild, strShown + QLatin1Char('/'), files);
    }
}

void CSendToServerDialog::SetControlsEnabled(bool bEnabled)
{
    m_pTree->setEnabled(bEnabled);
    m_pSend->setEnabled(bEnabled);
    m_pClose->setEnabled(bEnabled);
    if (bEnabled)
        m_pTree->setFocus();
}

void CSendToServerDialog::OnSend()
{
    if (IsSending())
        return;
    // The counter is zero here, so every worker from the last send has already emitted finished
    // before it is deleted.
    qDeleteAll(m_workers);
    m_workers.clear();
    g_sendToken.Set();
    // The controls stay off until the last worker has ended, also between
    // two workers and while one worker's message is open: the others go on
    // meanwhile, and Send and Close could do nothing while they run.
    SetControlsEnabled(false);
    // The counter is set to the full count before any worker starts; the finished handlers run on
    // this thread, so none can lower it while this loop runs.
    m_nWorkersLeft = static_cast<int>(m_roots.size());
    for (size_t i = 0; i < m_roots.size(); ++i) {
        // Each job is a copy of the stored one with its own file list; a root with nothing checked
        // still gets a worker, with an empty list.
        SendJob job = m_jobs[i];
        job.files.clear();
        CollectChecked(m_roots[i], QString(), job.files);
        auto* pWorker = new CSendWorker(std::move(job), this);
        connect(pWorker, &CSendWorker::Line, this,
                [this](int nLine, const QString& str) { (nLine == 1 ? m_pLine1 : m_pLine2)->setText(str); });
        connect(pWorker, &CSendWorker::Ended, this, [this, pWorker] {
            const SendOutcome& outcome = pWorker->Outcome();
            // Each ending overwrites both lines, so they show the outcome of the worker that ended
            // last.
            if (outcome.result == SendResult::finished) {
                m_pLine1->setText(tr("Finished!"));
                m_pLine2->clear();
            } else {
                const QString strWhy = outcome.result == SendResult::noConnection
                                           ? tr("Can't establish connection!")
                                           : outcome.strError.section(QLatin1Char('\n'), 0, 0);
                m_pLine1->setText(tr("Aborted!"));
                m_pLine2->setText(strWhy);
                // Only connection and login failures also open a message; other failures appear on
                // the two lines alone.
                if (outcome.result == SendResult::noConnection || outcome.result == SendResult::loginRefused)
                    AppPrompter().ShowMessage(strWhy, QString(), MessageButtons::Ok);
            }
        });
        connect(pWorker, &QThread::finished, this, [this] {
            // The last worker to finish re-enables the controls and puts the focus back on the
            // tree.
            if (--m_nWorkersLeft == 0)
                SetControlsEnabled(true);
        });
        m_workers.push_back(pWorker);
        pWorker->start();
    }
}
