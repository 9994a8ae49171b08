/*
 * Keeps the steps in a deque with a position index: steps before it are done, steps from it on are
 * undone. Push cuts off the undone tail, appends, then trims from the front until the summed sizes
 * fit the limit. Undo and Redo only move the position and hand back the change for the caller to
 * apply. m_nSaved holds the position at the last save, or -1 once that state cannot be reached,
 * and IsModified scans the steps between it and the position.
 */
#include "docview/UndoHistory.h"

#include "model/ModelChange.h"

#include <algorithm>

CUndoHistory::CUndoHistory(qint64 nLimit)
    : m_nLimit(nLimit)
{
}

CUndoHistory::~CUndoHistory() = default;

void CUndoHistory::Push(std::unique_ptr<CModelChange> pChange, const QString& strName, bool bMarksModified)
{
    DropBeyondPosition();
    // The size is read before the move, after which pChange no longer holds the change.
    const qint64 nSize = pChange->GetSize();
    m_steps.push_back({ std::move(pChange), strName, bMarksModified, nSize });
    m_nSize += nSize;
    ++m_nPosition;
    // A step larger than the whole limit is dropped too, leaving an empty history at position 0.
    DropOldest();
}

QString CUndoHistory::GetUndoName() const
{
    return CanUndo() ? m_steps[static_cast<std::size_t>(m_nPosition - 1)].strName : QString();
}

QString CUndoHistory::GetRedoName() const
{
    return CanRedo() ? m_steps[static_cast<std::size_t>(m_nPosition)].strName : QString();
}

CModelChange* CUndoHistory::Undo()
{
    if (!CanUndo())
        return nullptr;
    --m_nPosition;
    return m_steps[static_cast<std::size_t>(m_nPosition)].pChange.get();
}

CModelChange* CUndoHistory::Redo()
{
    if (!CanRedo())
        return nullptr;
    ++m_nPosition;
    return m_steps[static_cast<std::size_t>(m_nPosition - 1)].pChange.get();
}

void CUndoHistory::MarkSaved()
{
    m_nSaved = m_nPosition;
}

bool CUndoHistory::IsModified() const
{
    if (m_nSaved == kNoSavedState)
        return true;
    // Saved and position may lie either way round: saved 3 and position 1 check steps 1 and 2, so
    // undoing steps that do not mark modified returns to an unmodified state.
    const int nFirst = std::min(m_nSaved, m_nPosition);
    const int nLast = std::max(m_nSaved, m_nPosition);
    for (int i = nFirst; i < nLast; ++i) {
        if (m_steps[static_cast<std::size_t>(i)].bMarksModified)
            return true;
    }
    return false;
}

void CUndoHistory::Clear()
{
    m_steps.clear();
    m_nPosition = 0;
    // An empty history counts as saved at position 0, so IsModified is false until a marking step
    // is pushed.
    m_nSaved = 0;
    m_nSize = 0;
}

void CUndoHistory::DropBeyondPosition()
{
    // The saved state among the undone steps is gone with them.
    if (m_nSaved > m_nPosition)
        m_nSaved = kNoSavedState;
    while (static_cast<int>(m_steps.size()) > m_nPosition) {
        m_nSize -= m_steps.back().nSize;
        m_steps.pop_back();
    }
}

void CUndoHistory::DropOldest()
{
    while (m_nSize > m_nLimit && !m_steps.empty()) {
        m_nSize -= m_steps.front().nSize;
        m_steps.pop_front();
        --m_nPosition;
        // The state before the dropped step cannot be reached any more.
        if (m_nSaved != kNoSavedState)
            m_nSaved = m_nSaved > 0 ? m_nSaved - 1 : kNoSavedState;
    }
}
