#pragma once

#include <QString>

// The working folders. Folder paths end with the native separator, as the
// defaults do; a stored path is taken as it stands.
struct FolderSettings {
    QString templatesFolder;
    QString texturesFolder;
    QString mosavellesFolder;
    QString startFolder;  // the current folder at start-up; not stored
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
// Started from the desktop menu, the program starts in the home folder,
// which the defaults must not clutter: there the catalogues default to the
// user's data folder and the export folder to the pictures folder, and
// their parents are made as well.
void PrepareWorkingFolders(FolderSettings& folders);

// Whether the desktop entry started the program: it sets
// TINTOVERA_DESKTOP_START=1 for every start it makes.
bool IsDesktopStart();
