// DXF import: lines, arcs, circles, light-weight polylines and splines
// become flattened paths, chained into shapes where their ends meet.
#include "model/TemplateModel.h"

#include "model/EndPointChains.h"

#include <QFile>
#include <QHashFunctions>
#include <QTransform>

#include <charconv>
#include <cmath>
#include <unordered_map>

namespace {

// Paths are stored at 10 times the drawing's size and flattened at 10 times
// that again, so their straight segments are in hundredths of a drawing unit.
constexpr double kPathScale = 10.0;
constexpr float kFlatness = 0.01f;
constexpr double kPi = 3.14159265358979323846;

// The lines of the file, one at a time; false once there are no more.
class CDxfLines {
public:
    explicit CDxfLines(const QByteArray& bytes)
        : m_bytes(bytes)
    {
    }

    // The next line trimmed and in lower case.
    bool Next(QByteArray& line)
    {
        if (m_nPos >= m_bytes.size())
            return false;
        qsizetype nEnd = m_bytes.indexOf('\n', m_nPos);
        if (nEnd < 0)
            nEnd = m_bytes.size();
        line = m_bytes.sliced(m_nPos, nEnd - m_nPos).trimmed();
        m_nPos = nEnd + 1;
        bool bAscii = true;
        for (const char c : line)
            bAscii = bAscii && static_cast<uchar>(c) < 0x80;
        line = bAscii ? line.toLower() : QString::fromUtf8(line).toLower().toUtf8();
        return true;
    }

    bool NextPair(QByteArray& code, QByteArray& value) { return Next(code) && Next(value); }

private:
    const QByteArray& m_bytes;
    qsizetype m_nPos = 0;
};

// What the C library's conversions give, whatever the locale: the longest
// number at the start of the text, 0 when there is none.
double ToDouble(const QByteArray& text)
{
    const char* pBegin = text.constData();
    const char* pEnd = pBegin + text.size();
    if (pBegin != pEnd && *pBegin == '+')
        ++pBegin;
    double dValue = 0;
    if (std::from_chars(pBegin, pEnd, dValue).ec != std::errc())
        return 0;
    return dValue;
}

int ToInt(const QByteArray& text)
{
    const char* pBegin = text.constData();
    const char* pEnd = pBegin + text.size();
    if (pBegin != pEnd && *pBegin == '+')
        ++pBegin;
    int nValue = 0;
    if (std::from_chars(pBegin, pEnd, nValue).ec != std::errc())
        return 0;
    return nValue;
}

QPointF ToPoint(const CurvePoint& pt)
{
    return QPointF(pt.fX, pt.fY);
}

double AngleOf(const QPointF& pt, const QPointF& ptCentre)
{
    return std::atan2(pt.y() - ptCentre.y(), pt.x() - ptCentre.x()) * 180.0 / kPi;
}

// The arc of a light-weight polyline segment from A to B with bulge b: a
// fourth of its included angle is atan(b); it turns counter-clockwise (y up)
// for b > 0.
void AddBulgeArc(CGraphicsPath& path, const QPointF& ptA, const QPointF& ptB, double dBulge)
{
    if (dBulge == 0) {
        path.AddLine(ptA, ptB);
        return;
    }
    const QPointF chord = ptB - ptA;
    const double dHalfChord = std::hypot(chord.x(), chord.y()) / 2;
    const double dHalfAngle = 2 * std::atan(std::abs(dBulge));
    const double dRadius = dHalfChord / std::sin(dHalfAngle);
    // Signed: beyond a half circle the centre moves to the bulge's side.
    const double dCentreDistance = dHalfChord / std::tan(dHalfAngle);
    if (!(dHalfChord > 0) || !std::isfinite(dRadius))
        return;
    const QPointF ptMid = (ptA + ptB) / 2;
    const QPointF left(-chord.y() / (2 * dHalfChord), chord.x() / (2 * dHalfChord));
    const QPointF ptCentre = ptMid + (dBulge > 0 ? 1.0 : -1.0) * dCentreDistance * left;
    const QRectF box(ptCentre.x() - dRadius, ptCentre.y() - dRadius, 2 * dRadius, 2 * dRadius);
    const QPointF& ptFrom = dBulge > 0 ? ptA : ptB;
    const QPointF& ptTo = dBulge > 0 ? ptB : ptA;
    const double dStart = AngleOf(ptFrom, ptCentre);
    double dSweep = std::fmod(AngleOf(ptTo, ptCentre) - dStart, 360.0);
    if (dSweep < 0)
        dSweep += 360.0;
    CGraphicsPath arc;
    arc.AddArc(box, static_cast<float>(dStart), static_cast<float>(dSweep));
    if (dBulge < 0)
        arc.Reverse();
    path.AddPath(arc, true);
}

// The reader's state while it walks the file's group pairs.
class CDxfReader {
public:
    explicit CDxfReader(std::vector<std::unique_ptr<CGraphicsPath>>& paths)
        : m_paths(paths)
    {
    }

