#pragma once

#include "model/Curve.h"
#include "model/PathList.h"

#include <QByteArrayView>

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Reads the entities of a DXF text that a template is built from (lines,
// arcs, circles, light-weight polylines and splines) into one flattened path
// per entity, in hundredths of a drawing unit, y up. One reader reads one
// drawing.
//
// The reader works on the bytes as they are: a line is a view into them,
// keywords are compared without regard to ASCII case, layer names are
// lower-cased into one reused buffer and numbers are parsed without locale.
// Entities whose numbers are not finite or beyond kMaxNumber, and entities
// with more than kMaxEntityItems points, are left out: no drawing needs them,
// and they would cost time and memory without bound. Curves are flattened
// no finer than a fixed part of the drawing's extent, so a drawing of huge
// numbers costs no more points than a small one.
class CDxfReader {
public:
    static constexpr double kMaxNumber = 1e30;
    static constexpr std::size_t kMaxEntityItems = std::size_t(1) << 20;

    // The paths of the drawing's entities, in file order.
    CPathList Read(QByteArrayView bytes);

private:
    enum Tag { TagNone, TagLine, TagArc, TagLayer, TagCircle, TagLwPolyline, TagSpline };

    void HandlePair(std::string_view code, std::string_view value);
    void Finish();
    void FlattenPaths();
    void Hide();
    // The flag of a layer; a layer without a table entry is visible.
    bool& Layer(std::string_view name);
    // The number in the text; marks the entity when it is not one a drawing can hold.
    float Coordinate(std::string_view value);
    double Number(std::string_view value);
    // A new point at the end of the list, unless the entity has too many already.
    CurvePoint* Append(std::vector<CurvePoint>& points);

    CPathList m_paths;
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
};
