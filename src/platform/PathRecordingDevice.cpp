/*
 * Provides a paint device whose engine, instead of drawing pixels, turns each stroked or filled
 * shape into a QPainterPath in device coordinates and appends it to the device's m_paths. The
 * painter reports state changes through updateState, which keeps the current transform and whether
 * the pen, brush and opacity would paint anything. Every draw call then builds a path and passes
 * it to Record. Record closes filled shapes, drops a line that only repeats the fill just before
 * it, maps the path by the transform and discards it if any coordinate is not finite.
 */
#include "platform/PathRecordingDevice.h"

#include <QPaintEngine>
#include <QTransform>

#include <array>
#include <cmath>
#include <utility>

namespace {

// Inches to millimetres, for the physical size the painter may ask about.
constexpr double kMmPerInch = 25.4;
// The resolution reported for every dpi query, and the basis for the millimetre sizes.
constexpr int kDpi = 96;

// A brush that paints nothing, such as a colour with no opacity, is none.
bool Paints(const QBrush& brush)
{
    // Only a solid pattern with alpha 0 counts as painting nothing; other styles count even with a
    // transparent colour.
    return brush.style() != Qt::NoBrush && !(brush.style() == Qt::SolidPattern && brush.color().alpha() == 0);
}

// A fill closes every figure of its shape, so its edge is closed too.
QPainterPath CloseFigures(const QPainterPath& path)
{
    QPainterPath closed;
    closed.setFillRule(path.fillRule());
    // For example, M(0,0) L(10,0) M(20,0) L(30,0) gives two figures, each closed back to its
    // start.
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element element = path.elementAt(i);
        switch (element.type) {
        case QPainterPath::MoveToElement:
            if (i > 0)
                closed.closeSubpath();
            closed.moveTo(element);
            break;
        case QPainterPath::LineToElement:
            closed.lineTo(element);
            break;
        case QPainterPath::CurveToElement:
            // A curve takes three elements, the two control points and the end point; a curve cut
            // short is dropped.
            if (i + 2 < path.elementCount()) {
                closed.cubicTo(element, path.elementAt(i + 1), path.elementAt(i + 2));
                i += 2;
            }
            break;
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
    // The last figure has no move after it, so it is closed here.
    closed.closeSubpath();
    return closed;
}

bool IsFinite(const QPainterPath& path)
{
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element element = path.elementAt(i);
        // Any infinite or NaN coordinate rejects the whole path.
        if (!std::isfinite(element.x) || !std::isfinite(element.y))
            return false;
    }
    return true;
}

} // namespace

// Claims every feature, so that the painter hands over the shapes as they
// are drawn, with the transform as state, rather than breaking them down.
class CPathRecordingDevice::CEngine : public QPaintEngine {
public:
    explicit CEngine(CPathRecordingDevice& device)
        : QPaintEngine(QPaintEngine::AllFeatures)
        , m_device(device)
    {
    }

    // No setup is needed; the engine records straight into the device it was built with.
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    void updateState(const QPaintEngineState& newState) override
    {
        const QPaintEngine::DirtyFlags flags = newState.state();
        // Only the dirty parts of the state are read; the others keep their earlier values, which
        // start as an identity transform, a pen, no brush and full opacity.
        if (flags & QPaintEngine::DirtyTransform)
            m_transform = newState.transform();
        if (flags & QPaintEngine::DirtyPen)
            m_bPen = newState.pen().style() != Qt::NoPen && Paints(newState.pen().brush());
        if (flags & QPaintEngine::DirtyBrush)
            m_bBrush = Paints(newState.brush());
        if (flags & QPaintEngine::DirtyOpacity)
            m_bOpaque = newState.opacity() > 0;
    }

    void drawPath(const QPainterPath& path) override { Record(path, m_bPen, m_bBrush); }

    void drawPolygon(const QPointF* pPoints, int nCount, PolygonDrawMode mode) override
    {
        if (nCount <= 0)
            return;
        QPainterPath path(pPoints[0]);
        for (int i = 1; i < nCount; ++i)
            path.lineTo(pPoints[i]);
        // A polyline is never filled, even with a brush set; the other modes close the figure and
        // may be filled.
        if (mode == PolylineMode) {
            Record(path, m_bPen, false);
            return;
        }
        path.closeSubpath();
        Record(path, m_bPen, m_bBrush);
    }

