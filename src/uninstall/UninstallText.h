#pragma once

#include <QString>

// The program's string table.
namespace UninstallText {

inline QString AboutItem()
{
    return QStringLiteral("&About Uninstall...");
} // 101
inline QString Title()
{
    return QStringLiteral("This program will uninstall %1 from your computer.");
} // 102
inline QString AskSystemFile() // 103
{
    return QStringLiteral("The file \"%1\" can be used by another applications. Do you want to delete this file?");
}
inline QString Complete()
{
    return QStringLiteral("Uninstall complete!");
}

} // namespace UninstallText
