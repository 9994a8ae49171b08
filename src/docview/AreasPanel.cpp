/*
 * Implements the Areas tool window: an area list, a combo of texture groups, and a texture browser
 * that shows the chosen group's folder. SetDocument binds the panel to a document, its model and a
 * view, then refills the list and the groups. When the document is destroyed the panel clears
 * itself. Picking an area selects its regions in the model and repaints the pixels whose selection
 * changed. Clicking a texture in a mosavelle sets it as the picked area's fill, through the
 * document's edit recording when the document is a CModelDocument. A folder watcher triggers a
 * delayed refresh of the groups.
 */
#include "docview/AreasPanel.h"

#include "catalog/DialogUnits.h"
#include "catalog/TextureBrowser.h"
#include "docview/AreaListBox.h"
#include "docview/Document.h"
#include "docview/ModelDocument.h"
#include "docview/TintoveraViewBase.h"
#include "model/TemplateModel.h"
#include "settings/FolderSettings.h"
#include "support/FolderWalk.h"
#include "support/PathParts.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QRegion>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The model pixels of the regions that are selected now.
QRegion SelectedPixels(const CTemplateModel& model)
{
    // The union of the pixels of every selected region; an empty region when none is selected.
    QRegion pixels;
    for (int i = 0; i < model.GetRegionCount(); ++i) {
        const CRegion* pRegion = model.GetRegion(i);
        if (pRegion->IsSelected())
            pixels += pRegion->GetRegion().GetRegion();
    }
    return pixels;
}

} // namespace

CAreasPanel::CAreasPanel(QWidget* pParent)
    : QDialog(pParent, Qt::Tool)
    , m_pGroupList(new QComboBox(this))
    , m_pAreaList(new CAreaListBox(this))
    , m_pTextureBrowser(new CTextureBrowser(this))
{
    setWindowTitle(tr("Areas"));
    // Sizes are in dialog units, converted to pixels by DialogSize, DialogX and DialogY.
    m_pAreaList->setFixedSize(DialogSize(147, 97));
    m_pGroupList->setFixedWidth(DialogX(147));
    // The browser takes the room down to the panel's bottom margin.
    m_pTextureBrowser->setFixedSize(DialogSize(147, 325 - 132));
    // One texture is picked at a time, and the catalogue is not changed from here.
    m_pTextureBrowser->EnableDragDrop(false);
    m_pTextureBrowser->SetMultiSelect(false);
    m_pTextureBrowser->SetCellSize(kCellWidth, kCellHeight);

    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(DialogX(6), DialogY(7), DialogX(6), DialogY(7));
    pLayout->setSpacing(DialogY(2));
    pLayout->addWidget(new QLabel(tr("Areas:"), this));
    pLayout->addWidget(m_pAreaList);
    pLayout->addWidget(m_pGroupList);
    pLayout->addWidget(m_pTextureBrowser);
    pLayout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_pAreaList, &QListWidget::itemSelectionChanged, this, &CAreasPanel::OnAreaSelChange);
    connect(m_pGroupList, &QComboBox::currentIndexChanged, this, &CAreasPanel::OnGroupSelChange);
    connect(m_pTextureBrowser, &CThumbBrowser::SelectionChanged, this, &CAreasPanel::OnTextureClicked);
    connect(m_pTextureBrowser, &CThumbBrowser::Reselected, this, &CAreasPanel::OnTextureClicked);

    // The timer is only started when it is idle, so a burst of folder changes gives one refresh,
    // 150 ms after the first change of the burst.
    m_folderChangeTimer.setSingleShot(true);
    m_folderChangeTimer.setInterval(150);
    connect(&m_folderChangeTimer, &QTimer::timeout, this, &CAreasPanel::RefreshGroups);
    connect(&m_folderWatcher, &QFileSystemWatcher::directoryChanged, this, [this] {
        if (!m_folderChangeTimer.isActive())
            m_folderChangeTimer.start();
    });

    // With no document yet GetModel is null, so this only empties the groups and stops all
    // watching.
    RefreshGroups();
}

