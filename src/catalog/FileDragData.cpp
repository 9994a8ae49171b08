/*
 * Wraps catalogue files as file URLs for a drag. On the receiving side it turns dropped data back
 * into local paths and copies them into a folder, recording on data from this program what was
 * received and what was copied.
 */
#include "catalog/FileDragData.h"

#include "support/FileCopy.h"

#include <QUrl>

CFileDragData::CFileDragData(const QStringList& strPaths)
{
    QList<QUrl> urls;
    urls.reserve(strPaths.size());
    for (const QString& strPath : strPaths)
        urls.append(QUrl::fromLocalFile(strPath));
    setUrls(urls);
}

QStringList DroppedLocalFiles(const QMimeData* pData)
{
    QStringList strFiles;
    if (!pData || !pData->hasUrls())
        return strFiles;
    for (const QUrl& url : pData->urls()) {
        if (url.isLocalFile())
            strFiles.append(url.toLocalFile());
    }
    return strFiles;
}

int CopyDroppedFiles(const QMimeData* pData, const QString& strFolder)
{
    // The drop hands over const data, but the marks still have to reach it when the data is ours.
    auto* pOwnData = qobject_cast<CFileDragData*>(const_cast<QMimeData*>(pData));
    if (pOwnData)
        pOwnData->MarkReceived();
    int nCopied = 0;
    for (const QString& strFile : DroppedLocalFiles(pData)) {
        if (!CopyFileIntoFolder(strFile, strFolder, true))
            continue;
        ++nCopied;
        if (pOwnData)
            pOwnData->MarkCopied(strFile);
    }
    return nCopied;
}
