/*
 * Builds the texture-groups dialog on the shared catalogue dialog. GroupsKind describes this tree:
 * root text, prompts, a proposed-name pattern, one level of folders and the remembered last
 * folder. The base constructor receives that description together with the textures folder and the
 * shared proposal counter. The constructor then creates the buttons, lays them out around a
 * texture browser and wires each one to a base-class handler. InitCatalog runs last, once the
 * browser, layout and connections exist.
 */
#include "catalog/TextureGroupsDlg.h"

#include "catalog/DialogUnits.h"
#include "catalog/TextureBrowser.h"
#include "settings/FolderSettings.h"
#include "settings/PickerFolders.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>

namespace {

// Counts the openings of this kind's name dialog for as long as the program runs.
int g_nNextGroupProposal = 1;

CCatalogDialog::TreeKind GroupsKind()
{
    CCatalogDialog::TreeKind kind;
    kind.strRootText = CTextureGroupsDlg::tr("Textures");
    kind.strNewCaption = CTextureGroupsDlg::tr("Enter group name");
    kind.strNewLabel = CTextureGroupsDlg::tr("Group name:");
    kind.strProposal = QStringLiteral("Group%1");
    kind.strDeleteQuestion = CTextureGroupsDlg::tr("Would you like to delete selected group and all it's textures?");
    kind.bOneLevel = true;
    // A pointer to the shared picker-folder record, so the dialog reaches the remembered textures
    // folder in place.
    kind.pLastFolder = &g_pickerFolders.strTextures;
    return kind;
}

} // namespace

CTextureGroupsDlg::CTextureGroupsDlg(QWidget* pParent)
    : CCatalogDialog(g_folders.texturesFolder, GroupsKind(), g_nNextGroupProposal, pParent)
    , m_pThumbs(new CTextureBrowser(this))
{
    setWindowTitle(tr("Textures groups"));
    auto* pNewGroup = new QPushButton(tr("C&reate new group"), this);
    auto* pDeleteGroup = new QPushButton(tr("De&lete group"), this);
    auto* pAddTextures = new QPushButton(tr("&Add textures..."), this);
    auto* pDeleteTexture = new QPushButton(tr("&Delete texture"), this);
    auto* pOk = new QPushButton(tr("&OK"), this);
    pOk->setDefault(true);
    auto* pCancel = new QPushButton(tr("&Cancel"), this);

    // The browser's size comes from dialog units, and the two button lists are passed in the order
    // they are created.
    QGridLayout* pLayout = CreateCatalogLayout(m_pThumbs, DialogSize(304, 179), { pNewGroup, pDeleteGroup },
                                               { pAddTextures, pDeleteTexture });
    auto* pBottom = new QHBoxLayout;
    pBottom->addWidget(pOk);
    pBottom->addStretch();
    pBottom->addWidget(pCancel);
    // The OK and Cancel row goes into row 2 of the grid this returns, spanning two columns, with a
    // stretch between the buttons.
    pLayout->addLayout(pBottom, 2, 0, 1, 2);

    connect(pNewGroup, &QPushButton::clicked, this, &CTextureGroupsDlg::OnNewFolder);
    connect(pDeleteGroup, &QPushButton::clicked, this, &CTextureGroupsDlg::OnDeleteFolder);
    connect(pAddTextures, &QPushButton::clicked, this, [this] {
        // The filter list offers the image formats first and any file second; the empty string is
        // passed to OnAddFiles as it is.
        OnAddFiles({ tr("All available formats (*.bmp *.gif *.jpeg *.jpg *.png *.tiff *.emf)"), tr("All files (*)") },
                   QString());
    });
    connect(pDeleteTexture, &QPushButton::clicked, this,
            [this] { OnDeleteFiles(tr("Would you like to delete selected texture?")); });
    connect(pOk, &QPushButton::clicked, this, &CTextureGroupsDlg::accept);
    connect(pCancel, &QPushButton::clicked, this, &CTextureGroupsDlg::reject);

    // Called after every widget and connection exists; the mask *.* is the one the browser's
    // folder listing filters by.
    InitCatalog(m_pThumbs, QStringLiteral("*.*"));
}
