#include "model/OutlineMask.h"

#include "model/Outline.h"
#include "support/PictureMemory.h"
#include "support/WorkControl.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

// A pixel of the rasterized outlines is white (inside a cell) from this average brightness on.
constexpr int kWhitePercent = 40;
// Each drawing of an outline also costs about as much as a line across this
// part of the picture's height, whatever the outline's length (measured: 2.2
// microseconds a drawing in a 2020-pixel picture, 19 in an 8020-pixel one),
// and each join of two of its lines about as much as this many pixels of
// line (0.7 microseconds a join in a path of short lines).
constexpr int kHeightPerOutlineCost = 64;
constexpr double kJoinCost = 5;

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

// Qt's one-pixel strokes of curves flattened finer than a pixel can miss
// single pixels, and a cell's fill leaks through such a gap. The chain of
// pixels the outline passes, joined by aliased lines, closes them.
void DrawPixelChains(QPainter& painter, const QPainterPath& path)
{
    for (const QPolygonF& polygon : path.toSubpathPolygons()) {
        QPolygon chain;
        chain.reserve(polygon.size());
        for (const QPointF& point : polygon) {
            if (!std::isfinite(point.x()) || !std::isfinite(point.y()))
                continue;
            const QPoint pixel(static_cast<int>(std::clamp(std::floor(point.x()), -1.0e9, 1.0e9)),
                               static_cast<int>(std::clamp(std::floor(point.y()), -1.0e9, 1.0e9)));
            if (chain.isEmpty() || chain.last() != pixel)
                chain.append(pixel);
        }
        if (chain.size() == 1)
            painter.drawPoint(chain.first());
        else if (chain.size() > 1)
            painter.drawPolyline(chain);
    }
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

// Strokes the outlines with the model's one-pixel pen; false once a cancel stopped it.
bool DrawOutlines(QPainter& painter, const std::vector<std::unique_ptr<COutline>>& outlines, bool bAntiAlias,
                  const CWorkControl& control)
{
    painter.setPen(QPen(Qt::black, 1.0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    if (bAntiAlias)
        painter.setRenderHint(QPainter::Antialiasing, true);
    for (const auto& pOutline : outlines) {
        if (control.IsCancelled())
            return false;
        painter.drawPath(pOutline->GetPath().ToPainterPath());
    }
    return true;
}

// How long the path's lines are (Béziers by their control points), leaving out
// lengths that are no finite number.
double PathLength(const CGraphicsPath& path)
{
    const QList<QPointF>& points = path.GetPathPoints();
    const QList<quint8>& types = path.GetPathTypes();
    double dLength = 0;
    const auto add = [&](const QPointF& a, const QPointF& b) {
        const double d = std::hypot(b.x() - a.x(), b.y() - a.y());
        if (std::isfinite(d))
            dLength += d;
    };
    qsizetype nFigureStart = 0;
    for (qsizetype i = 0; i < points.size(); ++i) {
        const bool bStart =
            i == 0 || (types[i] & CGraphicsPath::PathPointTypePathTypeMask) == CGraphicsPath::PathPointTypeStart
            || (types[i - 1] & CGraphicsPath::PathPointTypeCloseSubpath) != 0;
        if (bStart)
            nFigureStart = i;
        else
            add(points[i - 1], points[i]);
        if ((types[i] & CGraphicsPath::PathPointTypeCloseSubpath) != 0)
            add(points[i], points[nFigureStart]);
    }
    return dLength;
}

// The scale FitOutlines applies for a rectangle of the size; 1 when it scales nothing.
double FitScale(const BoundsUnion& united, int nWidth, int nHeight)
{
    const double sx = (united.dRight - united.dLeft) / nWidth;
    const double sy = (united.dBottom - united.dTop) / nHeight;
    const double s = sx >= sy ? sx : sy;
    return s > 0 && std::isfinite(s) ? 1 / s : 1;
}

} // namespace

double OutlineStrokeWork(const std::vector<std::unique_ptr<COutline>>& outlines, int nWidth, int nHeight,
                         const CWorkControl& control)
{
    const double dScale = FitScale(UnionOfBounds(outlines), nWidth, nHeight);
    const double dPerOutline = (static_cast<double>(nHeight) + 2 * kTemplateMargin) / kHeightPerOutlineCost;
    double dLength = 0;
    double dJoins = 0;
    CCancelCheck cancel(control);
    for (const auto& pOutline : outlines) {
        if (cancel.Step())
            return 0;
        dLength += PathLength(pOutline->GetPath());
        dJoins += static_cast<double>(std::max<qsizetype>(0, pOutline->GetPath().GetPointCount() - 2));
    }
    return dLength * dScale + dJoins * kJoinCost + dPerOutline * static_cast<double>(outlines.size());
}

void FitOutlines(const std::vector<std::unique_ptr<COutline>>& outlines, int x, int y, int nWidth, int nHeight)
{
    const BoundsUnion united = UnionOfBounds(outlines);
    const double sx = (united.dRight - united.dLeft) / nWidth;
    const double sy = (united.dBottom - united.dTop) / nHeight;
    const double s = sx >= sy ? sx : sy;
    // Nothing to scale without outlines or without room.
    if (!(s > 0) || !std::isfinite(s))
        return;
    const QTransform scale = QTransform::fromScale(1 / s, 1 / s);
    for (const auto& pOutline : outlines)
        pOutline->GetPath().Transform(scale);
    const BoundsUnion scaled = UnionOfBounds(outlines);
    // Halves of the spare room, truncated toward zero.
    const double dx = std::trunc((nWidth - (scaled.dRight - scaled.dLeft)) / 2) + x - scaled.dLeft;
    const double dy = y + std::trunc((nHeight - (scaled.dBottom - scaled.dTop)) / 2) - scaled.dTop;
    const QTransform move = QTransform::fromTranslate(dx, dy);
    for (const auto& pOutline : outlines)
        pOutline->GetPath().Transform(move);
}

CResult<CMonoBitmap> MakeOutlineMask(const std::vector<std::unique_ptr<COutline>>& outlines, int nWidth, int nHeight,
                                     const CWorkControl& control)
{
    if (control.IsCancelled())
        return CFailure::Cancelled();
    // The outlines are drawn into a colour picture and thresholded into the
    // mask: both must fit before anything changes.
    const qint64 nFullWidth = static_cast<qint64>(nWidth) + 2 * kTemplateMargin;
    const qint64 nFullHeight = static_cast<qint64>(nHeight) + 2 * kTemplateMargin;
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
    if (mask.IsNull())
        return CFailure(FailureKind::OutOfMemory, PictureTooLargeText(nFullWidth, nFullHeight));
    const double dWork = OutlineStrokeWork(outlines, nWidth, nHeight, control);
    if (control.IsCancelled())
        return CFailure::Cancelled();
    if (dWork > kMaxOutlineStrokeWork) {
        return CFailure(FailureKind::Invalid,
                        QStringLiteral("At %1 x %2 drawing the outlines costs as much as %3 million pixels of lines, "
                                       "more than the %4 million that are drawn in reasonable time. Choose a "
                                       "smaller size or a simpler drawing.")
                            .arg(nWidth)
                            .arg(nHeight)
                            .arg(std::ceil(dWork / 1e6), 0, 'f', 0)
                            .arg(kMaxOutlineStrokeWork / 1e6, 0, 'f', 0));
    }

    const int nFullW = static_cast<int>(nFullWidth);
    const int nFullH = static_cast<int>(nFullHeight);
    control.Report(QStringLiteral("Resizing..."), 0, 0);
    FitOutlines(outlines, kTemplateMargin, kTemplateMargin, nWidth, nHeight);

    picture.fill(Qt::white);
    {
        // The aliased stroke closes every pixel it touches; the anti-aliased
        // one adds the pixels it darkens enough.
        QPainter painter(&picture);
        if (!DrawOutlines(painter, outlines, false, control) || !DrawOutlines(painter, outlines, true, control))
            return CFailure::Cancelled();
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(Qt::black, 0));
        for (const auto& pOutline : outlines) {
            if (control.IsCancelled())
                return CFailure::Cancelled();
            DrawPixelChains(painter, pOutline->GetPath().ToPainterPath());
        }
    }
    control.Report(QStringLiteral("Creating bitmap..."), 0, 0);
    QImage& maskImage = mask.GetImage();
    for (int y = 0; y < nFullH; ++y) {
        if (control.IsCancelled())
            return CFailure::Cancelled();
        ThresholdRow(reinterpret_cast<const QRgb*>(picture.constScanLine(y)), nFullW, maskImage.scanLine(y));
    }
    return mask;
}
