/*
 * Matches a file name against a "|"-separated mask list. It splits the name and each lower-cased
 * mask the same way into base and extension, then compares the two part by part.
 */
#include "support/FileMasks.h"

#include "support/StringSplit.h"

bool MatchFileMasks(const QString& strFileName, const QString& strMaskList)
{
    if (strMaskList.isEmpty())
        return true;
    const QString strDot = QStringLiteral(".");
    const QString strAny = QStringLiteral("*");
    QString strBase;
    QString strExt;
    SplitAtSeparator(strFileName, strDot, strBase, strExt, false);
    QStringList masks;
    SplitToArray(strMaskList, QStringLiteral("|"), masks);
    for (const QString& strMask : std::as_const(masks)) {
        QString strMaskBase;
        QString strMaskExt;
        SplitAtSeparator(strMask.toLower(), strDot, strMaskBase, strMaskExt, false);
        // A "*" part accepts anything, and any other part must be equal: "*.jpg" accepts "a.jpg"
        // through the second test, while "*.*" accepts any name.
        if ((strMaskBase == strAny && strMaskExt == strAny) || (strMaskBase == strAny && strMaskExt == strExt)
            || (strMaskBase == strBase && strMaskExt == strExt) || (strMaskBase == strBase && strMaskExt == strAny))
            return true;
    }
    return false;
}
