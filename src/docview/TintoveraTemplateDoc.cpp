#include "docview/TintoveraTemplateDoc.h"

#include "catalog/TemplatePicker.h"
#include "docview/AreasPanelHost.h"
#include "docview/CmdUI.h"
#include "docview/CommandIds.h"
#include "docview/TemplateGroupsDlg.h"
#include "docview/TintoveraTemplateView.h"
#include "model/import/DrawingImport.h"
#include "support/WorkControl.h"
#include "support/widgets/Prompter.h"
#include "support/widgets/WorkerJob.h"

#include <QDir>

namespace {

// Proposals for new area names count every opening of the question, answered or not.
int g_nNextAreaProposal = 1;

// Tells the user why an import stopped: a drawing that cannot be read is
// named with the reader's reason below; other failures say all themselves.
void ReportImportFailure(const QString& strPath, const CFailure& failure)
{
    QString strText = failure.Message();
    switch (failure.Kind()) {
    case FailureKind::Cancelled:
        return;
    case FailureKind::FileError:
    case FailureKind::BadFormat:
        strText = QObject::tr("The drawing \"%1\" cannot be read.").arg(QDir::toNativeSeparators(strPath));
        if (!failure.Message().isEmpty())
            strText += QLatin1Char('\n') + failure.Message();
        break;
    case FailureKind::OutOfMemory:
    case FailureKind::Invalid:
        break;
    }
    AppPrompter().ShowMessage(strText, QString(), MessageButtons::Ok);
}

} // namespace

CTintoveraTemplateDoc::CTintoveraTemplateDoc(QObject* pParent)
    : CModelDocument(2, pParent)
{
    const auto selectionRule = [this](CCmdUI& ui) {
        ui.Enable(m_model.CountSelectedRegions() != 0 && !m_model.IsCorrectionMode());
    };
    AddCommand(
        Cmd::kCreateAreaFromSelection, [this] { OnCreateAreaFromSelection(); }, selectionRule);
    AddCommand(
        Cmd::kRemoveSelectionFromAreas, [this] { OnRemoveSelectionFromAreas(); }, selectionRule);
    AddCommand(
        Cmd::kAddSelectionToArea, [this] { OnAddSelectionToArea(); },
        [this](CCmdUI& ui) { ui.Enable(GetSelectedAreaIndex() >= 0 && !m_model.IsCorrectionMode()); });
    AddCommand(Cmd::kTemplateTextureGroups, [this] { OnTextureGroups(); });
}

QString CTintoveraTemplateDoc::PickSavePath()
{
    CTemplatePicker picker;
    picker.SetPickerMode(1);
    if (picker.exec() != QDialog::Accepted)
        return {};
    return picker.GetResultPath();
}

bool CTintoveraTemplateDoc::ImportDrawing(const QString& strPath)
{
    // Reading and building run on workers, the window painting meanwhile;
    // the question between them and the hand-over to the model run here.
    CDrawingImport::Options options;
    options.nDocumentKind = m_model.GetDocumentKind();
    CDrawingImport import(options);
    CWorkerJob reading(JobParent());
    reading.SetFirstText(tr("Reading the drawing..."));
    const CResult<CDrawingImport::Summary> read =
        reading.RunFor([&](const CWorkControl& control) { return import.ReadFile(strPath, control); });
    if (!read) {
        ReportImportFailure(strPath, read.Failure());
        return false;
    }
    for (const QString& strWarning : read.Value().warnings)
        AppPrompter().ShowMessage(strWarning, QString(), MessageButtons::Ok);
    int nWidth = 0;
    int nHeight = 0;
    if (!AppPrompter().AskTemplateSize(read.Value().bounds.size(), nWidth, nHeight))
        return false;
    const bool bSmoothLines = m_model.IsSmoothLines();
    const CResult<void> finished = CWorkerJob(JobParent()).RunFor([&](const CWorkControl& control) {
        const CResult<void> result = import.Finish(nWidth, nHeight, control);
        if (!result)
            return result;
        // What the view's first paint would make of the drawing, made here:
        // the mask in colour and the smooth outlines' strokes.
        import.GetMask().GetColourImage();
        return bSmoothLines ? import.PrepareOutlineLayer(control) : result;
    });
    if (!finished) {
        ReportImportFailure(strPath, finished.Failure());
        return false;
    }
    import.HandOver(m_model);
    // The drawing is in no file of ours yet: closing asks to save it.
    SetModifiedFlag(true);
    return true;
}

void CTintoveraTemplateDoc::OnCreateAreaFromSelection()
{
    // No question without a selection; a cancelled name changes nothing.
    if (m_model.CountSelectedRegions() == 0)
        return;
    const QString strProposal = QString::asprintf("Area%2d", g_nNextAreaProposal++);
    QString strName;
    if (!AppPrompter().AskAreaName(strProposal, strName))
        return;
    RecordEdit(tr("Create area"), true, [this, &strName](CModelChange&) { m_model.CreateAreaFromSelection(strName); });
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

void CTintoveraTemplateDoc::OnTextureGroups()
{
    CTemplateGroupsDlg dialog(m_model.GetStrings(), JobParent());
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QStringList strNamed = dialog.GetNamedGroups();
    // OK on what was there already is no edit.
    if (strNamed == m_model.GetStrings())
        return;
    RecordEdit(tr("Texture groups"), true, [this, &strNamed](CModelChange&) { m_model.SetStrings(strNamed); });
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
