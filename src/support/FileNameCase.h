#pragma once

#include <Qt>

// Windows and macOS file systems ignore letter case in file names, the
// others do not. Paths are lower-cased or compared without case only where
// the file system does the same.
constexpr Qt::CaseSensitivity FileNameCaseSensitivity()
{
#if defined(Q_OS_WIN) || defined(Q_OS_DARWIN)
    return Qt::CaseInsensitive;
#else
    return Qt::CaseSensitive;
#endif
}
