#pragma once

#include <QString>

#include <deque>
#include <memory>

class CModelChange;

// A document's undo and redo steps, oldest first, with the position between
// those done and those undone. It knows where the document was last saved,
// so that stepping back there clears the modified flag, and holds no more
// than its byte limit: the oldest steps go first.
class CUndoHistory {
public:
    static constexpr qint64 kDefaultLimit = qint64(256) * 1024 * 1024;

    explicit CUndoHistory(qint64 nLimit = kDefaultLimit);
    ~CUndoHistory();
    CUndoHistory(const CUndoHistory&) = delete;
    CUndoHistory& operator=(const CUndoHistory&) = delete;

    // Adds a done step after the position; the undone steps beyond it go.
    // bMarksModified says whether the step made the document modified.
    void Push(std::unique_ptr<CModelChange> pChange, const QString& strName, bool bMarksModified);
    bool CanUndo() const { return m_nPosition > 0; }
    bool CanRedo() const { return m_nPosition < static_cast<int>(m_steps.size()); }
    QString GetUndoName() const;
    QString GetRedoName() const;
    // The step to undo, the position moved before it; null when there is none.
    CModelChange* Undo();
    // The step to redo, the position moved after it; null when there is none.
    CModelChange* Redo();

    // The document as it now is has been saved (or read).
    void MarkSaved();
    // The saved state can no longer be reached (the document changed outside the history).
    void ForgetSaved() { m_nSaved = kNoSavedState; }
    // Whether the document at the position differs from its saved state, as
    // far as the steps between mark it.
    bool IsModified() const;
    void Clear();

    int GetCount() const { return static_cast<int>(m_steps.size()); }
    int GetPosition() const { return m_nPosition; }
    qint64 GetSize() const { return m_nSize; }
    qint64 GetLimit() const { return m_nLimit; }

private:
    static constexpr int kNoSavedState = -1;

    struct Step {
        std::unique_ptr<CModelChange> pChange;
        QString strName;
        bool bMarksModified;
        qint64 nSize;
    };

    void DropBeyondPosition();
    void DropOldest();

    std::deque<Step> m_steps;
    int m_nPosition = 0;
    int m_nSaved = 0;
    qint64 m_nSize = 0;
    qint64 m_nLimit;
};
