#pragma once

#include <QDialog>
#include <QFileSystemWatcher>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>

class CAreaListBox;
class CDocument;
class CTemplateModel;
class CTextureBrowser;
class CTintoveraViewBase;
class CView;
class QComboBox;

// The modeless "Areas" tool window of the main frame. It lists the areas of
// the document whose view last had the focus and, below them, the textures
// of the groups that document's template allows. Picking an area selects its
// regions in the view; clicking a texture gives the picked area that texture
// as its fill (mosavelles only). A template that names no group offers every
// group. The groups and textures follow the textures folder as it changes on
// disk, whoever changes it. Esc and the close box only hide it.
class CAreasPanel : public QDialog {
    Q_OBJECT
public:
    static constexpr int kCellWidth = 100;
    static constexpr int kCellHeight = 75;

    explicit CAreasPanel(QWidget* pParent = nullptr);

    // Shows the document's areas, the view being the one to repaint; null
    // for all three empties the panel. Without bForce a call for the
    // document already shown changes nothing.
    void SetDocument(CDocument* pDocument, CTemplateModel* pModel, CView* pView, bool bForce);
    // The index of the area picked in the list, or -1.
    int GetSelectedArea();
    // The document shown, or null.
    CDocument* GetDocument() const { return m_pDocument; }
    // The model shown, or null.
    CTemplateModel* GetModel() const;
    // Lists again the texture groups the model allows and shows the textures
    // of the group shown before, or of the first one when that has gone.
    void RefreshGroups();

    CAreaListBox* GetAreaList() const { return m_pAreaList; }
    QComboBox* GetGroupList() const { return m_pGroupList; }
    CTextureBrowser* GetTextureBrowser() const { return m_pTextureBrowser; }

private:
    // Lists the groups; the group shown before stays shown with bKeepShown.
    void ListGroups(bool bKeepShown);
    // Watches the textures folder and the shown group's folder, nothing else.
    void WatchFolders();
    void OnAreaSelChange();
    void OnGroupSelChange();
    void OnTextureClicked();
    void ApplyTextureImage(const QImage& image);

    QComboBox* m_pGroupList;
    CAreaListBox* m_pAreaList;
    int m_nSelectedArea = -1;
    QPointer<CTintoveraViewBase> m_pView;
    CTextureBrowser* m_pTextureBrowser;
    QPointer<CDocument> m_pDocument;
    CTemplateModel* m_pModel = nullptr;
    // Empties the panel should the document go before its views let it go.
    QMetaObject::Connection m_documentGone;
    QMetaObject::Connection m_groupsChanged;
    QFileSystemWatcher m_folderWatcher;
    // Gathers the bursts of changes a copy or a download makes into one listing.
    QTimer m_folderChangeTimer;
};