void CAreasPanel::SetDocument(CDocument* pDocument, CTemplateModel* pModel, CView* pView, bool bForce)
{
    // Repeated calls for the current document do nothing unless forced, as the destroyed handler
    // and a forced refresh do.
    if (!bForce && pDocument == m_pDocument)
        return;
    // The old document's connections are dropped first, so neither its destruction nor its group
    // changes reach the panel after the switch.
    disconnect(m_documentGone);
    disconnect(m_groupsChanged);
    // This is only true on a forced call for the document already shown, and it is what keeps the
    // shown group.
    const bool bSameDocument = pDocument != nullptr && pDocument == m_pDocument;
    m_pDocument = pDocument;
    m_pModel = pModel;
    // Any other kind of view becomes null, and then picking an area changes no region selection.
    m_pView = dynamic_cast<CTintoveraViewBase*>(pView);
    if (pDocument != nullptr)
        m_documentGone =
            connect(pDocument, &QObject::destroyed, this, [this] { SetDocument(nullptr, nullptr, nullptr, true); });
    if (auto* pModelDocument = qobject_cast<CModelDocument*>(pDocument))
        m_groupsChanged =
            connect(pModelDocument, &CModelDocument::TextureGroupsChanged, this, &CAreasPanel::RefreshGroups);

    {
        // Filling the list is no pick of the user's.
        const QSignalBlocker blocker(m_pAreaList);
        m_pAreaList->clear();
        m_pAreaList->SetModel(GetModel());
        if (const CTemplateModel* pShown = GetModel()) {
            for (int i = 0; i < pShown->GetAreaCount(); ++i)
                m_pAreaList->addItem(pShown->GetArea(i)->GetName());
        }
    }
    // The list was rebuilt without its selection signal, so the cached pick is reset to match the
    // now unselected list.
    m_nSelectedArea = -1;
    // Another document starts at its first group; the same one keeps its group.
    ListGroups(bSameDocument);
}

int CAreasPanel::GetSelectedArea()
{
    // Refreshes the cached index from the list; OnAreaSelChange and ApplyTextureImage read
    // m_nSelectedArea after calling this.
    m_nSelectedArea = m_pAreaList->GetCurSel();
    return m_nSelectedArea;
}

CTemplateModel* CAreasPanel::GetModel() const
{
    // Once the document pointer is null, the model is treated as gone even though m_pModel still
    // holds its old value.
    return m_pDocument != nullptr ? m_pModel : nullptr;
}

void CAreasPanel::RefreshGroups()
{
    ListGroups(true);
}

void CAreasPanel::ListGroups(bool bKeepShown)
{
    // The shown group, folder and scroll position are taken before the lists are cleared, so they
    // can be restored below.
    const QString strShownGroup = bKeepShown ? m_pGroupList->currentText() : QString();
    const QString strShownFolder = m_pTextureBrowser->GetFolder();
    const int nShownRow = m_pTextureBrowser->verticalScrollBar()->value();
    {
        const QSignalBlocker blocker(m_pGroupList);
        m_pGroupList->clear();
    }
    const CTemplateModel* pModel = GetModel();
    m_pTextureBrowser->SetModel(pModel);
    m_pTextureBrowser->Reset();
    if (pModel != nullptr) {
        // Groups in name order: the order folder listings give everywhere in
        // the program. The test is the template's own: letter case counts.
        // A template that names no group (every new one) offers them all.
        const QString& strTextures = g_folders.texturesFolder;
        QStringList strFolders;
        ListFolderFiles(strTextures, nullptr, &strFolders, true, false, false);
        QStringList strGroups;
        for (const QString& strName : std::as_const(strFolders)) {
            // MatchesTextureGroup is given the candidate folder's full path with a trailing
            // separator, together with the textures root.
            if (pModel->GetStrings().isEmpty()
                || pModel->MatchesTextureGroup(strTextures + strName + QDir::separator(), strTextures))
                strGroups.append(strName);
        }
        if (!strGroups.isEmpty()) {
            {
                const QSignalBlocker blocker(m_pGroupList);
                m_pGroupList->addItems(strGroups);
                // indexOf gives -1 when the group is gone or was not to be kept, so the first
                // group is shown. For example, a shown group "Stone" that was deleted gives index
                // 0.
                m_pGroupList->setCurrentIndex(std::max(0, static_cast<int>(strGroups.indexOf(strShownGroup))));
            }
            // Called by hand because the combo's signals were blocked while it was filled.
            OnGroupSelChange();
            // The same group listed again keeps its place.
            if (m_pTextureBrowser->GetFolder() == strShownFolder)
                m_pTextureBrowser->verticalScrollBar()->setValue(nShownRow);
        }
    }
    // Always run last, so that the watched paths follow whichever group folder is now loaded.
    WatchFolders();
}

