#pragma once

#include <QString>

#include <exception>

// The exceptions that travel through serialization, file access and server
// exchange. CUserException means "already reported to the user": whoever
// catches it shows nothing further.
class CException : public std::exception {
public:
    const char* what() const noexcept override;
    virtual QString GetErrorMessage() const = 0;

private:
    mutable QByteArray m_whatBuffer;
};

class CFileException : public CException {
public:
    enum Cause { none, genericException, fileNotFound, badPath, accessDenied, diskFull, endOfFile };

    CFileException(Cause cause, const QString& strFileName, const QString& strDetail = {});
    QString GetErrorMessage() const override;

    Cause m_cause;
    QString m_strFileName;
    QString m_strDetail;
};

class CArchiveException : public CException {
public:
    enum Cause { none, genericException, readOnly, endOfFile, writeOnly, badIndex, badClass, badSchema, badFormat };

    explicit CArchiveException(Cause cause, const QString& strFileName = {});
    QString GetErrorMessage() const override;
    // What went wrong, without the file name.
    QString CauseText() const;

    Cause m_cause;
    QString m_strFileName;
};

class CMemoryException : public CException {
public:
    QString GetErrorMessage() const override;
};

class CUserException : public CException {
public:
    QString GetErrorMessage() const override;
};

// A scrambled container whose password does not open it.
class CPasswordException : public CException {
public:
    QString GetErrorMessage() const override;
};

class CInternetException : public CException {
public:
    CInternetException(int nError, const QString& strText);
    QString GetErrorMessage() const override;

    int m_nError;
    QString m_strText;
};

[[noreturn]] void ThrowArchiveException(CArchiveException::Cause cause, const QString& strFileName = {});
[[noreturn]] void ThrowMemoryException();
