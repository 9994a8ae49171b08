#pragma once

#include "model/import/PathList.h"

#include <QPointF>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class CCancelCheck;
class QTransform;

// The block definitions of a DXF drawing and the placing of their entities
// where inserts stand. A block's entities are drawn only where inserts place
// them. Inserts multiply work without making the file any larger, so what
// they place is paid for from a budget: every point of a placed path and
// every visit of a block or of one of its entities costs one. When the
// budget runs out, the rest of the inserts' work is left out and IsCut
// tells. Inserts nest at most kMaxInsertDepth deep, which ends a block
// inserting itself.
class CDxfBlocks {
public:
    static constexpr int kMaxInsertDepth = 16;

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

    explicit CDxfBlocks(std::int64_t nBudget)
        : m_nBudget(nBudget)
    {
    }

    // The entities that follow belong to a new block with this name and
    // base point; inserts find it by its name only when bFindable.
    void BeginBlock(const std::string& name, const QPointF& base, bool bFindable);
    void EndBlock() { m_nBlock = -1; }
    bool IsInBlock() const { return m_nBlock >= 0; }
    // Adds an entity's path (drawing units, not yet scaled) or an insert to the open block.
    void AddPath(const CGraphicsPath& path);
    void AddInsert(Insert insert);

    // Appends the paths the insert places, scaled by dPathScale, to paths.
    // Stops early, with IsStopped, when the cancel check says so.
    void PlaceInsert(const Insert& insert, double dPathScale, CPathList& paths, CCancelCheck& cancel);

    std::int64_t GetBudget() const { return m_nBudget; }
    // Whether inserts would have placed more than the budget allows.
    bool IsCut() const { return m_bCut; }
    // Flattening found the placed paths beyond the budget.
    void SetCut() { m_bCut = true; }
    bool IsStopped() const { return m_bStopped; }

private:
    // One entity of a block in the block's order: a path of its list or one of its inserts.
    struct BlockItem {
        bool bInsert = false;
        int nIndex = 0;
    };
    struct Block {
        QPointF base;
        CPathList paths;
        std::vector<Insert> inserts;
        std::vector<BlockItem> items;
    };

    // Places the block of the insert with the matrix of the inserts around it (drawing units).
    void Expand(const Insert& insert, const QTransform& outer, int nDepth);
    // Appends path nIndex of the block through the matrix, unless a point leaves the numbers a drawing holds.
    void Place(const CPathList& blockPaths, int nIndex, const QTransform& matrix);
    // Takes nCost from the budget; false, marking the drawing cut, when it is spent.
    bool Spend(std::int64_t nCost);
    bool IsDone() const { return m_bCut || m_bStopped; }

    std::vector<Block> m_blocks;
    std::unordered_map<std::string, int> m_blockIndex;
    // The block whose entities are being read, -1 outside block definitions.
    int m_nBlock = -1;
    std::int64_t m_nBudget;
    std::int64_t m_nSpent = 0;
    bool m_bCut = false;
    bool m_bStopped = false;
    // Where the insert being placed puts its paths, and how.
    CPathList* m_pTarget = nullptr;
    CCancelCheck* m_pCancel = nullptr;
    double m_dPathScale = 1;
    // The points of placed paths, reused.
    std::vector<QPointF> m_placedPoints;
};
