/*
 * Answers the program's prompts with Qt widgets: messages as QMessageBox, the area-name and
 * template-size dialogs, and a progress dialog, each parented to the main window given to the
 * constructor.
 */
#include "app/WidgetPrompter.h"

#include "docview/AreaNameDlg.h"
#include "docview/MosavelleSizeDlg.h"
#include "support/AppIdentity.h"
#include "support/widgets/ProgressDialog.h"

#include <QMessageBox>
#include <QSettings>

CWidgetPrompter::CWidgetPrompter(QWidget* pMainWindow)
    : m_pMainWindow(pMainWindow)
{
}

MessageAnswer CWidgetPrompter::ShowMessage(const QString& strText, const QString& strCaption, MessageButtons buttons)
{
    // An empty caption falls back to the application title.
    const QString strTitle = strCaption.isEmpty() ? ApplicationTitle() : strCaption;
    switch (buttons) {
    case MessageButtons::OkCancel:
        // Any answer but Ok counts as Cancel.
        return QMessageBox::warning(m_pMainWindow, strTitle, strText, QMessageBox::Ok | QMessageBox::Cancel)
                       == QMessageBox::Ok
                   ? MessageAnswer::Ok
                   : MessageAnswer::Cancel;
    case MessageButtons::YesNo:
        return QMessageBox::question(m_pMainWindow, strTitle, strText, QMessageBox::Yes | QMessageBox::No)
                       == QMessageBox::Yes
                   ? MessageAnswer::Yes
                   : MessageAnswer::No;
    case MessageButtons::YesNoCancel:
        switch (QMessageBox::question(m_pMainWindow, strTitle, strText,
                                      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
        // Anything but Yes or No, such as Cancel or closing the box, counts as Cancel.
        case QMessageBox::Yes:
            return MessageAnswer::Yes;
        case QMessageBox::No:
            return MessageAnswer::No;
        default:
            return MessageAnswer::Cancel;
        }
    case MessageButtons::Ok:
        // Ok, and any value not listed, shows a warning with a single Ok button and returns Ok.
        break;
    }
    QMessageBox::warning(m_pMainWindow, strTitle, strText, QMessageBox::Ok);
    return MessageAnswer::Ok;
}

bool CWidgetPrompter::AskAreaName(const QString& strProposal, QString& strName)
{
    CAreaNameDlg dialog(strProposal, m_pMainWindow);
    // On cancel, strName is left as it was.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    strName = dialog.GetName();
    return true;
}

bool CWidgetPrompter::AskTemplateSize(const QSizeF& drawingSize, int& nWidth, int& nHeight)
{
    QSettings settings(RegistryRoot(), ApplicationTitle());
    // The size dialog is handed the program's settings.
    CMosavelleSizeDlg dialog(settings, m_pMainWindow);
    dialog.SetDrawingSize(drawingSize);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    nWidth = dialog.GetWidth();
    nHeight = dialog.GetHeight();
    return true;
}

std::unique_ptr<IProgress> CWidgetPrompter::BeginProgress(const QString& strLine1)
{
    auto pDialog = std::make_unique<CProgressDialog>(m_pMainWindow);
    pDialog->SetLines(strLine1, QString());
    pDialog->ShowCentred();
    // The dialog is shown centred with only its first line set, and it passes to the caller as an
    // IProgress.
    return pDialog;
}
