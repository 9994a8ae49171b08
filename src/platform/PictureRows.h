#pragma once

#include <QImage>

// Reads a picture row by row as 32-bit ARGB (not premultiplied) without a
// converted copy of the whole picture: RGB32 and ARGB32 rows are read in
// place, other formats are converted a band of rows at a time.
class CPictureRows {
public:
    explicit CPictureRows(const QImage& image);

    // Row y as nWidth pixels; valid until the next call.
    const QRgb* GetRow(int y);

private:
    const QImage& m_image;
    bool m_bDirect;
    QImage m_band;
    int m_nBandTop = -1;
};
