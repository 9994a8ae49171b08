/*
 * Turns each failure kind into a readable message and provides functions that throw the archive
 * and memory exceptions. Subclasses supply GetErrorMessage, and the base class builds what() from
 * it, so std::exception handlers and code that asks for a QString see the same wording. File and
 * archive messages include the file name when one is known.
 */
#include "platform/Exceptions.h"

const char* CException::what() const noexcept
{
    try {
        // The UTF-8 text is kept in a member so that the returned pointer stays valid until the
        // next what() call or the exception's end. Because what() is noexcept, a failure while
        // building it yields a fixed text instead.
        m_whatBuffer = GetErrorMessage().toUtf8();
    } catch (...) {
        return "exception";
    }
    return m_whatBuffer.constData();
}

CFileException::CFileException(Cause cause, const QString& strFileName, const QString& strDetail)
    : m_cause(cause)
    , m_strFileName(strFileName)
    , m_strDetail(strDetail)
{
}

QString CFileException::GetErrorMessage() const
{
    QString strWhat;
    switch (m_cause) {
    case fileNotFound:
        strWhat = QStringLiteral("was not found");
        break;
    case badPath:
        strWhat = QStringLiteral("has an invalid path");
        break;
    case accessDenied:
        strWhat = QStringLiteral("could not be accessed");
        break;
    case diskFull:
        strWhat = QStringLiteral("could not be written: the disk is full");
        break;
    case endOfFile:
        strWhat = QStringLiteral("ended unexpectedly");
        break;
    case none:
    case genericException:
        strWhat = QStringLiteral("could not be read or written");
        break;
    }
    // Example: accessDenied on "a.dat" with the detail "Permission denied" reads "a.dat could not
    // be accessed. Permission denied"; without a name the message starts with "The file".
    QString strMessage = m_strFileName.isEmpty() ? QStringLiteral("The file %1.").arg(strWhat)
                                                 : QStringLiteral("%1 %2.").arg(m_strFileName, strWhat);
    if (!m_strDetail.isEmpty())
        strMessage += QLatin1Char(' ') + m_strDetail;
    return strMessage;
}

CArchiveException::CArchiveException(Cause cause, const QString& strFileName)
    : m_cause(cause)
    , m_strFileName(strFileName)
{
}

QString CArchiveException::GetErrorMessage() const
{
    const QString strWhat = CauseText();
    // Example: endOfFile for "a.dat" gives "Unexpected end of file in a.dat.", and without a name
    // "Unexpected end of file."
    return m_strFileName.isEmpty() ? strWhat + QLatin1Char('.')
                                   : QStringLiteral("%1 in %2.").arg(strWhat, m_strFileName);
}

QString CArchiveException::CauseText() const
{
    QString strWhat;
    switch (m_cause) {
    case endOfFile:
        strWhat = QStringLiteral("Unexpected end of file");
        break;
    case badFormat:
        strWhat = QStringLiteral("Unexpected file format");
        break;
    case readOnly:
        strWhat = QStringLiteral("Tried to write to an archive opened for loading");
        break;
    case writeOnly:
        strWhat = QStringLiteral("Tried to read from an archive opened for storing");
        break;
    case badIndex:
        strWhat = QStringLiteral("Invalid file format");
        break;
    case badClass:
        strWhat = QStringLiteral("Unexpected object in file");
        break;
    case badSchema:
        strWhat = QStringLiteral("Unsupported file version");
        break;
    case none:
    case genericException:
        strWhat = QStringLiteral("Archive error");
        break;
    }
    return strWhat;
}

QString CMemoryException::GetErrorMessage() const
{
    return QStringLiteral("Out of memory.");
}

QString CUserException::GetErrorMessage() const
{
    return QStringLiteral("The operation was stopped.");
}

QString CPasswordException::GetErrorMessage() const
{
    return QStringLiteral("Password incorrect!!!");
}

CInternetException::CInternetException(int nError, const QString& strText)
    : m_nError(nError)
    , m_strText(strText)
{
}

QString CInternetException::GetErrorMessage() const
{
    // The text given to the constructor is the whole message; the error number plays no part in
    // it.
    return m_strText;
}

void ThrowArchiveException(CArchiveException::Cause cause, const QString& strFileName)
{
    // These throwers are out of line and noreturn, so callers such as CArchive::CheckMode need no
    // code after the call.
    throw CArchiveException(cause, strFileName);
}

void ThrowMemoryException()
{
    throw CMemoryException();
}
