#pragma once

#include "model/Curve.h"
#include "model/PathList.h"
#include "model/StepPump.h"

#include <QByteArrayView>
#include <QPointF>

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class QTransform;

// Reads the entities of a DXF text that a template is built from (lines,
// arcs, circles, ellipses, light-weight and old-style polylines, splines, and
// the blocks that inserts place) into one flattened path per entity, in
// hundredths of a drawing unit, y up. One reader reads one drawing.
//
// The reader works on the bytes as they are: a line is a view into them,
// keywords are compared without regard to ASCII case, layer names are
// lower-cased into one reused buffer and numbers are parsed without locale.
// Entities whose numbers are not finite or beyond kMaxNumber, and entities
// with more than kMaxEntityItems points, are left out: no drawing needs them,
// and they would cost time and memory without bound. Curves are flattened
// no finer than a fixed part of the drawing's extent, so a drawing of huge
// numbers costs no more points than a small one.
//
// A block's entities are drawn only where inserts place them. Inserts
// multiply work without making the file any larger, so what they place is
// paid for from a budget, kMaxPrimitives unless told: every point of a placed path
// (counted again after flattening) and every visit of a block or of one of
// its entities costs one. When the budget runs out, the rest of the
// inserts' work is left out and IsCut tells. Inserts nest at most
// kMaxInsertDepth deep, which ends a block inserting itself.
class CDxfReader {
public:
    static constexpr double kMaxNumber = 1e30;
    static constexpr std::size_t kMaxEntityItems = std::size_t(1) << 20;
    static constexpr std::int64_t kMaxPrimitives = 5000000;
    static constexpr int kMaxInsertDepth = 16;

    explicit CDxfReader(std::int64_t nBudget = kMaxPrimitives)
        : m_nBudget(nBudget)
    {
    }

    // The paths of the drawing's entities, in file order, each insert's
    // paths where the insert stands.
    CPathList Read(QByteArrayView bytes);
    // Whether inserts would have placed more than the budget allows.
    bool IsCut() const { return m_bCut; }

private:
    enum Tag {
        TagNone,
        TagLine,
        TagArc,
        TagLayer,
        TagCircle,
        TagLwPolyline,
        TagSpline,
        TagPolyline,
        TagEllipse,
        TagInsert,
        TagBlock,
    };

    // An insert as read: the block's lower-cased name, where and how its
    // copies go, and the rows and columns of a multiple insert.
    struct Insert {
        std::string block;
        QPointF point;
        double dScaleX = 1;
        double dScaleY = 1;
        double dRotation = 0;
        std::int64_t nColumns = 1;
        std::int64_t nRows = 1;
        double dColumnSpacing = 0;
        double dRowSpacing = 0;
    };
    // One entity of a block in the block's order: a path of its list or one of its inserts.
    struct BlockItem {
        bool bInsert = false;
        int nIndex = 0;
    };
    struct Block {
        QPointF base;
        // In drawing units, not yet scaled.
        CPathList paths;
        std::vector<Insert> inserts;
        std::vector<BlockItem> items;
    };

    // A new record: true when its entity is read, false when it is skipped.
    bool Start(std::string_view value);
    void HandlePair(std::string_view code, std::string_view value);
    void HandleVertexPair(int nCode, std::string_view value);
    void HandleInsertPair(int nCode, std::string_view value);
    void Finish();
    void FinishVertex();
    // Builds the polyline of m_items (vertex and bulge items) into the path; false when it cannot be drawn.
    bool AddPolyline(CGraphicsPath& path);
    void AddEllipse(CGraphicsPath& path) const;
    void FlattenPaths();
    void Hide();
    // The flag of a layer; a layer without a table entry is visible.
    bool& Layer(std::string_view name);
    // The number in the text; marks the entity when it is not one a drawing can hold.
    float Coordinate(std::string_view value);
    double Number(std::string_view value);
    // A new point at the end of the list, unless the entity has too many already.
    CurvePoint* Append(std::vector<CurvePoint>& points);

    // Places the block of the insert with the matrix of the inserts around it (drawing units).
    void Expand(const Insert& insert, const QTransform& outer, int nDepth);
    // Appends path nIndex of the block through the matrix, unless a point leaves the numbers a drawing holds.
    void Place(const CPathList& paths, int nIndex, const QTransform& matrix);
    // Takes nCost from the budget; false, marking the drawing cut, when it is spent.
    bool Spend(std::int64_t nCost);

    CPathList m_paths;
    // Which of m_paths inserts placed: only those are paid for.
    std::vector<bool> m_placed;
    // The entity's path is built here; its lists keep their room from one entity to the next.
    CGraphicsPath m_path;
    int m_nState = 0;
    Tag m_nTag = TagNone;
    std::vector<CurvePoint> m_items;
    std::vector<CurvePoint> m_controlPoints;
    bool m_bClosed = false;
    bool m_bVisible = true;
    // Set by a number or a point count that leaves the entity out.
    bool m_bRefused = false;
    std::unordered_map<std::string, bool> m_layers;
    // The flag of the layer table entry being read, null before its name.
    bool* m_pCurrentLayer = nullptr;
    // Entities come in runs on one layer: the last name as written, and its flag.
    std::string m_lastLayerName;
    bool* m_pLastLayer = nullptr;
    std::string m_lowerName;

    // The ellipse being read: axis ratio, parameter range and the sign of its normal.
    double m_dRatio = 1;
    double m_dStartParameter = 0;
    double m_dEndParameter = 0;
    bool m_bMirrored = false;
    // The vertex being read of an old-style polyline.
    bool m_bInVertex = false;
    CurvePoint m_vertex;
    bool m_bVertexBulge = false;
    double m_dVertexBulge = 0;
    int m_nVertexFlags = 0;

    Insert m_insert;
    std::vector<Block> m_blocks;
    std::unordered_map<std::string, int> m_blockIndex;
    // The block whose entities are being read, -1 outside block definitions.
    int m_nBlock = -1;
    std::int64_t m_nBudget;
    std::int64_t m_nSpent = 0;
    bool m_bCut = false;
    // The points of placed paths, reused.
    std::vector<QPointF> m_placedPoints;
    CStepPump m_pump;
};
