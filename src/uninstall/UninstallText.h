/*
 * The fixed user-facing texts of Uninstall, each returned by an inline function. Placeholders such
 * as %1 and %2 are left for callers to fill with QString::arg, except in CompleteExcept, which
 * fills its own count.
 */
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
// For more than one file in the system's folders: asked once for all of them.
inline QString AskSystemFiles()
{
    // %1 takes the number of files and %2 the first of them.
    return QStringLiteral("%1 files, the first of them \"%2\", lie in the system's folders and can be used by "
                          "another applications. Do you want to delete these files?");
}
inline QString Complete()
{
    return QStringLiteral("Uninstall complete!");
}
inline QString CompleteExcept(qsizetype nLeft)
{
    // A count of 1 picks the singular text, which has no placeholder. Any other count is put into
    // the plural text, so 3 gives "... but 3 entries of the log were not removed:".
    return nLeft == 1 ? QStringLiteral("Uninstall finished, but 1 entry of the log was not removed:")
                      : QStringLiteral("Uninstall finished, but %1 entries of the log were not removed:").arg(nLeft);
}
inline QString NotRemoved()
{
    return QStringLiteral("Could not remove %1: %2");
}
inline QString Refused()
{
    return QStringLiteral("Refused %1: %2");
}
inline QString More()
{
    return QStringLiteral("... and %1 more (see the details).");
}

} // namespace UninstallText
