#pragma once

#include "settings/FolderSettings.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>

// Deletes what deleteLater left, also what those deletions left in turn.
inline void FlushDeletes()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A menu as texts, separators as "-".
inline QStringList MenuTexts(const QMenu* pMenu)
{
    QStringList texts;
    for (const QAction* pAction : pMenu->actions())
        texts.append(pAction->isSeparator() ? QStringLiteral("-") : pAction->text());
    return texts;
}

inline QStringList MenuTitles(const QMainWindow& frame)
{
    QStringList titles;
    for (const QAction* pAction : frame.menuBar()->actions())
        titles.append(pAction->text());
    return titles;
}

// The menu bar's menu of that title, or null.
inline QMenu* Menu(const QMainWindow& frame, const QString& strTitle)
{
    for (const QAction* pAction : frame.menuBar()->actions())
        if (pAction->text() == strTitle)
            return pAction->menu();
    return nullptr;
}

// A fresh start inside the test's own folder: the settings, the folder
// settings and the current folder all there, never the user's.
inline bool StartFreshIn(const QTemporaryDir& dir)
{
    const QString strConfig = dir.filePath(QStringLiteral("config"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, strConfig);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, strConfig);
    g_folders = FolderSettings();
    return QDir::setCurrent(dir.path());
}
