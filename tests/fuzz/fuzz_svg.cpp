// Fuzz target: bytes of a drawing through the SVG reader, Qt SVG and the
// path recording device. Any input must end in acceptance or refusal: never
// a crash, a hang or a huge allocation.
#include "platform/SvgReader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    CSvgReader reader;
    reader.Read(QByteArray::fromRawData(reinterpret_cast<const char*>(pData), static_cast<qsizetype>(nSize)));
    return 0;
}
