#include "docview/TintoveraDoc.h"

#include "catalog/MosavellePicker.h"
#include "catalog/TemplatePicker.h"
#include "docview/AreasPanelHost.h"
#include "docview/CommandIds.h"
#include "docview/TintoveraViewBase.h"
#include "export/ExportPicture.h"
#include "export/widgets/ExportDialog.h"
#include "export/widgets/ExportJob.h"
#include "model/ViewPort.h"
#include "settings/FolderSettings.h"
#include "support/widgets/Prompter.h"

#include <QApplication>
#include <QDir>
#include <QStatusTipEvent>

CTintoveraDoc::CTintoveraDoc(QObject* pParent)
    : CModelDocument(CTemplateModel::kindMosavelle, pParent)
{
    AddCommand(Cmd::kSelectTemplate, [this] { OnSelectTemplate(); });
    AddCommand(Cmd::kExport, [this] { OnExport(); });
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
    // Read aside: a template that does not load leaves the mosavelle as it was.
    CTemplateModel loaded;
    loaded.SetDocumentKind(m_model.GetDocumentKind());
    const CResult<FileNotices> read = loaded.LoadFile(strPath);
    if (read) {
        ShowNotices(read.Value());
    } else if (!read.Failure().Message().isEmpty()) {
        // Without a text the file could not be opened, which says nothing here.
        ReportOpenFailure(read.Failure());
    }
    if (!read || loaded.GetLoadResult() != CTemplateModel::LoadResult::loaded)
        return;
    ConnectFirstView();
    // The template replaces the whole content: the step keeps what was there.
    RecordEdit(tr("Select template"), true, [this, &loaded](CModelChange& change) {
        change.KeepContent(m_model);
        m_model.SwapContent(loaded);
    });
    RefreshViews();
    if (IAreasPanelHost* pHost = GetAreasPanelHost())
        pHost->AttachAreasPanel(this, &m_model, GetFirstView(), true);
    SetModifiedFlag(true);
}

void CTintoveraDoc::OnExport()
{
    QWidget* pMainWindow = GetFirstView() != nullptr ? GetFirstView()->window() : QApplication::activeWindow();
    QUuid clsid;
    std::unique_ptr<EncoderParameters> pParams;
    CExportDialog dialog(pMainWindow, &clsid, &pParams);
    dialog.m_nWidth = static_cast<quint32>(m_model.GetWidth());
    dialog.m_nHeight = static_cast<quint32>(m_model.GetHeight());
    // An empty mosavelle has no shape to keep.
    if (m_model.GetHeight() > 0)
        dialog.m_dAspectRatio = static_cast<double>(m_model.GetWidth()) / m_model.GetHeight();
    dialog.m_bKeepAspect = true;
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString strPath = ExportTargetPath(dialog.GetFileName(), g_folders.exportFolder);
    CResult<void> exported;
    {
        // The views render the model when painted; the worker reads it meanwhile.
        CExportJob job(pMainWindow);
        for (CView* pView : GetViews())
            job.HoldPainting(pView);
        exported = job.Run(m_model, QSize(static_cast<int>(dialog.m_nWidth), static_cast<int>(dialog.m_nHeight)),
                           strPath, clsid, pParams.get());
    }
    // A picture that was not written is said, with the system's reason; a cancel was the user's own.
    if (!exported) {
        if (!exported.IsCancelled())
            AppPrompter().ShowMessage(tr("The picture could not be exported to \"%1\".\n%2")
                                          .arg(QDir::toNativeSeparators(strPath), exported.Failure().Message()),
                                      QString(), MessageButtons::Ok);
        return;
    }
    dialog.NoteExported();
    // Where the picture went shows in the status bar of the window holding the view.
    QStatusTipEvent tip(tr("Exported to %1").arg(QDir::toNativeSeparators(strPath)));
    QWidget* pTarget = GetFirstView() != nullptr ? static_cast<QWidget*>(GetFirstView()) : pMainWindow;
    if (pTarget != nullptr)
        QApplication::sendEvent(pTarget, &tip);
}
