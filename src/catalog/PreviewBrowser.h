#pragma once

#include "catalog/ThumbBrowser.h"

// Shows the preview picture stored in each template or mosavelle file,
// scaled to fit the picture area, enlarged as well as reduced.
class CPreviewBrowser : public CThumbBrowser {
    Q_OBJECT
public:
    explicit CPreviewBrowser(QWidget* pParent = nullptr);

    // The stored preview scaled for a cell of the given size; null when the
    // file holds no readable preview.
    static QImage MakePreviewThumbnail(const QString& strFilePath, QSize cellSize);

protected:
    ThumbnailMaker GetThumbnailMaker() const override;
};
