#include "export/ExportPicture.h"

#include "model/TemplateModel.h"
#include "platform/ImageWriter.h"
#include "support/PathParts.h"
#include "support/PictureMemory.h"
#include "support/SafeFileWriter.h"
#include "support/WorkControl.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QThreadPool>

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <optional>

namespace {

// Pixels rendered between two looks at the cancel flag: a few milliseconds
// of rendering, while each piece's fixed cost (a box test per region and
// outline) stays small beside it.
constexpr qint64 kRenderPiecePixels = qint64(1) << 20;

// How often the worker looks at the cancel flag while the scale runs.
constexpr std::chrono::milliseconds kScaleWait(5);

// Passes the encoder's bytes to the file and reports how many went; once
// the export is cancelled it refuses them, so the encoder stops at its next
// write with a failure.
class CWatchedDevice : public QIODevice {
public:
    CWatchedDevice(QIODevice& target, const CWorkControl& control)
        : m_target(target)
        , m_control(control)
    {
        open(target.openMode() | QIODevice::Unbuffered);
    }

    bool isSequential() const override { return m_target.isSequential(); }
    qint64 size() const override { return m_target.size(); }
    bool seek(qint64 nPos) override { return m_target.seek(nPos) && QIODevice::seek(nPos); }

protected:
    qint64 readData(char* pData, qint64 nMaxSize) override { return m_target.read(pData, nMaxSize); }

    qint64 writeData(const char* pData, qint64 nSize) override
    {
        if (m_control.IsCancelled()) {
            setErrorString(QStringLiteral("The export was cancelled"));
            return -1;
        }
        const qint64 nWritten = m_target.write(pData, nSize);
        // The encoders tell a refused write by the device's own words.
        if (nWritten != nSize)
            setErrorString(m_target.errorString());
        if (nWritten > 0) {
            m_nWritten += nWritten;
            m_control.Report(kExportWriting, m_nWritten, 0);
        }
        return nWritten;
    }

private:
    QIODevice& m_target;
    const CWorkControl& m_control;
    qint64 m_nWritten = 0;
};

// Renders the model into the picture a piece of rows at a time, with a look
// at the cancel flag before each piece. False when cancelled.
bool RenderPicture(CTemplateModel& model, QImage& picture, const CWorkControl& control)
{
    const int nWidth = picture.width();
    const int nHeight = picture.height();
    const int nRows = static_cast<int>(std::clamp<qint64>(kRenderPiecePixels / nWidth, 1, nHeight));
    QPainter painter(&picture);
    control.Report(kExportRendering, 0, nHeight);
    if (nRows == nHeight) {
        if (control.IsCancelled())
            return false;
        model.Render(painter, true);
        control.Report(kExportRendering, nHeight, nHeight);
        return true;
    }
    // Each piece is drawn as the whole render draws it there.
    for (int y = 0; y < nHeight; y += nRows) {
        if (control.IsCancelled())
            return false;
        const int nPieceRows = std::min(nRows, nHeight - y);
        model.Render(painter, true, QRegion(0, y, nWidth, nPieceRows));
        control.Report(kExportRendering, y + nPieceRows, nHeight);
    }
    return true;
}

// The scales that exports run beside their workers. The global pool, whose
// threads Qt's scale uses, is made first so that it outlives this one, which
// waits at the program's end for a scale that a cancel left running.
QThreadPool& ScalePool()
{
    static QThreadPool* const pGlobalPool = QThreadPool::globalInstance();
    static QThreadPool pool;
    Q_UNUSED(pGlobalPool);
    return pool;
}

// Qt's smooth scale of the picture. It is one call that cannot be stopped,
// and scaling strips apart would give other pixels at every seam, so it
// runs beside the worker, which looks at the cancel flag while it waits. A
// cancel returns at once; the scale finishes on its own and frees what it
// holds. Nothing when cancelled; a null picture when it could not be made.
std::optional<QImage> ScalePicture(const QImage& picture, const QSize& size, const CWorkControl& control)
{
    auto pResult = std::make_shared<std::promise<QImage>>();
    std::future<QImage> scaled = pResult->get_future();
    ScalePool().start([source = picture, size, pResult]() mutable {
        QImage result = source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // The rendered picture goes as soon as the scaled one exists.
        source = QImage();
        pResult->set_value(std::move(result));
    });
    while (scaled.wait_for(kScaleWait) != std::future_status::ready) {
        if (control.IsCancelled())
            return std::nullopt;
    }
    if (control.IsCancelled())
        return std::nullopt;
    return scaled.get();
}

} // namespace

