#include "catalog/CatalogFiles.h"

#include "support/SystemError.h"

#include <QFile>

#include <cstdio>

CResult<void> DeleteCatalogFile(const QString& strPath)
{
    // remove() rather than QFile::remove: the message is the system's own.
    if (::remove(QFile::encodeName(strPath).constData()) == 0)
        return {};
    QString strText;
    GetSystemErrorText(GetLastSystemError(), strText);
    return CFailure(FailureKind::FileError, strText);
}
