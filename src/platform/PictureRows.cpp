#include "platform/PictureRows.h"

namespace {

// Rows converted at once for formats that cannot be read in place: small
// next to the picture, large enough that the conversion is not per row.
constexpr int kBandRows = 64;

} // namespace

CPictureRows::CPictureRows(const QImage& image)
    : m_image(image)
    , m_bDirect(image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32)
{
}

const QRgb* CPictureRows::GetRow(int y)
{
    if (m_bDirect)
        return reinterpret_cast<const QRgb*>(m_image.constScanLine(y));
    if (m_nBandTop < 0 || y < m_nBandTop || y >= m_nBandTop + m_band.height()) {
        m_nBandTop = y - y % kBandRows;
        const int nRows = qMin(kBandRows, m_image.height() - m_nBandTop);
        m_band = m_image.copy(0, m_nBandTop, m_image.width(), nRows).convertToFormat(QImage::Format_ARGB32);
    }
    return reinterpret_cast<const QRgb*>(m_band.constScanLine(y - m_nBandTop));
}
