// Rendering of the model and the building of its outline mask.
#include "model/TemplateModel.h"

#include "model/ViewPort.h"
#include "support/PictureMemory.h"
#include "support/Prompter.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

const QColor kSelectionRed(255, 0, 0);

// A template is the entered size plus this margin on each side.
constexpr int kMargin = 10;
// A pixel of the rasterized outlines is white (inside a cell) from this average brightness on.
constexpr int kWhitePercent = 40;

// The union of the outlines' integer boxes (left and top floored, right and
// bottom ceiled), kept in double so that huge drawings keep their true size.
// As for rectangles, a box without width and height adds nothing.
struct BoundsUnion {
    double dLeft = 0;
    double dTop = 0;
    double dRight = 0;
    double dBottom = 0;
};

BoundsUnion UnionOfBounds(const std::vector<std::unique_ptr<COutline>>& outlines)
{
    BoundsUnion united;
    bool bAny = false;
    for (const auto& pOutline : outlines) {
        const CGraphicsPath& path = pOutline->GetPath();
        if (path.GetPointCount() == 0)
            continue;
        const QRectF box = path.GetBounds();
        const double dLeft = std::floor(box.left());
        const double dTop = std::floor(box.top());
        const double dRight = std::ceil(box.right());
        const double dBottom = std::ceil(box.bottom());
        if (!std::isfinite(dLeft) || !std::isfinite(dTop) || !std::isfinite(dRight) || !std::isfinite(dBottom)
            || (dLeft == dRight && dTop == dBottom))
            continue;
        if (!bAny) {
            united = { dLeft, dTop, dRight, dBottom };
            bAny = true;
            continue;
        }
        united.dLeft = std::min(united.dLeft, dLeft);
        united.dTop = std::min(united.dTop, dTop);
        united.dRight = std::max(united.dRight, dRight);
        united.dBottom = std::max(united.dBottom, dBottom);
    }
    return united;
}

// Packs one row of the rasterized picture into mask bits, a byte at a time.
void ThresholdRow(const QRgb* pPixels, int nWidth, uchar* pMaskRow)
{
    // (byte * 100) >> 8 for every byte value, as the percentage of a colour channel.
    static const std::array<int, 256> percent = [] {
        std::array<int, 256> table {};
        for (int v = 0; v < 256; ++v)
            table[static_cast<size_t>(v)] = (v * 100) >> 8;
        return table;
    }();
    for (int nByte = 0; nByte * 8 < nWidth; ++nByte) {
        uchar bits = 0;
        const int nEnd = std::min(8, nWidth - nByte * 8);
        for (int i = 0; i < nEnd; ++i) {
            const QRgb rgb = pPixels[nByte * 8 + i];
            const int nSum = percent[static_cast<size_t>(qBlue(rgb))] + percent[static_cast<size_t>(qGreen(rgb))]
                + percent[static_cast<size_t>(qRed(rgb))];
            if (nSum / 3 >= kWhitePercent)
                bits |= static_cast<uchar>(0x80 >> i);
        }
        pMaskRow[nByte] = bits;
    }
}

} // namespace

