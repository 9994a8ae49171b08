// Fuzz target: bytes of a DXF drawing through the import up to its outlines
// (read, chain, convert, turn y down), then the fit into a template. Any
// input must end in outlines or in the "no lines" failure, in bounded time
// and memory, and the fitted outlines must be drawable: no coordinate that
// is not a finite number. The mask is left out: it would cost a thousand
// times more than the import of a small input.
#include "model/import/DrawingImport.h"
#include "support/WorkControl.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    const CWorkControl control;
    CDrawingImport import;
    if (!import.Read(CDrawingImport::Format::Dxf, QByteArrayView(pData, static_cast<qsizetype>(nSize)), control)
        || !import.BuildOutlines(control))
        return 0;
    import.FitOutlines(10, 10, 1000, 1000);
    for (int i = 0; i < import.GetOutlineCount(); ++i) {
        for (const QPointF& pt : import.GetOutline(i)->GetPath().GetPathPoints()) {
            if (!std::isfinite(pt.x()) || !std::isfinite(pt.y()))
                __builtin_trap();
        }
    }
    return 0;
}
