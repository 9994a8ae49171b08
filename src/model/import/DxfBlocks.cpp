/*
 * Stores DXF block definitions as they are read and, for each insert placed outside a block, walks
 * the block tree depth first, appending every placed path to the caller's list. BeginBlock opens a
 * block that AddPath and AddInsert fill, with items keeping the entities' order. A block must be
 * defined before an insert that names it is placed, since lookup happens at placing time. Expand
 * combines each insert's transform with those around it, Place maps a path's points, and Spend
 * charges both against one budget shared by all inserts of the drawing, so a cut stops all later
 * placing.
 */
#include "model/import/DxfBlocks.h"

#include "model/import/DxfReader.h"
#include "support/WorkControl.h"

#include <QTransform>

#include <algorithm>
#include <cmath>

void CDxfBlocks::BeginBlock(const std::string& name, const QPointF& base, bool bFindable)
{
    // try_emplace keeps the first block of a name, so a later block of the same name still stores
    // its entities but inserts never reach them.
    if (bFindable)
        m_blockIndex.try_emplace(name, static_cast<int>(m_blocks.size()));
    m_nBlock = static_cast<int>(m_blocks.size());
    // m_nBlock indexes the new block until EndBlock; AddPath and AddInsert use it unchecked and
    // need a block to be open.
    m_blocks.emplace_back().base = base;
}

void CDxfBlocks::AddPath(const CGraphicsPath& path)
{
    Block& block = m_blocks[static_cast<std::size_t>(m_nBlock)];
    // The item takes the path's index before Append grows the list, so it names the path being
    // added.
    block.items.push_back({ false, block.paths.GetCount() });
    block.paths.Append(path);
}

void CDxfBlocks::AddInsert(Insert insert)
{
    Block& block = m_blocks[static_cast<std::size_t>(m_nBlock)];
    block.items.push_back({ true, static_cast<int>(block.inserts.size()) });
    block.inserts.push_back(std::move(insert));
}

void CDxfBlocks::PlaceInsert(const Insert& insert, double dPathScale, CPathList& paths, CCancelCheck& cancel)
{
    m_pTarget = &paths;
    m_pCancel = &cancel;
    m_dPathScale = dPathScale;
    // Starts at depth 1 with the identity as the outer matrix; the target and cancel pointers are
    // valid only during this call.
    Expand(insert, QTransform(), 1);
    m_pTarget = nullptr;
    m_pCancel = nullptr;
}

bool CDxfBlocks::Spend(std::int64_t nCost)
{
    // Compares with what is left rather than adding to m_nSpent, so a huge cost cannot overflow:
    // with budget 10 and 8 spent, a cost of 3 exceeds the 2 left and cuts. Once cut, every later
    // call fails.
    if (m_bCut || nCost > m_nBudget - m_nSpent) {
        m_bCut = true;
        return false;
    }
    m_nSpent += nCost;
    return true;
}

void CDxfBlocks::Expand(const Insert& insert, const QTransform& outer, int nDepth)
{
    // Every visit costs, so that no tree of empty or unknown blocks goes on without bound.
    if (!Spend(1) || nDepth > kMaxInsertDepth)
        return;
    const auto it = m_blockIndex.find(insert.block);
    // A zero scale squeezes the block into a line or a point: nothing to draw.
    if (it == m_blockIndex.end() || insert.dScaleX == 0 || insert.dScaleY == 0)
        return;
    const Block& block = m_blocks[static_cast<std::size_t>(it->second)];
    QTransform rotation;
    rotation.rotate(insert.dRotation);
    // A block point goes through this in order: its base point moves to the origin, then it is
    // scaled, then rotated by dRotation degrees.
    const QTransform local = QTransform::fromTranslate(-block.base.x(), -block.base.y())
                             * QTransform::fromScale(insert.dScaleX, insert.dScaleY) * rotation;
    for (std::int64_t nRow = 0; nRow < insert.nRows; ++nRow) {
        for (std::int64_t nColumn = 0; nColumn < insert.nColumns; ++nColumn) {
            if (!Spend(1))
                return;
            // The grid turns with the insert; its spacing is not scaled.
            const QPointF cell = insert.point
                                 + rotation.map(QPointF(static_cast<double>(nColumn) * insert.dColumnSpacing,
                                                        static_cast<double>(nRow) * insert.dRowSpacing));
            // The cell offset comes after the block's own transform and the enclosing inserts'
            // matrices last, so a nested block is placed by its own insert first.
            const QTransform matrix = local * QTransform::fromTranslate(cell.x(), cell.y()) * outer;
            for (const BlockItem& item : block.items) {
                if (item.bInsert)
                    Expand(block.inserts[static_cast<std::size_t>(item.nIndex)], matrix, nDepth + 1);
                else
                    Place(block.paths, item.nIndex, matrix);
                if (IsDone())
                    return;
            }
        }
    }
}

void CDxfBlocks::Place(const CPathList& blockPaths, int nIndex, const QTransform& matrix)
{
    const std::span<const QPointF> points = blockPaths.GetPoints(nIndex);
    // An empty path still costs one.
    if (!Spend(std::max<std::int64_t>(1, static_cast<std::int64_t>(points.size()))))
        return;
    if (m_pCancel->Step()) {
        m_bStopped = true;
        return;
    }
    const QTransform toPath = matrix * QTransform::fromScale(m_dPathScale, m_dPathScale);
    // The limit is in path units: the largest number a drawing holds, times the path scale.
    const double dLimit = CDxfReader::kMaxNumber * m_dPathScale;
    m_placedPoints.clear();
    for (const QPointF& pt : points) {
        const QPointF mapped = toPath.map(pt);
        // Rounded to float, as the points of a path are.
        const QPointF rounded(static_cast<float>(mapped.x()), static_cast<float>(mapped.y()));
        // A point beyond the limit, or NaN, drops the whole path, including the points already
        // mapped.
        if (!(std::abs(rounded.x()) <= dLimit && std::abs(rounded.y()) <= dLimit))
            return;
        m_placedPoints.push_back(rounded);
    }
    m_pTarget->Append(m_placedPoints, blockPaths.GetTypes(nIndex));
}
