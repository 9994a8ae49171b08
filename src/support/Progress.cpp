/*
 * Thin wrappers that forward to an IProgress window, letting callers pass null instead of testing
 * for a missing window each time.
 */
#include "support/Progress.h"

void UpdateProgress(IProgress* pProgress, const QString& strText, int nLow, int nHigh, int nStep, int nPos)
{
    if (pProgress == nullptr)
        return;
    pProgress->SetText(strText);
    pProgress->SetRange(nLow, nHigh);
    pProgress->SetStep(nStep);
    pProgress->SetPos(nPos);
}

void StepProgress(IProgress* pProgress)
{
    if (pProgress != nullptr)
        pProgress->StepIt();
}
