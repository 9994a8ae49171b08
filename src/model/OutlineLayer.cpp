/*
 * Draws all outlines once, antialiased, into an 8-bit coverage picture and keeps only its nonzero
 * pixels as runs with their coverage bytes, grouped by vertical strips of kStripWidth columns and
 * then by row. Composite darkens a region of the painter's target with them: it writes straight
 * into the pixels of an RGB16, RGB32 or premultiplied ARGB32 raster QImage when the painter's
 * state allows, and otherwise draws Alpha8 images rebuilt from the runs. Nothing is drawn until
 * Prepare succeeds, and Invalidate frees the runs so the next Prepare redraws. m_starts holds
 * height + 1 offsets into m_runs for each strip.
 */
#include "model/OutlineLayer.h"

#include "model/Outline.h"
#include "support/PictureMemory.h"
#include "support/WorkControl.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include <algorithm>

namespace {

// x / 255 rounded to nearest, exact for every x up to 255 * 255.
inline uint Div255(uint x)
{
    // Div255(128): x becomes 256, 256 + 1 = 257, and 257 >> 8 = 1, matching 128 / 255 ≈ 0.5
    // rounded; for 65025 it gives 255.
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// Black over the pixels at the coverage; a clear pixel keeps its value.
void DarkenRgb16(quint16* pPixels, const uchar* pCover, int nCount)
{
    for (int i = 0; i < nCount; ++i) {
        // Each channel is scaled in its own bit width, so red 31 at coverage 128 keeps 127 and
        // becomes Div255(3937) = 15.
        const uint nKeep = 255u - pCover[i];
        const uint nPixel = pPixels[i];
        const uint r = Div255((nPixel >> 11) * nKeep);
        const uint g = Div255(((nPixel >> 5) & 0x3f) * nKeep);
        const uint b = Div255((nPixel & 0x1f) * nKeep);
        pPixels[i] = static_cast<quint16>((r << 11) | (g << 5) | b);
    }
}

// Premultiplied (or opaque) 32-bit pixels.
void DarkenRgb32(QRgb* pPixels, const uchar* pCover, int nCount)
{
    for (int i = 0; i < nCount; ++i) {
        const uint nAlpha = pCover[i];
        const uint nKeep = 255u - nAlpha;
        const QRgb pixel = pPixels[i];
        // Source-over of black at alpha nAlpha on premultiplied pixels: colour times (1 − a),
        // alpha a + alpha × (1 − a), so an opaque pixel keeps alpha 255.
        pPixels[i] = (Div255(qAlpha(pixel) * nKeep) + nAlpha) << 24 | Div255(qRed(pixel) * nKeep) << 16
                     | Div255(qGreen(pixel) * nKeep) << 8 | Div255(qBlue(pixel) * nKeep);
    }
}

} // namespace

QImage* COutlineLayer::DirectTarget(QPainter& painter)
{
    QPaintEngine* pEngine = painter.paintEngine();
    QPaintDevice* pDevice = painter.device();
    // Only a raster engine painting into a QImage has pixels that can be written directly.
    if (pEngine == nullptr || pEngine->type() != QPaintEngine::Raster || pDevice == nullptr
        || pDevice->devType() != QInternal::Image)
        return nullptr;
    // Direct writes bypass clipping, composition, opacity and transform, so any of these forces
    // the drawImage path.
    if (painter.hasClipping() || painter.compositionMode() != QPainter::CompositionMode_SourceOver
        || painter.opacity() != 1.0 || !painter.deviceTransform().isIdentity())
        return nullptr;
    auto* pImage = static_cast<QImage*>(pDevice);
    // A picture shared with a copy would be copied by bits(), away from the painter.
    if (!pImage->isDetached() || pImage->devicePixelRatio() != 1.0)
        return nullptr;
    // The formats DarkenRgb16 and DarkenRgb32 handle; any other format falls back.
    switch (pImage->format()) {
    case QImage::Format_RGB16:
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return pImage;
    default:
        return nullptr;
    }
}

const qint64* COutlineLayer::StripStarts(int nStrip) const
{
    // Strip s's offsets begin at s × (height + 1); row y's runs run from entry y up to entry y +
    // 1.
    return m_starts.data() + static_cast<size_t>(nStrip) * (static_cast<size_t>(m_size.height()) + 1);
}

void COutlineLayer::Invalidate()
{
    m_bReady = false;
    m_starts = {};
    m_runs = {};
    m_alpha = {};
}

bool COutlineLayer::Prepare(const std::vector<std::unique_ptr<COutline>>& outlines, const QSize& size,
                            qint64 nHeldBytes, const CWorkControl* pControl)
{
    const auto cancelled = [pControl] { return pControl != nullptr && pControl->IsCancelled(); };
    // Runs are reused whenever the size matches; only Invalidate forces a redraw.
    if (m_bReady && m_size == size)
        return true;
    Invalidate();
    // The strokes are drawn into a whole picture once, and its covered runs kept.
    const qint64 nBytes = PictureBytes(size.width(), size.height(), 8);
    // Refuses before allocating when the size is empty, a byte count is negative or the held bytes
    // plus the picture cannot be allocated.
    if (size.isEmpty() || nBytes < 0 || nHeldBytes < 0 || !CanAllocatePictureBytes(nHeldBytes + nBytes))
        return false;
    QImage coverage = CreatePicture(size.width(), size.height(), QImage::Format_Alpha8);
    if (coverage.isNull())
        return false;
    coverage.fill(0);
    {
        // The pen the view's smooth lines have always had.
        QPainter painter(&coverage);
        painter.setPen(QPen(Qt::black, 1.0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        painter.setBrush(Qt::NoBrush);
        painter.setRenderHint(QPainter::Antialiasing, true);
        for (const auto& pOutline : outlines) {
            // Invalidate has already run, so a cancel leaves the layer empty.
            if (cancelled())
                return false;
            painter.drawPath(pOutline->GetPath().ToPainterPath());
        }
    }
    // Strip by strip, and in a strip row by row: a rectangle's rows within
    // a strip find their runs and coverage one after another in memory.
    const int nStrips = (size.width() + kStripWidth - 1) / kStripWidth;
    m_starts.reserve(static_cast<size_t>(nStrips) * (static_cast<size_t>(size.height()) + 1));
    for (int nStrip = 0; nStrip < nStrips; ++nStrip) {
        if (cancelled()) {
            Invalidate();
            return false;
        }
        const int nLeft = nStrip * kStripWidth;
        const int nRight = std::min(nLeft + kStripWidth, size.width());
        for (int y = 0; y < size.height(); ++y) {
            m_starts.push_back(static_cast<qint64>(m_runs.size()));
            const uchar* pRow = coverage.constScanLine(y);
            int x = nLeft;
            while (x < nRight) {
                if (pRow[x] == 0) {
                    ++x;
                    continue;
                }
                const int nStart = x;
                while (x < nRight && pRow[x] != 0)
                    ++x;
                // A run keeps its start, its length and the offset in m_alpha where its coverage
                // bytes begin.
                m_runs.push_back({ nStart, x - nStart, static_cast<qint64>(m_alpha.size()) });
                m_alpha.insert(m_alpha.end(), pRow + nStart, pRow + x);
            }
        }
        // The strip's closing offset bounds its last row.
        m_starts.push_back(static_cast<qint64>(m_runs.size()));
    }
    // GetBytes counts capacity, so spare room is released once all runs are in.
    m_runs.shrink_to_fit();
    m_alpha.shrink_to_fit();
    m_size = size;
    m_bReady = true;
    return true;
}

qint64 COutlineLayer::GetBytes() const
{
    return static_cast<qint64>(m_starts.capacity() * sizeof(qint64) + m_runs.capacity() * sizeof(Run)
                               + m_alpha.capacity());
}

void COutlineLayer::Composite(QPainter& painter, const QRegion& area) const
{
    const QRegion part = area & QRect(QPoint(0, 0), m_size);
    if (!m_bReady || part.isEmpty())
        return;
    QImage* pTarget = DirectTarget(painter);
    // Fallback: each rectangle is drawn as an Alpha8 image of its coverage, and the painter
    // composites it.
    if (pTarget == nullptr || !pTarget->rect().contains(part.boundingRect())) {
        for (const QRect& rect : part)
            painter.drawImage(rect.topLeft(), CoverageOf(rect));
        return;
    }
    for (const QRect& rect : part)
        Darken(*pTarget, rect);
}

void COutlineLayer::Darken(QImage& target, const QRect& rect) const
{
    // Clipped both to the layer and to the target picture.
    const QRect inside = rect & QRect(QPoint(0, 0), m_size) & target.rect();
    if (!m_bReady || inside.isEmpty())
        return;
    const bool b16 = target.depth() == 16;
    uchar* pBits = target.bits();
    const qsizetype nStride = target.bytesPerLine();
    for (int nStrip = inside.left() / kStripWidth; nStrip <= inside.right() / kStripWidth; ++nStrip) {
        const qint64* pStarts = StripStarts(nStrip);
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            uchar* pRow = pBits + y * nStride;
            const auto last = m_runs.cbegin() + pStarts[y + 1];
            // A row's runs within a strip ascend by x, so the scan stops at the first run starting
            // past the right edge; runs ending before the left edge are skipped.
            for (auto it = m_runs.cbegin() + pStarts[y]; it != last && it->x <= inside.right(); ++it) {
                if (it->x + it->nLength > inside.left())
                    DarkenRunPart(pRow, b16, *it, inside.left(), inside.right());
            }
        }
    }
}

void COutlineLayer::DarkenRunPart(uchar* pRow, bool b16, const Run& run, int nLeft, int nRight) const
{
    const int nFrom = std::max(run.x, nLeft);
    // nTo is inclusive: a run at 10 of length 5 covers 10 to 14, so with edges 12 and 20 it
    // darkens 12 to 14 from coverage offset 2.
    const int nTo = std::min(run.x + run.nLength - 1, nRight);
    const uchar* pCover = m_alpha.data() + run.nAlpha + (nFrom - run.x);
    if (b16)
        DarkenRgb16(reinterpret_cast<quint16*>(pRow) + nFrom, pCover, nTo - nFrom + 1);
    else
        DarkenRgb32(reinterpret_cast<QRgb*>(pRow) + nFrom, pCover, nTo - nFrom + 1);
}

QImage COutlineLayer::CoverageOf(const QRect& rect) const
{
    // Rows and columns are local to rect, and uncovered pixels stay 0.
    QImage coverage(rect.size(), QImage::Format_Alpha8);
    coverage.fill(0);
    for (int nStrip = rect.left() / kStripWidth; nStrip <= rect.right() / kStripWidth; ++nStrip) {
        const qint64* pStarts = StripStarts(nStrip);
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            uchar* pRow = coverage.scanLine(y - rect.top());
            // Every run of the row in the strip is scanned; those outside rect leave nFrom past
            // nTo and copy nothing.
            for (qint64 i = pStarts[y]; i < pStarts[y + 1]; ++i) {
                const Run& run = m_runs[static_cast<size_t>(i)];
                const int nFrom = std::max(run.x, rect.left());
                const int nTo = std::min(run.x + run.nLength - 1, rect.right());
                if (nFrom <= nTo)
                    std::copy_n(m_alpha.data() + run.nAlpha + (nFrom - run.x), nTo - nFrom + 1,
                                pRow + nFrom - rect.left());
            }
        }
    }
    return coverage;
}
