/*
 * Supplies the texture catalogue's cell pictures and the focused image. The base browser runs the
 * static maker that GetThumbnailMaker returns for each file it requests. A listed path is
 * lower-cased only when the attached model places it in a texture group under the textures folder.
 */
#include "catalog/TextureBrowser.h"

#include "model/TemplateModel.h"
#include "settings/FolderSettings.h"

#include <QImageReader>

#include <algorithm>

CTextureBrowser::CTextureBrowser(QWidget* pParent)
    : CThumbBrowser(pParent)
{
}

QImage CTextureBrowser::LoadFocusedImage() const
{
    const QString strPath = GetFocusedPath();
    if (strPath.isEmpty())
        return {};
    QImageReader reader(strPath);
    return reader.read();
}

QImage CTextureBrowser::MakeTextureThumbnail(const QString& strFilePath, QSize cellSize)
{
    // The picture area is the cell less 10 pixels across and 30 down, the same as the browser's
    // picture area. A 50 by 50 cell gives 40 by 20, and a cell 10 or fewer pixels wide gives an
    // empty area and a null picture.
    const QSize area(cellSize.width() - 10, cellSize.height() - 30);
    if (area.isEmpty())
        return {};
    QImageReader reader(strFilePath);
    const QSize size = reader.size();
    // Decoding only the shown top-left part keeps large photographs cheap;
    // a reader that cannot tell the size reads the whole image.
    if (size.isValid())
        reader.setClipRect(QRect(0, 0, std::min(size.width(), area.width()), std::min(size.height(), area.height())));
    QImage image = reader.read();
    if (image.isNull())
        return {};
    if (!size.isValid())
        image = image.copy(0, 0, std::min(image.width(), area.width()), std::min(image.height(), area.height()));
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}

bool CTextureBrowser::WantLowerCase(const QString& strPath) const
{
    // Without a model, no path is lower-cased.
    return m_pModel && m_pModel->MatchesTextureGroup(strPath, g_folders.texturesFolder);
}

CThumbBrowser::ThumbnailMaker CTextureBrowser::GetThumbnailMaker() const
{
    return &CTextureBrowser::MakeTextureThumbnail;
}
