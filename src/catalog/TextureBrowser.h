#pragma once

#include "catalog/ThumbBrowser.h"

class CTemplateModel;

// Shows texture images as they are: a large one by its top-left part, a
// small one centred in the picture area.
class CTextureBrowser : public CThumbBrowser {
    Q_OBJECT
public:
    explicit CTextureBrowser(QWidget* pParent = nullptr);

    // The model whose texture groups decide which paths are lower-cased; not owned.
    void SetModel(const CTemplateModel* pModel) { m_pModel = pModel; }
    // The focused cell's file decoded whole; null without a focused cell or
    // when the file cannot be decoded.
    QImage LoadFocusedImage() const;

    // The picture of a texture for a cell of the given size: the part of the
    // image that the picture area shows; null when the file cannot be decoded.
    static QImage MakeTextureThumbnail(const QString& strFilePath, QSize cellSize);

protected:
    bool WantLowerCase(const QString& strPath) const override;
    ThumbnailMaker GetThumbnailMaker() const override;

private:
    const CTemplateModel* m_pModel = nullptr;
};