void CAreasPanel::WatchFolders()
{
    QStringList strWanted;
    if (GetModel() != nullptr) {
        // The textures folder is watched for groups that come and go, and the shown group folder
        // for its textures. Cleaned paths are kept once each, and paths that are not existing
        // folders are left out.
        for (const QString& strFolder : { g_folders.texturesFolder, m_pTextureBrowser->GetFolder() }) {
            const QString strClean = QDir::cleanPath(strFolder);
            if (!strFolder.isEmpty() && !strWanted.contains(strClean) && QFileInfo(strClean).isDir())
                strWanted.append(strClean);
        }
    }
    const QStringList strWatched = m_folderWatcher.directories();
    // This compares the lists in order, so an unchanged list skips the remove and add.
    if (strWatched == strWanted)
        return;
    if (!strWatched.isEmpty())
        m_folderWatcher.removePaths(strWatched);
    if (!strWanted.isEmpty())
        m_folderWatcher.addPaths(strWanted);
}

void CAreasPanel::OnAreaSelChange()
{
    CTemplateModel* pModel = GetModel();
    if (pModel == nullptr)
        return;
    // The cached pick is updated even when there is no view to repaint.
    GetSelectedArea();
    if (m_pView == nullptr)
        return;
    // The regions that leave the selection and those that join it are drawn anew.
    const QRegion before = SelectedPixels(*pModel);
    pModel->SelectAreaRegions(m_nSelectedArea);
    m_pView->InvalidateModelRegion(before + SelectedPixels(*pModel));
}

void CAreasPanel::OnGroupSelChange()
{
    const int nGroup = m_pGroupList->currentIndex();
    if (nGroup < 0)
        return;
    QString strFolder = g_folders.texturesFolder + m_pGroupList->itemText(nGroup);
    // The loaded folder gets a trailing separator, and the "*.*" pattern lists every file in it.
    SetTrailingBackslash(strFolder, true);
    m_pTextureBrowser->LoadFolder(strFolder, QStringLiteral("*.*"));
    WatchFolders();
}

void CAreasPanel::OnTextureClicked()
{
    // A file that cannot be decoded gives nothing and changes nothing.
    const QImage image = m_pTextureBrowser->LoadFocusedImage();
    if (image.isNull())
        return;
    ApplyTextureImage(image);
}

void CAreasPanel::ApplyTextureImage(const QImage& image)
{
    CTemplateModel* pModel = GetModel();
    // Only mosavelles take fills, so texture clicks on a plain template are ignored.
    if (pModel == nullptr || pModel->GetDocumentKind() != CTemplateModel::kindMosavelle)
        return;
    GetSelectedArea();
    bool bSet = false;
    const auto setImage = [&](CModelChange&) {
        // Marked even when no area is picked: the click counts as an edit.
        m_pDocument->SetModifiedFlag(true);
        // A null result means no fill was set; the modified flag set above stays set anyway.
        bSet = pModel->SetAreaImage(m_nSelectedArea, image) != nullptr;
    };
    // With a CModelDocument the change goes through RecordEdit under the name "Texture". Otherwise
    // it is applied directly with a CModelChange that is then thrown away.
    if (auto* pModelDocument = qobject_cast<CModelDocument*>(m_pDocument.data())) {
        pModelDocument->RecordEdit(tr("Texture"), true, setImage);
    } else {
        CModelChange unkept;
        setImage(unkept);
    }
    // Nothing is repainted when no fill was set.
    if (!bSet)
        return;
    if (m_pView != nullptr)
        m_pView->InvalidateAreaFill(m_nSelectedArea);
    // Only the picked area's swatch is repainted in the list, not the whole row.
    m_pAreaList->viewport()->update(m_pAreaList->GetSwatchRect(m_nSelectedArea));
}
