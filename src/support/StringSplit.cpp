/*
 * Splits text at separators and upper-cases a first character. SplitAtSeparator uses only the
 * first match, while SplitToArray uses every match.
 */
#include "support/StringSplit.h"

bool SplitAtSeparator(const QString& strText, const QString& strSeparator, QString& strLeft, QString& strRight,
                      bool bTrim)
{
    const qsizetype nPos = strText.indexOf(strSeparator);
    if (nPos < 0)
        return false;
    strLeft = strText.left(nPos);
    strRight = strText.mid(nPos + strSeparator.size());
    if (bTrim) {
        strLeft = strLeft.trimmed();
        strRight = strRight.trimmed();
    }
    return true;
}

int SplitToArray(const QString& strText, const QString& strSeparator, QStringList& arr)
{
    QStringList pieces;
    qsizetype nStart = 0;
    if (!strSeparator.isEmpty()) {
        // With an empty separator the loop is skipped, and a non-empty text becomes one piece.
        // Example: "a,,b," split at "," gives "a", "" and "b"; no final piece is added because
        // nStart equals the size.
        for (qsizetype nPos = strText.indexOf(strSeparator); nPos >= 0; nPos = strText.indexOf(strSeparator, nStart)) {
            pieces.append(strText.mid(nStart, nPos - nStart));
            nStart = nPos + strSeparator.size();
        }
    }
    if (nStart < strText.size())
        pieces.append(strText.mid(nStart));
    if (pieces.isEmpty())
        return 0;
    arr = pieces;
    return static_cast<int>(pieces.size());
}

void CapitalizeFirst(QString& str)
{
    if (!str.isEmpty())
        str[0] = str.at(0).toUpper();
}
