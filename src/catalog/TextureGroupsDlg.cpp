#include "catalog/TextureGroupsDlg.h"

#include "app/FolderSettings.h"
#include "catalog/DialogUnits.h"
#include "catalog/FolderTree.h"
#include "catalog/TextureBrowser.h"

#include <QPushButton>

namespace {

// Counts the openings of this kind's name dialog for as long as the program runs.
int s_nGroupProposal = 1;

CCatalogDialog::TreeKind GroupsKind()
{
    CCatalogDialog::TreeKind kind;
    kind.strRootText = CTextureGroupsDlg::tr("Textures");
    kind.strNewCaption = CTextureGroupsDlg::tr("Enter group name");
    kind.strNewLabel = CTextureGroupsDlg::tr("Group name:");
    kind.strProposal = QStringLiteral("Group%1");
    kind.strDeleteQuestion = CTextureGroupsDlg::tr("Would you like to delete selected group and all it's textures?");
    kind.bOneLevel = true;
    return kind;
}

QPushButton* AddButton(QWidget* pParent, const QString& strText, const QRect& rect)
{
    auto* pButton = new QPushButton(strText, pParent);
    pButton->setGeometry(rect);
    return pButton;
}

} // namespace

CTextureGroupsDlg::CTextureGroupsDlg(QWidget* pParent)
    : CCatalogDialog(g_folders.texturesFolder, GroupsKind(), s_nGroupProposal, pParent)
    , m_pThumbs(new CTextureBrowser(this))
{
    setWindowTitle(tr("Textures groups"));
    setFixedSize(DialogSize(472, 223));
    Tree()->setGeometry(DialogRect(7, 7, 149, 179));
    m_pThumbs->setGeometry(DialogRect(161, 7, 304, 179));

    QPushButton* pNewGroup = AddButton(this, tr("C&reate new group"), DialogRect(7, 187, 71, 14));
    QPushButton* pDeleteGroup = AddButton(this, tr("De&lete group"), DialogRect(85, 187, 71, 14));
    QPushButton* pAddTextures = AddButton(this, tr("&Add textures..."), DialogRect(161, 187, 78, 14));
    QPushButton* pDeleteTexture = AddButton(this, tr("&Delete texture"), DialogRect(243, 187, 78, 14));
    QPushButton* pOk = AddButton(this, tr("&OK"), DialogRect(7, 202, 50, 14));
    pOk->setDefault(true);
    QPushButton* pCancel = AddButton(this, tr("&Cancel"), DialogRect(415, 202, 50, 14));

    connect(pNewGroup, &QPushButton::clicked, this, &CTextureGroupsDlg::OnNewFolder);
    connect(pDeleteGroup, &QPushButton::clicked, this, &CTextureGroupsDlg::OnDeleteFolder);
    connect(pAddTextures, &QPushButton::clicked, this, [this] {
        OnAddFiles({tr("All available formats (*.bmp *.gif *.jpeg *.jpg *.png *.tiff *.emf)"), tr("All files (*)")},
                   QString());
    });
    connect(pDeleteTexture, &QPushButton::clicked, this,
            [this] { OnDeleteFiles(tr("Would you like to delete selected texture?")); });
    connect(pOk, &QPushButton::clicked, this, &CTextureGroupsDlg::accept);
    connect(pCancel, &QPushButton::clicked, this, &CTextureGroupsDlg::reject);

    InitCatalog(m_pThumbs, QStringLiteral("*.*"));
}
