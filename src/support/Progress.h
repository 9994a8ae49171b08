#pragma once

#include <QString>

// A progress window as long work on the user-interface thread sees it: two
// lines of text and a bar. Each call shows its change at once.
class IProgress {
public:
    virtual ~IProgress() = default;
    virtual void SetText(const QString& strLine1) = 0;
    virtual void SetRange(int nLow, int nHigh) = 0;
    virtual void SetStep(int nStep) = 0;
    virtual void SetPos(int nPos) = 0;
    virtual void StepIt() = 0;
};

// Sets line 1, then the bar's range, step and position. Does nothing
// without a progress window.
void UpdateProgress(IProgress* pProgress, const QString& strText, int nLow, int nHigh, int nStep, int nPos);

// Advances the bar by one step; does nothing without a progress window.
void StepProgress(IProgress* pProgress);
