#include "docview/TintoveraTemplateDoc.h"

#include "catalog/TemplatePicker.h"
#include "docview/AreasPanelHost.h"
#include "docview/CmdUI.h"
#include "docview/CommandIds.h"
#include "docview/TintoveraTemplateView.h"

CTintoveraTemplateDoc::CTintoveraTemplateDoc(QObject* pParent)
    : CModelDocument(2, pParent)
{
    const auto selectionRule = [this](CCmdUI& ui) {
        ui.Enable(m_model.CountSelectedRegions() != 0 && !m_model.IsCorrectionMode());
    };
    AddCommand(Cmd::kCreateAreaFromSelection, [this] { OnCreateAreaFromSelection(); }, selectionRule);
    AddCommand(Cmd::kRemoveSelectionFromAreas, [this] { OnRemoveSelectionFromAreas(); }, selectionRule);
    AddCommand(Cmd::kAddSelectionToArea, [this] { OnAddSelectionToArea(); }, [this](CCmdUI& ui) {
        ui.Enable(GetSelectedAreaIndex() >= 0 && !m_model.IsCorrectionMode());
    });
}

QString CTintoveraTemplateDoc::PickSavePath()
{
    CTemplatePicker picker;
    picker.SetPickerMode(1);
    if (picker.exec() != QDialog::Accepted)
        return {};
    return picker.GetResultPath();
}

void CTintoveraTemplateDoc::OnCreateAreaFromSelection()
{
    RecordEdit(tr("Create area"), true, [this](CModelChange&) { m_model.CreateAreaFromSelection(); });
    if (IAreasPanelHost* pHost = GetAreasPanelHost())
        pHost->AttachAreasPanel(this, &m_model, GetFirstView(), true);
    SetModifiedFlag(true);
}

void CTintoveraTemplateDoc::OnAddSelectionToArea()
{
    const int nArea = GetSelectedAreaIndex();
    RecordEdit(tr("Add to area"), true, [this, nArea](CModelChange&) { m_model.AddSelectionToArea(nArea); });
    SetModifiedFlag(true);
}

void CTintoveraTemplateDoc::OnRemoveSelectionFromAreas()
{
    const int nArea = GetSelectedAreaIndex();
    RecordEdit(tr("Remove from areas"), true,
               [this, nArea](CModelChange&) { m_model.RemoveSelectionFromAreas(nArea); });
    SetModifiedFlag(true);
}

void CTintoveraTemplateDoc::AfterHistoryStep(const CModelChange& change)
{
    CModelDocument::AfterHistoryStep(change);
    if (!change.ChangesFlags())
        return;
    for (CView* pView : GetViews()) {
        if (auto* pTemplateView = dynamic_cast<CTintoveraTemplateView*>(pView)) {
            // One view does it for every view of the document, cursors included.
            pTemplateView->ModeChanged();
            break;
        }
    }
}

int CTintoveraTemplateDoc::GetSelectedAreaIndex()
{
    const IAreasPanelHost* pHost = GetAreasPanelHost();
    return pHost != nullptr ? pHost->GetSelectedAreaIndex() : -1;
}
