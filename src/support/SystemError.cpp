#include "support/SystemError.h"

#include <cerrno>
#include <cstring>

int GetLastSystemError()
{
    return errno;
}

QString& GetSystemErrorText(int nError, QString& str)
{
    // strerrordesc_np knows only real error numbers; strerror would invent
    // "Unknown error" for the rest.
    if (const char* pszText = ::strerrordesc_np(nError))
        str = QString::fromLocal8Bit(pszText);
    return str;
}
