/*
 * Creates the folders of a path with mkdir, one prefix at a time.
 */
#include "support/FolderChain.h"

#include "support/StringSplit.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

int CreateFolderChain(const QString& strPath, QStringList* pList)
{
    QStringList pieces;
    SplitToArray(strPath, QString(QDir::separator()), pieces);
    QString strPrefix;
    int nResult = 0;
    for (const QString& strPiece : std::as_const(pieces)) {
        strPrefix += strPiece + QDir::separator();
        // Each result overwrites the one before, so only the mkdir of the final prefix decides the
        // return value; mode 0777 is narrowed by the process umask.
        nResult = ::mkdir(QFile::encodeName(strPrefix).constData(), 0777) == 0 ? 1 : 0;
        if (pList != nullptr)
            pList->append(strPrefix);
    }
    return nResult;
}
