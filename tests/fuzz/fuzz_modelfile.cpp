// Fuzz target: bytes of a document file through the packed container and the
// model body reader. Any input must end in a normal return or one of our
// exceptions: never a crash, a hang or a huge allocation.
#include "model/PackedArchive.h"
#include "model/TemplateModel.h"
#include "platform/Exceptions.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    QBuffer file;
    file.setData(reinterpret_cast<const char*>(pData), static_cast<qsizetype>(nSize));
    file.open(QIODevice::ReadOnly);
    try {
        CPackedArchive ar(&file, CArchive::load | CArchive::bNoFlushOnDelete, 0x10000, nullptr, QString(), true);
        CTemplateModel model;
        model.Serialize(ar);
        ar.Close();
    } catch (const CException&) {
        // Refusing a bad file is the expected outcome.
    }
    return 0;
}