    void drawPolygon(const QPoint* pPoints, int nCount, PolygonDrawMode mode) override
    {
        QList<QPointF> points;
        points.reserve(nCount);
        for (int i = 0; i < nCount; ++i)
            points.append(pPoints[i]);
        // Integer points are widened and handed to the floating-point version, so both build the
        // same path.
        drawPolygon(points.constData(), nCount, mode);
    }

    void drawRects(const QRectF* pRects, int nCount) override
    {
        for (int i = 0; i < nCount; ++i) {
            QPainterPath path;
            path.addRect(pRects[i]);
            Record(path, m_bPen, m_bBrush);
        }
    }

    void drawRects(const QRect* pRects, int nCount) override
    {
        for (int i = 0; i < nCount; ++i)
            drawRects(std::array { QRectF(pRects[i]) }.data(), 1);
    }

    void drawLines(const QLineF* pLines, int nCount) override
    {
        for (int i = 0; i < nCount; ++i) {
            QPainterPath path(pLines[i].p1());
            path.lineTo(pLines[i].p2());
            // Lines are only ever stroked, never filled.
            Record(path, m_bPen, false);
        }
    }

    void drawLines(const QLine* pLines, int nCount) override
    {
        for (int i = 0; i < nCount; ++i)
            drawLines(std::array { QLineF(pLines[i]) }.data(), 1);
    }

    void drawEllipse(const QRectF& rect) override
    {
        QPainterPath path;
        path.addEllipse(rect);
        Record(path, m_bPen, m_bBrush);
    }

    void drawEllipse(const QRect& rect) override { drawEllipse(QRectF(rect)); }

    // Points, pictures and text make no lines.
    void drawPoints(const QPointF*, int) override {}
    void drawPoints(const QPoint*, int) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
    void drawTextItem(const QPointF&, const QTextItem&) override {}

private:
    void Record(const QPainterPath& path, bool bStroked, bool bFilled)
    {
        // The previous fill is cleared on every call, even one that records nothing, so only a
        // line drawn directly after its fill is matched.
        const QPainterPath lastFill = std::exchange(m_lastFill, QPainterPath());
        // Nothing is recorded when neither pen nor brush paints, when opacity is zero, or when the
        // path is empty.
        if ((!bStroked && !bFilled) || !m_bOpaque || path.isEmpty())
            return;
        const QPainterPath shape = bFilled ? CloseFigures(path) : path;
        // A shape with both a fill and a line may come as the fill alone
        // and then the line alone over it: the line adds no edge.
        if (!bFilled && !lastFill.isEmpty() && m_transform == m_lastFillTransform && CloseFigures(path) == lastFill)
            return;
        // Paths are stored in device coordinates, so later changes to the transform do not affect
        // them.
        QPainterPath mapped = m_transform.map(shape);
        if (!IsFinite(mapped))
            return;
        m_device.m_paths.append(std::move(mapped));
        // A shape both filled and stroked already carries its edge, so only a bare fill is
        // remembered for matching a later line.
        if (bFilled && !bStroked) {
            m_lastFill = shape;
            m_lastFillTransform = m_transform;
        }
    }

    CPathRecordingDevice& m_device;
    QTransform m_transform;
    bool m_bPen = true;
    bool m_bBrush = false;
    bool m_bOpaque = true;
    // The latest shape, untransformed, when it was filled without a line.
    QPainterPath m_lastFill;
    QTransform m_lastFillTransform;
};

CPathRecordingDevice::CPathRecordingDevice(const QSize& size)
    : m_size(size)
    , m_pEngine(std::make_unique<CEngine>(*this))
{
}

CPathRecordingDevice::~CPathRecordingDevice() = default;

QPaintEngine* CPathRecordingDevice::paintEngine() const
{
    return m_pEngine.get();
}

int CPathRecordingDevice::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth:
        return m_size.width();
    case PdmHeight:
        return m_size.height();
    case PdmWidthMM:
        // For example, 960 pixels at 96 dpi are 254 millimetres.
        return qRound(m_size.width() * kMmPerInch / kDpi);
    case PdmHeightMM:
        return qRound(m_size.height() * kMmPerInch / kDpi);
    case PdmNumColors:
        return 0x7fffffff;
    case PdmDepth:
        return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return kDpi;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        // With a device pixel ratio of 1, the scaled ratio is just the scale factor.
        return static_cast<int>(devicePixelRatioFScale());
    default:
        // Any other metric falls back to QPaintDevice.
        return QPaintDevice::metric(metric);
    }
}