void CTemplateModel::DrawOutlines(QPainter& painter, float fPenWidth, bool bAntiAlias) const
{
    QPen pen(Qt::black, fPenWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    if (bAntiAlias)
        painter.setRenderHint(QPainter::Antialiasing, true);
    for (const auto& pOutline : m_outlines)
        painter.drawPath(pOutline->GetPath().ToPainterPath());
}

const QImage* CTemplateModel::FindRegionFill(const QString& strName, bool& bChanged) const
{
    bChanged = false;
    for (const CArea& area : m_areas) {
        if (!area.GetMembers().contains(strName))
            continue;
        bChanged = area.IsFillChanged();
        if (area.GetFillImage() != nullptr)
            return area.GetFillImage();
    }
    return nullptr;
}

void CTemplateModel::Render(QPainter& painter, bool bExport)
{
    // The mask covers the whole picture, white where it is not black.
    if (!bExport && !m_mask.IsNull() && m_mask.GetWidth() >= m_nWidth && m_mask.GetHeight() >= m_nHeight) {
        painter.drawImage(0, 0, m_mask.GetColourImage());
    } else {
        painter.fillRect(QRect(0, 0, m_nWidth, m_nHeight), Qt::white);
        if (!bExport && !m_mask.IsNull())
            painter.drawImage(0, 0, m_mask.GetColourImage());
    }
    for (const auto& pRegion : m_regions) {
        bool bChanged = false;
        const QImage* pFill = FindRegionFill(pRegion->GetName(), bChanged);
        const QRegion& region = pRegion->GetRegion().GetRegion();
        const QRect box = pRegion->GetRegion().GetRgnBox();
        if (pRegion->IsSelected() && !bExport && !m_bCorrectionMode && pFill == nullptr) {
            for (const QRect& rect : region)
                painter.fillRect(rect, kSelectionRed);
            continue;
        }
        if (pFill == nullptr)
            continue;
        QImage* pBitmap = pRegion->GetFillBitmap();
        if (bChanged) {
            pBitmap = pRegion->CreateFillBitmap();
            if (pBitmap != nullptr) {
                // The tiles start at the corner of the region's box.
                QPainter fillPainter(pBitmap);
                const QBrush texture(*pFill);
                for (const QRect& rect : region.translated(-box.topLeft()))
                    fillPainter.fillRect(rect, texture);
            }
        }
        // A region whose area had its flag cleared before it joined has no fill yet.
        if (pBitmap == nullptr)
            continue;
        // Each rectangle of the region shows its part of the fill: the same as
        // clipping to the region, without the cost of a clip.
        for (const QRect& rect : region)
            painter.drawImage(rect.topLeft(), *pBitmap, rect.translated(-box.topLeft()));
    }
    if (m_bSmoothLines || bExport)
        DrawOutlines(painter, 1.0f, m_bSmoothLines);
    for (CArea& area : m_areas)
        area.ClearFillChanged();
}

void CTemplateModel::FitOutlines(int x, int y, int nWidth, int nHeight)
{
    const BoundsUnion united = UnionOfBounds(m_outlines);
    const double sx = (united.dRight - united.dLeft) / nWidth;
    const double sy = (united.dBottom - united.dTop) / nHeight;
    const double s = sx >= sy ? sx : sy;
    // Nothing to scale without outlines or without room.
    if (!(s > 0) || !std::isfinite(s))
        return;
    const QTransform scale = QTransform::fromScale(1 / s, 1 / s);
    for (const auto& pOutline : m_outlines)
        pOutline->GetPath().Transform(scale);
    const BoundsUnion scaled = UnionOfBounds(m_outlines);
    // Halves of the spare room, truncated toward zero.
    const double dx = std::trunc((nWidth - (scaled.dRight - scaled.dLeft)) / 2) + x - scaled.dLeft;
    const double dy = y + std::trunc((nHeight - (scaled.dBottom - scaled.dTop)) / 2) - scaled.dTop;
    const QTransform move = QTransform::fromTranslate(dx, dy);
    for (const auto& pOutline : m_outlines)
        pOutline->GetPath().Transform(move);
}

bool CTemplateModel::BuildMask()
{
    int nWidth = 0;
    int nHeight = 0;
    if (!AppPrompter().AskTemplateSize(nWidth, nHeight)) {
        Reset();
        m_loadResult = LoadResult::cancelled;
        return false;
    }
    // The outlines are drawn into a colour picture and thresholded into the
    // mask: both must fit before anything of the model changes.
    const qint64 nFullWidth = static_cast<qint64>(nWidth) + 2 * kMargin;
    const qint64 nFullHeight = static_cast<qint64>(nHeight) + 2 * kMargin;
    const qint64 nMaskBytes = PictureBytes(nFullWidth, nFullHeight, 1);
    const qint64 nPictureBytes = PictureBytes(nFullWidth, nFullHeight, 32);
    QImage picture;
    CMonoBitmap mask;
    if (nFullWidth <= std::numeric_limits<int>::max() && nFullHeight <= std::numeric_limits<int>::max()
        && nMaskBytes >= 0 && nPictureBytes >= 0 && CanAllocatePictureBytes(nMaskBytes + nPictureBytes)) {
        picture = CreatePicture(static_cast<int>(nFullWidth), static_cast<int>(nFullHeight), QImage::Format_RGB32);
        if (!picture.isNull())
            mask.Create(static_cast<int>(nFullWidth), static_cast<int>(nFullHeight));
    }
    if (mask.IsNull()) {
        m_loadResult = LoadResult::tooLarge;
        AppPrompter().ShowMessage(PictureTooLargeText(nFullWidth, nFullHeight), QString(), MessageButtons::Ok);
        return false;
    }

    m_nHeight = static_cast<int>(nFullHeight);
    m_nWidth = static_cast<int>(nFullWidth);
    const std::unique_ptr<IProgress> pProgress = AppPrompter().BeginProgress(QStringLiteral("Resizing..."));
    FitOutlines(kMargin, kMargin, m_nWidth - 2 * kMargin, m_nHeight - 2 * kMargin);

    picture.fill(Qt::white);
    {
        // The aliased stroke closes every pixel it touches; the anti-aliased
        // one adds the pixels it darkens enough.
        QPainter painter(&picture);
        DrawOutlines(painter, 1.0f, false);
        DrawOutlines(painter, 1.0f, true);
    }
    if (pProgress)
        pProgress->SetText(QStringLiteral("Creating bitmap..."));
    QImage& maskImage = mask.GetImage();
    for (int y = 0; y < m_nHeight; ++y)
        ThresholdRow(reinterpret_cast<const QRgb*>(picture.constScanLine(y)), m_nWidth, maskImage.scanLine(y));
    m_mask = std::move(mask);
    m_loadResult = LoadResult::loaded;
    UpdateViewScrollSizes();
    return true;
}

void CTemplateModel::UpdateViewScrollSizes()
{
    if (m_pView == nullptr || !m_pView->HasWindow())
        return;
    m_pView->SetScrollSizes(QSize(m_nWidth, m_nHeight), m_pView->GetClientSize(), QSize(10, 10));
    m_pView->SetRedraw();
    m_pView->InvalidateAll(true);
}

QImage CTemplateModel::RenderThumbnail()
{
    if (m_nWidth <= 0 || m_nHeight <= 0)
        return {};
    QImage picture(m_nWidth, m_nHeight, QImage::Format_RGB16);
    {
        QPainter painter(&picture);
        painter.fillRect(picture.rect(), Qt::white);
        Render(painter, true);
    }
    int nThumbWidth = 100;
    int nThumbHeight = 100;
    if (m_nHeight < m_nWidth)
        nThumbHeight = static_cast<int>(static_cast<double>(m_nHeight) / m_nWidth * 100);
    else if (m_nWidth < m_nHeight)
        nThumbWidth = static_cast<int>(static_cast<double>(m_nWidth) / m_nHeight * 100);
    if (nThumbWidth <= 0 || nThumbHeight <= 0)
        return {};
    return picture.scaled(nThumbWidth, nThumbHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
