// The SVG reader of the drawing import: the shapes Qt SVG paints become
// curves for the shared chaining.
#include "model/import/DrawingImport.h"

#include "platform/SvgReader.h"
#include "support/WorkControl.h"

#include <algorithm>
#include <cmath>

namespace {

// Béziers are flattened to a fraction of the drawing's longer side: a
// quarter pixel when the drawing fills a template 8000 pixels across,
// whatever its user units.
constexpr double kFlatnessPerSide = 1.0 / 32000;
// Coordinates stay far inside what float sums can hold while the outlines
// are measured and fitted; a shape beyond them is left out.
constexpr double kMaxCoordinate = 1e15;

bool IsWithinReach(const QRectF& bounds)
{
    return std::abs(bounds.left()) <= kMaxCoordinate && std::abs(bounds.right()) <= kMaxCoordinate
           && std::abs(bounds.top()) <= kMaxCoordinate && std::abs(bounds.bottom()) <= kMaxCoordinate;
}

// Hands every figure of the path to the import. A figure that ends where it
// began is closed.
void AppendFigures(CDrawingImport& import, const QPainterPath& path, float fFlatness)
{
    QList<QPointF> points;
    QList<quint8> types;
    const auto finish = [&] {
        const bool bClosed = points.size() > 2 && points.first() == points.last();
        import.AppendFigure(CGraphicsPath(points, types), bClosed, fFlatness);
        points.clear();
        types.clear();
    };
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element element = path.elementAt(i);
        switch (element.type) {
        case QPainterPath::MoveToElement:
            if (!points.isEmpty())
                finish();
            points.append(element);
            types.append(CGraphicsPath::PathPointTypeStart);
            break;
        case QPainterPath::LineToElement:
            points.append(element);
            types.append(CGraphicsPath::PathPointTypeLine);
            break;
        case QPainterPath::CurveToElement:
        case QPainterPath::CurveToDataElement:
            points.append(element);
            types.append(CGraphicsPath::PathPointTypeBezier);
            break;
        }
    }
    if (!points.isEmpty())
        finish();
}

} // namespace

CResult<void> CDrawingImport::ReadSvg(QByteArrayView bytes, const CWorkControl& control)
{
    Clear();
    CSvgReader reader;
    if (!reader.Read(QByteArray::fromRawData(bytes.data(), bytes.size())))
        return CFailure(FailureKind::BadFormat, reader.GetError());
    QList<QPainterPath> paths;
    QRectF bounds;
    for (const QPainterPath& path : reader.GetPaths()) {
        const QRectF pathBounds = path.controlPointRect();
        if (!IsWithinReach(pathBounds))
            continue;
        bounds |= pathBounds;
        paths.append(path);
    }
    const double dFlatness = std::max(bounds.width(), bounds.height()) * kFlatnessPerSide;
    const float fFlatness = dFlatness > 0 ? static_cast<float>(dFlatness) : CGraphicsPath::kDefaultFlatness;
    CCancelCheck cancel(control);
    for (const QPainterPath& path : paths) {
        if (cancel.Step())
            return CFailure::Cancelled();
        AppendFigures(*this, path, fFlatness);
    }
    return {};
}
