#pragma once

#include <QString>

#include <charconv>

// "Object%d", the default name of import shapes and outlines, made with a
// single allocation: a large import names hundreds of thousands of them.
inline QString ObjectName(int nNumber)
{
    char text[32] = "Object";
    const std::to_chars_result result = std::to_chars(text + 6, text + sizeof text, nNumber);
    return QString::fromLatin1(text, result.ptr - text);
}
