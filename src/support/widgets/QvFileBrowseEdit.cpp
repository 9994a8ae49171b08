/*
 * Gives a line edit a button that opens Qt's own file dialog, set up from the open or save mode
 * and the flags that SetDialogOptions stores, in the folder of the current text. When
 * kPathMustExist is set, a chosen path whose folder is not a directory brings a warning and the
 * same dialog again. Accepted paths go into the text in native separators, joined with ";".
 * Cancelling leaves the text as it was.
 */
#include "support/widgets/QvFileBrowseEdit.h"

#include "support/AppIdentity.h"
#include "support/PathParts.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include <algorithm>

// The default filter matches every file; mode and flags keep the header's defaults until
// SetDialogOptions changes them.
CQvFileBrowseEdit::CQvFileBrowseEdit(QWidget* pParent)
    : CQvBrowseEdit(pParent)
    , m_strFilter(tr("All files (*)"))
{
}

void CQvFileBrowseEdit::SetDialogOptions(bool bOpen, quint32 nFlags)
{
    m_bOpen = bOpen;
    m_nFlags = nFlags;
}

// Uses the drive part plus the folder part of the current text; when the text is empty or has no
// folder part, the process's current folder is used instead.
QString CQvFileBrowseEdit::InitialFolder() const
{
    const QString strName = text();
    const QString strDir = GetPathDir(strName);
    if (!strName.isEmpty() && !strDir.isEmpty())
        return GetPathDrive(strName) + strDir;
    return QDir::currentPath();
}

void CQvFileBrowseEdit::OnBrowse()
{
    // Qt's own dialog, so that it behaves the same everywhere and tests can answer it.
    QFileDialog dialog(window());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Overwriting is the owner's business: no flag asks for a confirmation.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(m_bOpen ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // kFileMustExist counts only for open dialogs, and several files can be picked only with
    // kAllowMultiSelect too; a save dialog, or an open one without the flag, accepts names that do
    // not exist.
    if (m_bOpen && (m_nFlags & kFileMustExist) != 0)
        dialog.setFileMode((m_nFlags & kAllowMultiSelect) != 0 ? QFileDialog::ExistingFiles
                                                               : QFileDialog::ExistingFile);
    else
        dialog.setFileMode(QFileDialog::AnyFile);
    // "Text (*.txt);;All files (*)" gives two filters; empty pieces from doubled separators are
    // dropped.
    dialog.setNameFilters(m_strFilter.split(QStringLiteral(";;"), Qt::SkipEmptyParts));
    dialog.setDefaultSuffix(m_strDefExt);
    // Only the folder is taken from the current name: the name box opens empty.
    dialog.setDirectory(InitialFolder());
    // Without kEnableSizing the dialog is pinned to its preferred size, so the user cannot resize
    // it.
    if ((m_nFlags & kEnableSizing) == 0)
        dialog.setFixedSize(dialog.sizeHint());

    QStringList paths;
    // The same dialog is shown again after each warning, so the user's folder and filter stay as
    // they were; a cancel at any round returns without touching the text.
    for (;;) {
        if (dialog.exec() != QDialog::Accepted)
            return;
        paths = dialog.selectedFiles();
        if ((m_nFlags & kPathMustExist) == 0)
            break;
        // Looks at the parent folder of each chosen path; the first one that is not an existing
        // directory is the one named in the warning.
        const auto itMissing = std::find_if(paths.cbegin(), paths.cend(), [](const QString& strPath) {
            return !QFileInfo(QFileInfo(strPath).absolutePath()).isDir();
        });
        if (itMissing == paths.cend())
            break;
        QMessageBox::warning(&dialog, ApplicationTitle(),
                             tr("%1\nThe folder does not exist. Check the path and try again.")
                                 .arg(QDir::toNativeSeparators(*itMissing)));
    }
    for (QString& strPath : paths)
        strPath = QDir::toNativeSeparators(strPath);
    // Two chosen files give "path1;path2"; a single file gives its path alone.
    setText(paths.join(QLatin1Char(';')));
}
