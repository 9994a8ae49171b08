/*
 * Splits paths into drive, folder, name and extension with a single scanner, SplitPath, which
 * every getter and ReplacePathExt call; drive letters and backslash separators are recognised only
 * on Windows. SetTrailingBackslash normalises the end of a path separately.
 */
#include "support/PathParts.h"

#include <QDir>

namespace {

constexpr bool kHasDrives =
#ifdef Q_OS_WIN
    true;
#else
    false;
#endif

bool IsSeparator(QChar c)
{
    return c == QLatin1Char('/') || (kHasDrives && c == QLatin1Char('\\'));
}

struct PathSplit {
    QString strDrive;
    QString strDir;
    QString strTitle;
    QString strExt;
};

PathSplit SplitPath(const QString& strPath)
{
    PathSplit parts;
    QString strRest = strPath;
    // A colon in the second place marks a drive: "C:\a\b.txt" keeps "C:" and scans the rest,
    // "\a\b.txt".
    if (kHasDrives && strRest.size() >= 2 && strRest.at(1) == QLatin1Char(':')) {
        parts.strDrive = strRest.left(2);
        strRest = strRest.mid(2);
    }
    qsizetype nLastSep = -1;
    for (qsizetype i = strRest.size() - 1; i >= 0; --i) {
        if (IsSeparator(strRest.at(i))) {
            nLastSep = i;
            break;
        }
    }
    // With no separator nLastSep stays -1, so the folder is empty and the whole rest is the name.
    parts.strDir = strRest.left(nLastSep + 1);
    const QString strName = strRest.mid(nLastSep + 1);
    // Only the last dot of the name counts: "a.tar.gz" gives title "a.tar" and extension ".gz",
    // and ".profile" gives an empty title.
    const qsizetype nDot = strName.lastIndexOf(QLatin1Char('.'));
    parts.strTitle = nDot < 0 ? strName : strName.left(nDot);
    parts.strExt = nDot < 0 ? QString() : strName.mid(nDot);
    return parts;
}

} // namespace

QString GetPathTitle(const QString& strPath)
{
    return SplitPath(strPath).strTitle;
}

QString GetPathExt(const QString& strPath)
{
    return SplitPath(strPath).strExt;
}

QString GetPathDir(const QString& strPath)
{
    return SplitPath(strPath).strDir;
}

QString GetPathDrive(const QString& strPath)
{
    return SplitPath(strPath).strDrive;
}

QString ReplacePathExt(const QString& strPath, const QString& strExt)
{
    const PathSplit parts = SplitPath(strPath);
    return parts.strDrive + parts.strDir + parts.strTitle + strExt;
}

void SetTrailingBackslash(QString& str, bool bAdd)
{
    qsizetype nEnd = str.size();
    while (nEnd > 0 && str.at(nEnd - 1).isSpace())
        --nEnd;
    str.truncate(nEnd);
    const QChar separator = QDir::separator();
    if (bAdd) {
        if (!str.isEmpty() && str.back() != separator)
            str += separator;
    } else if (!str.isEmpty() && str.back() == separator) {
        str.chop(1);
    }
}
