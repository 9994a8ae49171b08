/*
 * Builds the eight folder-tree icons in a fixed order, taken from the file icon provider and the
 * current application style, and brings each one to 16 by 16.
 */
#include "support/widgets/ShellIconList.h"

#include <QApplication>
#include <QFileIconProvider>
#include <QPixmap>
#include <QStyle>

void CreateShellIconList(QList<QIcon>& imageList, bool bLarge)
{
    // Cleared first, so that the positions start at 0 and match kClosedFolderImage and
    // kOpenFolderImage.
    imageList.clear();
    QStyle* pStyle = QApplication::style();
    const QFileIconProvider provider;
    const QIcon icons[] = {
        provider.icon(QFileIconProvider::Drive),       // removable drive
        pStyle->standardIcon(QStyle::SP_DriveFDIcon),  // floppy
        pStyle->standardIcon(QStyle::SP_DriveHDIcon),  // fixed drive
        pStyle->standardIcon(QStyle::SP_DriveNetIcon), // network drive
        pStyle->standardIcon(QStyle::SP_DriveCDIcon),  // CD drive
        pStyle->standardIcon(QStyle::SP_DriveHDIcon),  // RAM drive
        pStyle->standardIcon(QStyle::SP_DirClosedIcon), pStyle->standardIcon(QStyle::SP_DirOpenIcon),
    };
    const QSize source = bLarge ? QSize(32, 32) : QSize(16, 16);
    for (const QIcon& icon : icons) {
        // The icon is drawn at 32 or 16 pixels and then scaled to 16 by 16, keeping its aspect
        // ratio and using smooth scaling.
        const QPixmap pixmap = icon.pixmap(source).scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        imageList.append(QIcon(pixmap));
    }
}