    void Read(const QByteArray& bytes);

private:
    enum Tag { TagNone, TagLine, TagArc, TagLayer, TagCircle, TagLwPolyline, TagSpline };

    void HandlePair(const QByteArray& code, const QByteArray& value);
    void Finish();
    void Hide();
    // The entry of a layer name, entered as not visible when it is new.
    bool& Layer(const QByteArray& name) { return m_layers.try_emplace(name, false).first->second; }

    std::vector<std::unique_ptr<CGraphicsPath>>& m_paths;
    int m_nState = 0;
    Tag m_nTag = TagNone;
    QList<CurvePoint> m_items;
    QList<CurvePoint> m_controlPoints;
    bool m_bClosed = false;
    bool m_bVisible = true;
    std::unordered_map<QByteArray, bool> m_layers;
    QByteArray m_currentLayer;
};

void CDxfReader::Read(const QByteArray& bytes)
{
    CDxfLines lines(bytes);
    QByteArray code;
    QByteArray value;
    if (!lines.NextPair(code, value))
        return;
    for (;;) {
        if (value == "entities")
            m_nState = 1;
        else if (m_nState == 1 && value == "endsec")
            m_nState = 2;
        if (code != "0") {
            if (!lines.NextPair(code, value))
                return;
            continue;
        }
        Finish();
        if (m_nState == 2)
            return;

        m_items.clear();
        m_bClosed = false;
        m_nTag = TagNone;
        if (value == "line" && m_nState != 0) {
            m_nTag = TagLine;
            m_items.resize(2);
        } else if (value == "arc" && m_nState != 0) {
            m_nTag = TagArc;
            m_items.resize(3);
        } else if (value == "layer") {
            m_nTag = TagLayer;
        } else if (value == "circle") {
            m_nTag = TagCircle;
            m_items.resize(2);
        } else if (value == "lwpolyline") {
            m_nTag = TagLwPolyline;
        } else if (value == "spline") {
            m_nTag = TagSpline;
        } else {
            if (!lines.NextPair(code, value))
                return;
            continue;
        }
        m_controlPoints.clear();
        m_currentLayer.clear();
        m_bVisible = true;
        // The entity being read when the file ends is never finished.
        do {
            HandlePair(code, value);
            if (!lines.NextPair(code, value))
                return;
        } while (code != "0");
    }
}

void CDxfReader::Hide()
{
    m_bVisible = false;
    m_nTag = TagNone;
    m_items.clear();
}

void CDxfReader::HandlePair(const QByteArray& code, const QByteArray& value)
{
    if (code == "60") {
        if (value != "0")
            Hide();
        else
            m_bVisible = true;
        return;
    }
    if (code == "8") {
        if (!Layer(value))
            Hide();
        else
            m_bVisible = true;
        return;
    }
    if (!m_bVisible)
        return;
    const int nCode = ToInt(code);
    // A y group with no point before it has nothing to go to.
    const auto setY = [&](QList<CurvePoint>& points) {
        if (!points.isEmpty())
            points.last().fY = static_cast<float>(ToDouble(value));
    };
    const auto appendX = [&](QList<CurvePoint>& points) {
        CurvePoint pt;
        pt.fX = static_cast<float>(ToDouble(value));
        points.append(pt);
    };
    switch (m_nTag) {
    case TagArc:
    case TagCircle:
        if (nCode == 10)
            m_items[0].fX = static_cast<float>(ToDouble(value));
        else if (nCode == 20)
            m_items[0].fY = static_cast<float>(ToDouble(value));
        else if (nCode == 40)
            m_items[1].fX = m_items[1].fY = static_cast<float>(ToDouble(value));
        else if (nCode == 50 && m_nTag == TagArc)
            m_items[2].fX = static_cast<float>(ToDouble(value));
        else if (nCode == 51 && m_nTag == TagArc)
            m_items[2].fY = static_cast<float>(ToDouble(value));
        break;
    case TagLwPolyline:
        if (nCode == 10) {
            appendX(m_items);
        } else if (nCode == 20) {
            setY(m_items);
        } else if (nCode == 42) {
            CurvePoint pt;
            pt.nCode = 42;
            pt.dValue = ToDouble(value);
            m_items.append(pt);
        } else if (nCode == 70) {
            m_bClosed = ToInt(value) == 1;
        }
        break;
    case TagLine:
        if (nCode == 10)
            m_items[0].fX = static_cast<float>(ToDouble(value));
        else if (nCode == 20)
            m_items[0].fY = static_cast<float>(ToDouble(value));
        else if (nCode == 11)
            m_items[1].fX = static_cast<float>(ToDouble(value));
        else if (nCode == 21)
            m_items[1].fY = static_cast<float>(ToDouble(value));
        break;
    case TagLayer:
        if (nCode == 2) {
            Layer(value) = true;
            m_currentLayer = value;
        } else if (nCode == 62) {
            Layer(m_currentLayer) = ToInt(value) >= 0;
        }
        break;
    case TagSpline:
        if (nCode == 11)
            appendX(m_items);
        else if (nCode == 21)
            setY(m_items);
        else if (nCode == 10)
            appendX(m_controlPoints);
        else if (nCode == 20)
            setY(m_controlPoints);
        break;
    case TagNone:
        break;
    }
}

void CDxfReader::Finish()
{
    if (m_nTag == TagSpline && m_items.isEmpty())
        m_items = m_controlPoints;
    if (m_items.isEmpty())
        return;
    auto pPath = std::make_unique<CGraphicsPath>();
    switch (m_nTag) {
    case TagArc: {
        const CurvePoint centre = m_items[0];
        const float fRadius = m_items[1].fX;
        const float fStart = m_items[2].fX;
        const float fEnd = m_items[2].fY;
        const float fSweep = fEnd >= fStart ? fEnd - fStart : fEnd - fStart + 360;
        pPath->AddArc(QRectF(centre.fX - fRadius, centre.fY - fRadius, 2 * fRadius, 2 * fRadius), fStart, fSweep);
        break;
    }
    case TagCircle: {
        const CurvePoint centre = m_items[0];
        const float fRadius = m_items[1].fX;
        pPath->AddEllipse(QRectF(QPointF(centre.fX - fRadius, centre.fY - fRadius),
            QPointF(centre.fX + fRadius, centre.fY + fRadius)));
        break;
    }
    case TagLine:
        pPath->AddLine(ToPoint(m_items[0]), ToPoint(m_items[1]));
        break;
    case TagLwPolyline: {
        if (m_bClosed)
            m_items.append(m_items.first());
        for (qsizetype i = 1; i < m_items.size(); ++i) {
            const CurvePoint& before = m_items[i - 1];
            const CurvePoint& item = m_items[i];
            if (before.nCode == 0 && item.nCode == 0)
                pPath->AddLine(ToPoint(before), ToPoint(item));
            else if (before.nCode == 42 && item.nCode == 0 && i >= 2)
                AddBulgeArc(*pPath, ToPoint(m_items[i - 2]), ToPoint(item), before.dValue);
        }
        break;
    }
    case TagSpline: {
        QList<QPointF> points;
        for (const CurvePoint& pt : m_items)
            points.append(ToPoint(pt));
        pPath->AddCurve(points, 0);
        break;
    }
    case TagLayer:
    case TagNone:
        return;
    }
    const QTransform scale = QTransform::fromScale(kPathScale, kPathScale);
    pPath->Transform(scale);
    pPath->Flatten(&scale, kFlatness);
    m_paths.push_back(std::move(pPath));
}

// Path ends meet when both coordinates agree once rounded: truncated toward
// zero, plus one when the rest is at least a half (so negative values are
// only truncated).
double RoundForChaining(double dValue)
{
    const double dTruncated = std::trunc(dValue);
    return (dValue - dTruncated >= 0.5 ? dTruncated + 1 : dTruncated) + 0.0;
}

struct PathEndKey {
    double dX = 0;
    double dY = 0;

