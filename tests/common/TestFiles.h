#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

// A file of the tests' fixture folder.
inline QString Fixture(const QString& strName)
{
    return QDir(qEnvironmentVariable("TINTOVERA_FIXTURES")).filePath(strName);
}

// Writes the bytes into a file of that name in the folder; returns its path.
inline QString WriteFile(const QTemporaryDir& dir, const QString& strName, const QByteArray& bytes)
{
    const QString strPath = dir.filePath(strName);
    QFile file(strPath);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(strPath));
    file.write(bytes);
    return strPath;
}
