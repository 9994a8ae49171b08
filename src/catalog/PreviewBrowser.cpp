/*
 * Makes thumbnails of template and mosavelle files from the preview each file stores. The static
 * maker is handed to CThumbBrowser as a plain function pointer.
 */
#include "catalog/PreviewBrowser.h"

#include "model/TemplateModel.h"

#include <algorithm>

CPreviewBrowser::CPreviewBrowser(QWidget* pParent)
    : CThumbBrowser(pParent)
{
}

QImage CPreviewBrowser::MakePreviewThumbnail(const QString& strFilePath, QSize cellSize)
{
    const QSize area(cellSize.width() - 10, cellSize.height() - 30);
    if (area.isEmpty())
        return {};
    // Reads the preview near the start of the file, never the rest.
    const QImage preview = CTemplateModel::LoadFileThumbnail(strFilePath);
    if (preview.isNull())
        return {};
    // The smaller ratio keeps the aspect. A 110 by 130 cell gives a 100 by 100 area, so a 200 by
    // 100 preview scales by 0.5 to 100 by 50, and a 50 by 25 one scales by 2 to the same size.
    const double dScale = std::min(double(area.width()) / preview.width(), double(area.height()) / preview.height());
    const int nWidth = static_cast<int>(preview.width() * dScale);
    const int nHeight = static_cast<int>(preview.height() * dScale);
    if (nWidth <= 0 || nHeight <= 0)
        return {};
    const QImage scaled = preview.scaled(nWidth, nHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return scaled.convertToFormat(scaled.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                           : QImage::Format_RGB32);
}

CThumbBrowser::ThumbnailMaker CPreviewBrowser::GetThumbnailMaker() const
{
    return &CPreviewBrowser::MakePreviewThumbnail;
}
