#pragma once

#include <QString>
#include <QStringList>

// Creates every folder along the path, each prefix in turn (the root
// included); failures of intermediate folders (they exist already) are
// ignored. Appends every prefix tried to pList when given. Returns nonzero
// when the last folder tried was created, so an existing last folder gives 0.
int CreateFolderChain(const QString& strPath, QStringList* pList = nullptr);
