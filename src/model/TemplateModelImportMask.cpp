// The end of the drawing imports, which still ask for the template's size
// themselves; it goes with them once they take the size as an argument.
#include "model/TemplateModel.h"

#include "support/Prompter.h"
#include "support/WorkControl.h"

#include <memory>

bool CTemplateModel::BuildMask()
{
    int nWidth = 0;
    int nHeight = 0;
    if (!AppPrompter().AskTemplateSize(nWidth, nHeight)) {
        Reset();
        m_loadResult = LoadResult::cancelled;
        return false;
    }
    // The progress window opens with the first step, once the pictures are there.
    std::unique_ptr<IProgress> pProgress;
    const CWorkControl control([&pProgress](const QString& strStage, qint64, qint64) {
        if (!pProgress)
            pProgress = AppPrompter().BeginProgress(strStage);
        else
            pProgress->SetText(strStage);
    });
    const CResult<void> built = BuildMask(nWidth, nHeight, &control);
    if (!built) {
        AppPrompter().ShowMessage(built.Failure().Message(), QString(), MessageButtons::Ok);
        return false;
    }
    return true;
}
