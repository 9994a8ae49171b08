/*
 * Loads an uninstall log into two key values and three entry lists. Read opens the file itself,
 * checks on the open descriptor that it is a regular file within kLogByteLimit, reads it whole and
 * passes the bytes to ReadText. ReadText cuts the bytes into lines for ReadLine, which keeps a
 * pointer to the list named by the last section header it saw.
 */
#include "uninstall/UninstallLog.h"

#include "support/StringSplit.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool CUninstallLog::Read(const QString& strPath)
{
    // Opened without waiting, so that a pipe or a device named as the log
    // can be refused instead of holding the program up.
    const int nFd = ::open(QFile::encodeName(strPath).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (nFd < 0)
        return false;
    QFile file;
    // With AutoCloseHandle the QFile closes the descriptor when it goes out of scope, so the later
    // returns need no close; only this failed open closes it by hand.
    if (!file.open(nFd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(nFd);
        return false;
    }
    struct stat info {};
    // The checks use the descriptor already open, so the file checked is the file that is read.
    if (::fstat(nFd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kLogByteLimit)
        return false;
    const QByteArray text = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    ReadText(text);
    return true;
}

void CUninstallLog::ReadText(const QByteArray& text)
{
    qsizetype nStart = 0;
    while (nStart < text.size()) {
        qsizetype nEnd = text.indexOf('\n', nStart);
        // The next start is taken before the end is trimmed. For "a\r\nb": nEnd 2 and nNext 3 give
        // the line "a"; then no line feed is found, so nEnd and nNext are both 4 and give "b". A
        // final line feed adds no empty line, because the loop stops at the size.
        const qsizetype nNext = nEnd < 0 ? text.size() : nEnd + 1;
        if (nEnd < 0)
            nEnd = text.size();
        else if (nEnd > nStart && text.at(nEnd - 1) == '\r')
            --nEnd;
        ReadLine(QString::fromUtf8(text.constData() + nStart, nEnd - nStart));
        nStart = nNext;
    }
}

void CUninstallLog::ReadLine(const QString& strLine)
{
    // Key lines come first, so a key line is never an entry.
    QString strKey;
    QString strValue;
    // Keys are matched case-sensitively. A line with "=" whose key is neither of these two falls
    // through and can still be a header or an entry.
    if (SplitAtSeparator(strLine, QStringLiteral("="), strKey, strValue, true)) {
        if (strKey == QLatin1String("ProjectName")) {
            m_strProjectName = strValue;
            return;
        }
        if (strKey == QLatin1String("installdir")) {
            m_strInstallDir = strValue;
            return;
        }
    }
    // Headers must match the whole line. Lines before the first header are dropped because no
    // section is set yet.
    if (strLine == QLatin1String("[files]"))
        m_pSection = &m_files;
    else if (strLine == QLatin1String("[shortcuts]"))
        m_pSection = &m_shortcuts;
    else if (strLine == QLatin1String("[directories]"))
        m_pSection = &m_directories;
    else if (m_pSection != nullptr)
        m_pSection->append(strLine);
}
