#pragma once

#include <QString>

#include <atomic>
#include <functional>

// How long core work reports its progress and learns that it should stop.
// The owner (a window's worker, the batch tool, a test) gives the progress
// callback before the work starts; Cancel may come from any thread. The core
// calls Report and IsCancelled from the thread that does the work and stops
// at the next check after a cancel, returning a cancelled result.
class CWorkControl {
public:
    // strStage names the step in the words the user is shown; nTotal 0 means
    // the step's length is not known.
    using ProgressFn = std::function<void(const QString& strStage, qint64 nDone, qint64 nTotal)>;

    CWorkControl() = default;
    explicit CWorkControl(ProgressFn fnProgress)
        : m_fnProgress(std::move(fnProgress))
    {
    }
    CWorkControl(const CWorkControl&) = delete;
    CWorkControl& operator=(const CWorkControl&) = delete;

    void Cancel() { m_bCancelled.store(true, std::memory_order_relaxed); }
    bool IsCancelled() const { return m_bCancelled.load(std::memory_order_relaxed); }

    void Report(const QString& strStage, qint64 nDone, qint64 nTotal) const
    {
        if (m_fnProgress)
            m_fnProgress(strStage, nDone, nTotal);
    }

private:
    ProgressFn m_fnProgress;
    std::atomic<bool> m_bCancelled { false };
};

// Checks for a cancel from loops whose steps take well under a microsecond:
// the flag is read only at every 256th step, so the check costs less than the
// steps while a cancel is still seen within a fraction of a millisecond.
class CCancelCheck {
public:
    explicit CCancelCheck(const CWorkControl& control)
        : m_control(control)
    {
    }

    // True once the work should stop.
    bool Step() { return (m_nSteps++ & 0xFFu) == 0 && m_control.IsCancelled(); }

private:
    const CWorkControl& m_control;
    unsigned m_nSteps = 0;
};
