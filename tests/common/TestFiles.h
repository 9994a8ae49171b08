#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

// A file of the tests' fixture folder.
inline QString Fixture(const QString& strName)
{
    return QDir(qEnvironmentVariable("TINTOVERA_FIXTURES")).filePath(strName);
}

// Writes the bytes into the file, making its folders first; returns its path.
// A test cannot go on without its file, so a failed write stops the test
// program with the path in the message.
inline QString WriteFile(const QString& strPath, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(strPath).absolutePath());
    QFile file(strPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
        qFatal("cannot write %s", qPrintable(strPath));
    return strPath;
}
