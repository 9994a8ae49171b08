// Fuzz target: bytes of a drawing through the metafile reader. Any input must
// end in acceptance or refusal: never a crash, a hang or a huge allocation.
#include "platform/MetafileReader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    CMetafileReader reader;
    reader.Read(QByteArray::fromRawData(reinterpret_cast<const char*>(pData), static_cast<qsizetype>(nSize)));
    return 0;
}
