#pragma once

#include <QIcon>
#include <QList>

// The icons of folder trees, 16 by 16, in fixed positions: 0 removable
// drive, 1 floppy, 2 fixed drive, 3 network drive, 4 CD drive, 5 RAM drive,
// 6 closed folder, 7 open folder. With bLarge the large artwork is scaled down.
void CreateShellIconList(QList<QIcon>& imageList, bool bLarge);

inline constexpr int kClosedFolderImage = 6;
inline constexpr int kOpenFolderImage = 7;