QString ExportTargetPath(const QString& strFileName, const QString& strExportFolder)
{
    if (!GetPathDir(strFileName).isEmpty() || strExportFolder.isEmpty())
        return strFileName;
    if (strExportFolder.endsWith(QLatin1Char('/')) || strExportFolder.endsWith(QDir::separator()))
        return strExportFolder + strFileName;
    return strExportFolder + QDir::separator() + strFileName;
}

CResult<void> ExportPicture(CTemplateModel& model, const QSize& size, const QString& strPath, const QUuid& clsid,
                            const EncoderParameters* pParams, const CWorkControl& control)
{
    const auto Fail = [&](FailureKind kind, const QString& strWhy) {
        return CFailure(kind, QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(strPath), strWhy));
    };
    const QSize modelSize(model.GetWidth(), model.GetHeight());
    if (modelSize.width() <= 0 || modelSize.height() <= 0)
        return Fail(FailureKind::Invalid, QStringLiteral("The picture has no size, so there is nothing to export"));
    if (size.width() <= 0 || size.height() <= 0)
        return Fail(FailureKind::Invalid,
                    QStringLiteral("An export needs a width and a height of at least one pixel, not %1 x %2")
                        .arg(size.width())
                        .arg(size.height()));
    // The rendered and the scaled picture live side by side while scaling: check both before making either.
    const bool bScale = size != modelSize;
    const qint64 nRendered = PictureBytes(modelSize.width(), modelSize.height(), 32);
    const qint64 nScaled = bScale ? PictureBytes(size.width(), size.height(), 32) : 0;
    if (nScaled < 0 || !CanAllocatePictureBytes(nScaled))
        return Fail(FailureKind::OutOfMemory, PictureTooLargeText(size.width(), size.height()));
    if (!CanAllocatePictureBytes(nRendered + nScaled))
        return Fail(FailureKind::OutOfMemory, PictureTooLargeText(modelSize.width(), modelSize.height()));

    QImage picture = CreatePicture(modelSize.width(), modelSize.height(), QImage::Format_RGB32);
    if (picture.isNull())
        return Fail(FailureKind::OutOfMemory, PictureTooLargeText(modelSize.width(), modelSize.height()));
    if (!RenderPicture(model, picture, control))
        return CFailure::Cancelled();
    if (bScale) {
        control.Report(kExportScaling, 0, size.height());
        std::optional<QImage> scaled = ScalePicture(picture, size, control);
        if (!scaled)
            return CFailure::Cancelled();
        // Assigning frees the rendered picture as soon as the scaled one exists.
        picture = std::move(*scaled);
        if (picture.isNull())
            return Fail(FailureKind::OutOfMemory, PictureTooLargeText(size.width(), size.height()));
        control.Report(kExportScaling, size.height(), size.height());
    }
    if (control.IsCancelled())
        return CFailure::Cancelled();

    // The picture goes to a temporary file beside the target that replaces it only when complete.
    CSafeFileWriter writer(strPath);
    if (const CResult<void> opened = writer.Open(); !opened)
        return Fail(FailureKind::FileError, opened.Failure().Message());
    QString strWhy;
    {
        CWatchedDevice device(writer.Device(), control);
        control.Report(kExportWriting, 0, 0);
        if (!WriteImage(picture, device, clsid, pParams, strWhy)) {
            if (control.IsCancelled())
                return CFailure::Cancelled();
            return Fail(FailureKind::FileError, strWhy);
        }
    }
    picture = QImage();
    // A cancel that came after the encoder's last write still keeps the old file.
    if (control.IsCancelled())
        return CFailure::Cancelled();
    if (const CResult<void> committed = writer.Commit(&control); !committed) {
        if (committed.IsCancelled())
            return committed;
        return Fail(FailureKind::FileError, committed.Failure().Message());
    }
    return {};
}
