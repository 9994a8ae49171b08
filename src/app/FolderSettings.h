#pragma once

#include <QString>

// The working folders. Folder paths end with the native separator, as the
// defaults do; a stored path is taken as it stands.
struct FolderSettings {
    QString templatesFolder;
    QString texturesFolder;
    QString mosavellesFolder;
    QString startFolder; // the current folder at start-up; not stored
    QString exportFolder; // exported images whose name has no folder part
};

// The program's folders: read at start-up, used by every catalogue and by the
// export, written back at exit.
extern FolderSettings g_folders;

// Gives each empty folder setting its default folder under startFolder, then
// creates the last level of each folder, in the order templates, textures,
// mosavelles, export. A folder that cannot be created (its parent is missing)
// is left as set and not reported: the catalogues that use it find nothing.
// Letter case is kept where file names are case-sensitive.
void PrepareWorkingFolders(FolderSettings& folders);
