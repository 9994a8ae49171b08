#pragma once

#include "TestFiles.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QStringList>
#include <QTcpServer>
#include <QTest>

// The files below the folder (hidden ones too), as sorted relative paths.
inline QStringList Files(const QString& strRoot)
{
    QStringList files;
    QDirIterator it(strRoot, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(strRoot).relativeFilePath(it.next()));
    files.sort();
    return files;
}

// The file's bytes, or "<missing>".
inline QByteArray Content(const QString& strPath)
{
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A port on which nothing listens on loopback.
inline int ClosedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();
}