    bool operator==(const PathEndKey& other) const = default;
};

struct PathEndKeyHash {
    std::size_t operator()(const PathEndKey& key) const { return qHashMulti(0, key.dX, key.dY); }
};

bool MakePathEndKey(const QPointF& pt, PathEndKey& key)
{
    key.dX = RoundForChaining(pt.x());
    key.dY = RoundForChaining(pt.y());
    return !std::isnan(key.dX) && !std::isnan(key.dY);
}

} // namespace

const CGraphicsPath* CTemplateModel::GetImportPath(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetImportPathCount() ? m_paths[nIndex].get() : nullptr;
}

bool CTemplateModel::ImportDxf(const QString& strPath)
{
    Reset();
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly)) {
        m_loadResult = LoadResult::cannotOpen;
        return false;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    DeletePaths();
    CDxfReader reader(m_paths);
    reader.Read(bytes);
    ChainPaths();
    if (!HasShapesToImport())
        return false;
    ConvertShapesToOutlines();
    // DXF's y axis points up, the template's down.
    TransformOutlines(QTransform::fromScale(1, -1));
    return BuildMask() || m_loadResult == LoadResult::cancelled;
}

void CTemplateModel::DeletePaths()
{
    m_paths.clear();
}

void CTemplateModel::ChainPaths()
{
    const auto ends = [this](int i, PathEndKey& first, PathEndKey& last) {
        const CGraphicsPath& path = *m_paths[static_cast<std::size_t>(i)];
        QPointF ptLast;
        return path.GetLastPoint(ptLast) && MakePathEndKey(path.GetPathPoints().first(), first)
            && MakePathEndKey(ptLast, last);
    };
    // Unlike metafile curves, a closed path still picks up others.
    const auto grows = [](int) { return true; };
    const auto reverse = [this](int i) { m_paths[static_cast<std::size_t>(i)]->Reverse(); };
    const auto chain = [this](const std::deque<int>& items) {
        auto pShape = std::make_unique<CShape>();
        for (const int i : items)
            pShape->AddPath(*m_paths[static_cast<std::size_t>(i)]);
        if (pShape->IsEmpty())
            return;
        pShape->AssignDefaultName();
        AddShape(std::move(pShape));
    };
    ChainByEndPoints<PathEndKey, PathEndKeyHash>(GetImportPathCount(), ends, grows, reverse, chain);
}

void CTemplateModel::TransformOutlines(const QTransform& matrix)
{
    for (const auto& pOutline : m_outlines)
        pOutline->GetPath().Transform(matrix);
}
