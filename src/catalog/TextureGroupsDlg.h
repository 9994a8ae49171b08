#pragma once

#include "catalog/CatalogDialog.h"

class CTextureBrowser;

// Organises the texture catalogue: one level of groups (folders) under the
// textures folder, each holding image files. Every change is made on disk at
// once; OK and Cancel only close the dialog.
class CTextureGroupsDlg : public CCatalogDialog {
    Q_OBJECT
public:
    explicit CTextureGroupsDlg(QWidget* pParent = nullptr);

private:
    CTextureBrowser* m_pThumbs;
};
