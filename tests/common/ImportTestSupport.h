#pragma once

#include "model/TemplateModel.h"
#include "model/import/DrawingImport.h"
#include "support/WorkControl.h"

#include <QSize>
#include <QString>

// A drawing file through the whole import as the template document runs it,
// with size as the answer to the size question: read, finished and handed
// over to the model. The failure, if any, with the model untouched.
inline CResult<void> ImportFile(CDrawingImport& import, CTemplateModel& model, const QString& strPath,
                                const QSize& size, const CWorkControl& control = CWorkControl())
{
    const CResult<CDrawingImport::Summary> read = import.ReadFile(strPath, control);
    if (!read)
        return read.Failure();
    const CResult<void> finished = import.Finish(size.width(), size.height(), control);
    if (!finished)
        return finished;
    import.HandOver(model);
    return {};
}
