#include "export/ExportPicture.h"

#include "model/TemplateModel.h"
#include "platform/ImageWriter.h"
#include "support/PathParts.h"
#include "support/PictureMemory.h"
#include "support/Progress.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSaveFile>

QString ExportTargetPath(const QString& strFileName, const QString& strExportFolder)
{
    if (!GetPathDir(strFileName).isEmpty() || strExportFolder.isEmpty())
        return strFileName;
    if (strExportFolder.endsWith(QLatin1Char('/')) || strExportFolder.endsWith(QDir::separator()))
        return strExportFolder + strFileName;
    return strExportFolder + QDir::separator() + strFileName;
}

bool ExportPicture(CTemplateModel& model, const QSize& size, const QString& strPath, const QUuid& clsid,
                   const EncoderParameters* pParams, QString& strError, IProgress* pProgress)
{
    const auto Fail = [&](const QString& strWhy) {
        strError = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(strPath), strWhy);
        return false;
    };
    const QSize modelSize(model.GetWidth(), model.GetHeight());
    if (modelSize.width() <= 0 || modelSize.height() <= 0)
        return Fail(QStringLiteral("The picture has no size, so there is nothing to export"));
    if (size.width() <= 0 || size.height() <= 0)
        return Fail(QStringLiteral("An export needs a width and a height of at least one pixel, not %1 x %2")
                        .arg(size.width())
                        .arg(size.height()));
    // The rendered and the scaled picture live side by side while scaling: check both before making either.
    const bool bScale = size != modelSize;
    const qint64 nRendered = PictureBytes(modelSize.width(), modelSize.height(), 32);
    const qint64 nScaled = bScale ? PictureBytes(size.width(), size.height(), 32) : 0;
    if (nScaled < 0 || !CanAllocatePictureBytes(nScaled))
        return Fail(PictureTooLargeText(size.width(), size.height()));
    if (!CanAllocatePictureBytes(nRendered + nScaled))
        return Fail(PictureTooLargeText(modelSize.width(), modelSize.height()));

    UpdateProgress(pProgress, QStringLiteral("Exporting..."), 0, 3, 1, 0);
    QImage picture = CreatePicture(modelSize.width(), modelSize.height(), QImage::Format_RGB32);
    if (picture.isNull())
        return Fail(PictureTooLargeText(modelSize.width(), modelSize.height()));
    {
        QPainter painter(&picture);
        model.Render(painter, true);
    }
    StepProgress(pProgress);
    if (bScale) {
        // Assigning frees the rendered picture as soon as the scaled one exists.
        picture = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (picture.isNull())
            return Fail(PictureTooLargeText(size.width(), size.height()));
    }
    StepProgress(pProgress);

    // The picture goes to a temporary file beside the target that replaces it only when complete.
    QSaveFile file(strPath);
    if (!file.open(QIODevice::WriteOnly))
        return Fail(file.errorString());
    QString strWhy;
    if (!WriteImage(picture, file, clsid, pParams, strWhy))
        return Fail(strWhy);
    picture = QImage();
    if (!file.commit())
        return Fail(file.errorString());
    StepProgress(pProgress);
    return true;
}
