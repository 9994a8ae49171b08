#include "docview/TintoveraDoc.h"

#include "catalog/MosavellePicker.h"
#include "catalog/TemplatePicker.h"
#include "docview/AreasPanelHost.h"
#include "docview/CommandIds.h"
#include "docview/TintoveraViewBase.h"
#include "model/ViewPort.h"
#include "platform/Exceptions.h"
#include "support/Prompter.h"

#include <new>

CTintoveraDoc::CTintoveraDoc(QObject* pParent)
    : CModelDocument(CTemplateModel::kindMosavelle, pParent)
{
    AddCommand(Cmd::kSelectTemplate, [this] { OnSelectTemplate(); });
}

QString CTintoveraDoc::PickSavePath()
{
    CMosavellePicker picker;
    picker.SetPickerMode(1);
    if (picker.exec() != QDialog::Accepted)
        return {};
    return picker.GetResultPath();
}

void CTintoveraDoc::AfterLoad()
{
    CModelDocument::AfterLoad();
    RefreshViews();
}

void CTintoveraDoc::RefreshViews()
{
    for (CView* pView : GetViews())
        if (auto* pBase = dynamic_cast<CTintoveraViewBase*>(pView))
            pBase->RefreshAfterLoad();
}

void CTintoveraDoc::OnSelectTemplate()
{
    QString strPath;
    {
        CTemplatePicker picker;
        picker.SetPickerMode(0);
        if (picker.exec() != QDialog::Accepted)
            return;
        strPath = picker.GetFocusedPath();
    }
    ConnectFirstView();
    bool bLoaded = false;
    try {
        bLoaded = m_model.LoadFile(strPath) && m_model.GetLoadResult() == CTemplateModel::LoadResult::loaded;
    } catch (const CUserException&) {
        // Told already.
    } catch (const CException&) {
        AppPrompter().ShowMessage(tr("Failed to open document."), QString(), MessageButtons::Ok);
    } catch (const std::bad_alloc&) {
        AppPrompter().ShowMessage(tr("Failed to open document."), QString(), MessageButtons::Ok);
    }
    // Nothing of the previous picture may stay behind a template that did
    // not load: no mask, no regions, no size.
    if (!bLoaded)
        m_model.Clear();
    RefreshViews();
    if (IAreasPanelHost* pHost = GetAreasPanelHost())
        pHost->AttachAreasPanel(this, &m_model, GetFirstView(), true);
    SetModifiedFlag(true);
}
