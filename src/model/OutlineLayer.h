#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

#include <memory>
#include <vector>

class COutline;
class CWorkControl;
class QPainter;
class QRegion;

// The smooth strokes of a model's outlines kept as coverage (8-bit alpha)
// between renders: a render darkens what it painted by this coverage
// instead of stroking the outlines again, so a render of a piece costs the
// same per pixel as a render of the whole and gives the same pixels. The
// coverage is made again only after the outlines or the size change.
// Strokes cover little of a picture: only the runs of covered pixels of
// each row are kept, in column strips, which a render of a piece finds by
// position.
class COutlineLayer {
public:
    // The outlines changed: the kept coverage no longer shows them.
    void Invalidate();
    // Makes the coverage if it is missing or of another size. False when its
    // picture cannot be allocated beside the bytes other pictures hold, or
    // when the control (if any) is cancelled meanwhile.
    bool Prepare(const std::vector<std::unique_ptr<COutline>>& outlines, const QSize& size, qint64 nHeldBytes,
                 const CWorkControl* pControl = nullptr);
    bool IsReady() const { return m_bReady; }
    // Darkens the area (model pixels) of what the painter painted by
    // the coverage, as black strokes drawn over it would. Plain pictures of
    // 16 or 32 bits under an untransformed painter are darkened in place;
    // anything else gets the coverage drawn through the painter.
    void Composite(QPainter& painter, const QRegion& area) const;
    // The picture the painter draws into, when its pixels can be darkened in
    // place and give what the painter would draw there; else null.
    static QImage* DirectTarget(QPainter& painter);
    // Darkens one rectangle of a picture that DirectTarget gave, right after
    // it was painted: its pixels are still in the cache then, which a pass
    // over a large area after all painting would find cold.
    void Darken(QImage& target, const QRect& rect) const;
    // The bytes the kept coverage holds.
    qint64 GetBytes() const;

private:
    // Covered pixels x .. x + nLength - 1 of a row, their coverage at nAlpha in m_alpha.
    struct Run {
        int x;
        int nLength;
        qint64 nAlpha;
    };

    // The columns of the picture are kept in strips of this width.
    static constexpr int kStripWidth = 128;

    QImage CoverageOf(const QRect& rect) const;
    // Where the runs of each row of the strip begin: the runs of row y are
    // m_runs[starts[y]] up to m_runs[starts[y + 1]], left to right.
    const qint64* StripStarts(int nStrip) const;
    // Darkens the pixels of the run that lie in nLeft .. nRight of its row.
    void DarkenRunPart(uchar* pRow, bool b16, const Run& run, int nLeft, int nRight) const;

    QSize m_size;
    bool m_bReady = false;
    // For each strip, the index of the first run of each row and one past
    // its last row's runs (StripStarts).
    std::vector<qint64> m_starts;
    std::vector<Run> m_runs;
    std::vector<uchar> m_alpha;
};
