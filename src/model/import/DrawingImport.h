#pragma once

#include "model/Outline.h"
#include "model/OutlineLayer.h"
#include "model/import/Curve.h"
#include "model/import/DxfReader.h"
#include "model/import/PathList.h"
#include "model/import/Shape.h"
#include "platform/MonoBitmap.h"
#include "support/Result.h"

#include <QByteArrayView>
#include <QRectF>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class CTemplateModel;
class CWorkControl;

// The import of a drawing (DXF, WMF/EMF, SVG) into a template, in its own
// object: nothing of a model is touched before the hand-over, so the work
// can run on any thread and a failed or cancelled import changes nothing.
//
// The caller reads the drawing (Read or ReadFile), asks the user for the
// template's size with what reading found, lets Finish build the outlines
// and the mask of that size, and hands them to the model with HandOver on
// the model's thread. Primitives read from the file become curves (metafile,
// SVG) or flattened paths (DXF); those whose ends meet are chained into
// shapes, and the shapes become the outlines, largest first.
//
// Failures carry the kind and the text the user is shown: FileError (the
// file cannot be opened) and BadFormat (it cannot be read as its kind; the
// text is the reader's reason, or empty) are worded by the caller around the
// file's name; every other failure's text is shown as it stands.
class CDrawingImport {
public:
    enum class Format { Metafile, Svg, Dxf };

    struct Options {
        // The document kind of the model the drawing is for; every shape is given it.
        int nDocumentKind = 0;
        // What the inserts of a DXF drawing may place (see CDxfReader).
        std::int64_t nDxfBudget = CDxfReader::kMaxPrimitives;
    };

    // What reading found, for the size question: the bounds of the
    // drawing's shapes (y down, in the drawing's units as read), and the
    // warnings to show before going on.
    struct Summary {
        QRectF bounds;
        int nShapes = 0;
        QStringList warnings;
    };

    CDrawingImport() = default;
    explicit CDrawingImport(const Options& options)
        : m_options(options)
    {
    }
    CDrawingImport(const CDrawingImport&) = delete;
    CDrawingImport& operator=(const CDrawingImport&) = delete;

    // The reader a file name asks for by its extension (".wmf", ".emf",
    // ".svg", ".dxf", in any letter case); none for any other file.
    static std::optional<Format> FormatOf(const QString& strPath);

    // Reads the whole file (read, not mapped: a mapped file that shrinks or
    // whose share goes away while it is read would end the program) with
    // the reader its extension names, and chains what it holds into shapes.
    CResult<Summary> ReadFile(const QString& strPath, const CWorkControl& control);
    // The same from the drawing's bytes.
    CResult<Summary> Read(Format format, QByteArrayView bytes, const CWorkControl& control);

    // The readers: each empties what an earlier reading left and reads the
    // drawing's primitives, not yet chained.
    // A metafile's records become curves.
    CResult<void> ReadMetafile(QByteArrayView bytes, const CWorkControl& control);
    // Every shape an SVG drawing paints, with a pen or a brush, gives its
    // figures as curves in the drawing's user units.
    CResult<void> ReadSvg(QByteArrayView bytes, const CWorkControl& control);
    // A DXF drawing's entities become one flattened path each, in
    // hundredths of a drawing unit, y up; the warnings tell when its
    // inserts placed more than the reader takes.
    CResult<void> ReadDxf(QByteArrayView bytes, const CWorkControl& control);

    // Builds the outlines of the shapes and the mask of a template of the
    // entered size (plus its margin): conversion, fit, rasterization.
    CResult<void> Finish(int nWidth, int nHeight, const CWorkControl& control);
    // The outlines of the shapes, largest first, named, y down; not yet fitted.
    CResult<void> BuildOutlines(const CWorkControl& control);
    // Fits the outlines into the template of the entered size and rasterizes them.
    CResult<void> MakeMask(int nWidth, int nHeight, const CWorkControl& control);

    // Makes the smooth strokes of the outlines built by Finish at the mask's
    // size, which the model's view keeps to paint them: made here (on the
    // import's thread), the view's first paint need not make them.
    CResult<void> PrepareOutlineLayer(const CWorkControl& control);
    // Gives the model the outlines and the mask built by Finish (and their
    // strokes, when prepared) in place of its content. What reading left (curves, paths, shapes) stays
    // until the next reading.
    void HandOver(CTemplateModel& model);

    // Appends one figure of a drawing's path as a curve, flattened to lines
    // closer than fFlatness to its Béziers; a closed figure becomes a closed
    // polygon, which chaining leaves alone. Figures of fewer than two points
    // are dropped.
    void AppendFigure(CGraphicsPath figure, bool bClosed, float fFlatness);
    void AppendCurve(std::unique_ptr<CCurve> pCurve) { m_curves.push_back(std::move(pCurve)); }
    void AppendPath(const CGraphicsPath& path) { m_paths.Append(path); }
    // Appends the shape with the document kind of the options.
    void AddShape(std::unique_ptr<CShape> pShape);
    // Chain the curves (metafile, SVG) or the paths (DXF) into shapes;
    // cancelled when the control says so.
    CResult<void> ChainCurves(const CWorkControl& control);
    CResult<void> ChainPaths(const CWorkControl& control);
    // The outlines of the shapes, sorted largest first and named.
    CResult<void> ConvertShapesToOutlines(const CWorkControl& control);
    // Scales and moves the outlines so that their bounds fit centred in the rectangle.
    void FitOutlines(int x, int y, int nWidth, int nHeight);

    int GetCurveCount() const { return static_cast<int>(m_curves.size()); }
    const CCurve* GetCurve(int nIndex) const;
    int GetPathCount() const { return m_paths.GetCount(); }
    // A copy of the path; an empty path for an invalid index.
    CGraphicsPath GetPath(int nIndex) const;
    int GetShapeCount() const { return static_cast<int>(m_shapes.size()); }
    const CShape* GetShape(int nIndex) const;
    int GetOutlineCount() const { return static_cast<int>(m_outlines.size()); }
    const COutline* GetOutline(int nIndex) const;
    const CMonoBitmap& GetMask() const { return m_mask; }
    const QStringList& GetWarnings() const { return m_warnings; }

private:
    // Empties everything an earlier reading or building left.
    void Clear();
    // What the shapes hold, once chained; the "no lines" failure without any.
    CResult<Summary> Summarize() const;

    Options m_options;
    std::vector<std::unique_ptr<CCurve>> m_curves;
    CPathList m_paths;
    std::vector<std::unique_ptr<CShape>> m_shapes;
    std::vector<std::unique_ptr<COutline>> m_outlines;
    CMonoBitmap m_mask;
    COutlineLayer m_outlineLayer;
    QStringList m_warnings;
    // DXF's y axis points up, the template's down.
    bool m_bFlipY = false;
};
