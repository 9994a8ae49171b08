#include "app/FolderSettings.h"

#include "app/FileNameCase.h"
#include "support/PathParts.h"

#include <QDir>

FolderSettings g_folders;

namespace {

void PrepareFolder(QString& strFolder, const QString& strStartFolder, const QString& strDefaultName)
{
    if (strFolder.isEmpty()) {
        strFolder = strStartFolder;
        SetTrailingBackslash(strFolder, true);
        strFolder += strDefaultName + QDir::separator();
    }
    // Lower case only where the file system ignores it: on a case-sensitive
    // one the lower-cased path would name a different folder.
    if (FileNameCaseSensitivity() == Qt::CaseInsensitive)
        strFolder = strFolder.toLower();
    QDir().mkdir(strFolder);
}

} // namespace

void PrepareWorkingFolders(FolderSettings& folders)
{
    PrepareFolder(folders.templatesFolder, folders.startFolder, QStringLiteral("templates"));
    PrepareFolder(folders.texturesFolder, folders.startFolder, QStringLiteral("textures"));
    PrepareFolder(folders.mosavellesFolder, folders.startFolder, QStringLiteral("mosavelles"));
    PrepareFolder(folders.exportFolder, folders.startFolder, QStringLiteral("export"));
}
