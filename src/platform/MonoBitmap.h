#pragma once

#include <QByteArray>
#include <QImage>

// A 1-bit bitmap: bit 1 is white, 0 black, leftmost pixel in the most
// significant bit. In memory a QImage (rows padded to 32 bits); in files
// the rows are padded to 16 bits, as Windows bitmaps are.
class CMonoBitmap {
public:
    static constexpr int kHeaderSize = 24;

    bool IsNull() const { return m_image.isNull(); }
    void DeleteObject() { m_image = QImage(); }
    // A new bitmap of the size, all black; a zero or negative size gives none.
    void Create(int nWidth, int nHeight);

    int GetWidth() const { return m_image.width(); }
    int GetHeight() const { return m_image.height(); }
    static int FileBytesPerRow(int nWidth) { return (nWidth + 15) / 16 * 2; }
    int GetFileBytesPerRow() const { return IsNull() ? 0 : FileBytesPerRow(GetWidth()); }

    // The 24-byte BITMAP header as Windows reports it (all zero without a bitmap).
    QByteArray GetFileHeader() const;
    // The rows top to bottom, each padded to 16 bits.
    QByteArray GetFileBits() const;
    // Sets the bits from file rows; the bytes are laid row after row in this
    // bitmap's own 16-bit padding; missing bytes leave the rest unchanged.
    void SetFileBits(const QByteArray& bits);

    bool IsWhite(int x, int y) const { return m_image.pixelIndex(x, y) == 1; }
    // Keeps the colour copy in step, so that setting single pixels (the
    // view's pen) does not convert the whole bitmap again.
    void SetWhite(int x, int y, bool bWhite);
    qint64 CountWhite() const;

    const QImage& GetImage() const { return m_image; }
    QImage& GetImage() { return m_image; }
    // The bitmap as 32-bit colour, for fast drawing; converted again only
    // after the bits changed.
    const QImage& GetColourImage() const;

private:
    QImage m_image;
    mutable QImage m_colourImage;
    mutable qint64 m_nColourKey = 0;
};
