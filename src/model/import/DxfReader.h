#pragma once

#include "model/import/Curve.h"
#include "model/import/DxfBlocks.h"
#include "model/import/PathList.h"
#include "support/Result.h"

#include <QByteArrayView>

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CCancelCheck;
class CWorkControl;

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
// The text comes in group pairs from CDxfTokenizer; the blocks and what
// their inserts place are CDxfBlocks' work, paid for from a budget,
// kMaxPrimitives unless told (the points of placed paths are counted again
// after flattening).
class CDxfReader {
public:
    static constexpr double kMaxNumber = 1e30;
    static constexpr std::size_t kMaxEntityItems = std::size_t(1) << 20;
    static constexpr std::int64_t kMaxPrimitives = 5000000;
    static constexpr int kMaxInsertDepth = CDxfBlocks::kMaxInsertDepth;

    explicit CDxfReader(std::int64_t nBudget = kMaxPrimitives)
        : m_blocks(nBudget)
    {
    }

    // The paths of the drawing's entities, in file order, each insert's
    // paths where the insert stands; cancelled when the control says so.
    CResult<CPathList> Read(QByteArrayView bytes, const CWorkControl& control);
    // Whether inserts would have placed more than the budget allows.
    bool IsCut() const { return m_blocks.IsCut(); }

private:
    // Where the reading stands: before the entities section (tables and
    // block definitions), in it, or past its end, which ends the reading.
    enum class Section { BeforeEntities, Entities, AfterEntities };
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
    // False when the cancel check stopped the flattening.
    bool FlattenPaths(CCancelCheck& cancel);
    void Hide();
    // The flag of a layer; a layer without a table entry is visible.
    bool& Layer(std::string_view name);
    // The number in the text; marks the entity when it is not one a drawing can hold.
    float Coordinate(std::string_view value);
    double Number(std::string_view value);
    // A new point at the end of the list, unless the entity has too many already.
    CurvePoint* Append(std::vector<CurvePoint>& points);

    CPathList m_paths;
    // Which of m_paths inserts placed: only those are paid for.
    std::vector<bool> m_placed;
    // The entity's path is built here; its lists keep their room from one entity to the next.
    CGraphicsPath m_path;
    Section m_section = Section::BeforeEntities;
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

    CDxfBlocks::Insert m_insert;
    CDxfBlocks m_blocks;
    // The cancel check of the reading under way.
    CCancelCheck* m_pCancel = nullptr;
};
