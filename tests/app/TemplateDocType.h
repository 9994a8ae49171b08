#pragma once

#include "app/MainFrame.h"
#include "app/TemplateFrame.h"
#include "docview/DocManager.h"
#include "docview/DocTemplate.h"
#include "docview/TintoveraTemplateDoc.h"
#include "docview/TintoveraTemplateView.h"

#include <memory>

// Templates as the application registers them: the template document in a
// template frame, with the template view unless another view is given.
inline CDocTemplate* AddTemplateDocType(CDocManager& manager, CDocTemplate::ViewFactory viewFactory = {})
{
    if (!viewFactory)
        viewFactory = [](CDocument* pDocument) { return new CTintoveraTemplateView(pDocument); };
    return manager.AddDocTemplate(std::make_unique<CDocTemplate>(
        QStringLiteral(".ctp"), CMainFrame::kMenuTemplate, [] { return new CTintoveraTemplateDoc; },
        [] { return new CTemplateFrame; }, std::move(viewFactory)));
}
