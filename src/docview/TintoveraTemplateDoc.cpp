#include "docview/TintoveraTemplateDoc.h"

#include "catalog/TemplatePicker.h"
#include "docview/AreasPanelHost.h"
#include "docview/CmdUI.h"
#include "docview/CommandIds.h"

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
    m_model.CreateAreaFromSelection();
    if (IAreasPanelHost* pHost = GetAreasPanelHost())
        pHost->AttachAreasPanel(this, &m_model, GetFirstView(), true);
    SetModifiedFlag(true);
}

void CTintoveraTemplateDoc::OnAddSelectionToArea()
{
    m_model.AddSelectionToArea(GetSelectedAreaIndex());
    SetModifiedFlag(true);
}

void CTintoveraTemplateDoc::OnRemoveSelectionFromAreas()
{
    m_model.RemoveSelectionFromAreas(GetSelectedAreaIndex());
    SetModifiedFlag(true);
}

int CTintoveraTemplateDoc::GetSelectedAreaIndex()
{
    const IAreasPanelHost* pHost = GetAreasPanelHost();
    return pHost != nullptr ? pHost->GetSelectedAreaIndex() : -1;
}
