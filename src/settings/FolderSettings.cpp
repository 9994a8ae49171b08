/*
 * Fills in and creates the working folders at start-up. PrepareWorkingFolders picks the base
 * folders, which differ when the desktop entry started the program. It then hands each folder
 * setting to PrepareFolder. PrepareFolder builds a default path for an empty setting, lower-cases
 * the path where file names ignore case, and creates its last level.
 */
#include "settings/FolderSettings.h"

#include "support/FileNameCase.h"
#include "support/PathParts.h"

#include <QDir>
#include <QStandardPaths>

FolderSettings g_folders;

namespace {

void PrepareFolder(QString& strFolder, const QString& strBase, const QString& strDefaultName, bool bMakeParents)
{
    if (strFolder.isEmpty()) {
        strFolder = strBase;
        SetTrailingBackslash(strFolder, true);
        // For base C:\Work and name templates, the default becomes C:\Work\templates\, ending in a
        // separator as stored paths do.
        strFolder += strDefaultName + QDir::separator();
        // Only a desktop start makes the base and its parents, because those bases lie outside the
        // start folder.
        if (bMakeParents)
            QDir().mkpath(strBase);
    }
    // Lower case only where the file system ignores it: on a case-sensitive
    // one the lower-cased path would name a different folder.
    if (FileNameCaseSensitivity() == Qt::CaseInsensitive)
        strFolder = strFolder.toLower();
    // mkdir makes only the last level and fails quietly when it exists or its parent is missing;
    // the setting keeps its path either way.
    QDir().mkdir(strFolder);
}

} // namespace

bool IsDesktopStart()
{
    return qEnvironmentVariable("TINTOVERA_DESKTOP_START") == QLatin1String("1");
}

void PrepareWorkingFolders(FolderSettings& folders)
{
    QString strCatalogues = folders.startFolder;
    QString strExport = folders.startFolder;
    QString strExportName = QStringLiteral("export");
    const bool bDesktop = IsDesktopStart();
    if (bDesktop) {
        // The catalogue base is the user's generic data folder plus /tintovera. Separators are
        // made native before the folder names are appended.
        strCatalogues = QDir::toNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                                                 + QStringLiteral("/tintovera"));
        strExport = QDir::toNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
        strExportName = QStringLiteral("Tintovera");
    }
    PrepareFolder(folders.templatesFolder, strCatalogues, QStringLiteral("templates"), bDesktop);
    PrepareFolder(folders.texturesFolder, strCatalogues, QStringLiteral("textures"), bDesktop);
    PrepareFolder(folders.mosavellesFolder, strCatalogues, QStringLiteral("mosavelles"), bDesktop);
    PrepareFolder(folders.exportFolder, strExport, strExportName, bDesktop);
}
