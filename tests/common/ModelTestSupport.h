#pragma once

#include "model/FileNotice.h"
#include "model/PackedArchive.h"
#include "model/ViewPort.h"
#include "platform/Archive.h"

#include <QBuffer>
#include <QByteArray>
#include <QList>
#include <QRegion>
#include <QStringList>
#include <QtEndian>

#include <cstring>

// Little-endian byte builders for expected file bytes.
inline QByteArray Dword(quint32 n)
{
    char field[4];
    qToLittleEndian(n, field);
    return QByteArray(field, 4);
}

inline QByteArray Ints(std::initializer_list<qint32> values)
{
    QByteArray bytes;
    for (const qint32 n : values)
        bytes += Dword(static_cast<quint32>(n));
    return bytes;
}

inline QByteArray Word(quint16 n)
{
    char field[2];
    qToLittleEndian(n, field);
    return QByteArray(field, 2);
}

inline QByteArray Float(float f)
{
    quint32 bits;
    std::memcpy(&bits, &f, 4);
    return Dword(bits);
}

// A short string as stored: one length byte, then the bytes.
inline QByteArray Str(const QByteArray& text)
{
    return char(text.size()) + text;
}

// Content wrapped in the "akz" document container.
inline QByteArray Packed(const QByteArray& content)
{
    QByteArray file;
    QBuffer buffer(&file);
    buffer.open(QIODevice::WriteOnly);
    CPackedArchive ar(&buffer, CArchive::store | CArchive::bNoFlushOnDelete, 0x10000, nullptr, QString(), true);
    ar.Write(content);
    ar.Close();
    return file;
}

// Plain (unpacked) serialization to and from bytes.
template <typename T>
QByteArray StoreBytes(T& object)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store | CArchive::bNoFlushOnDelete, 0x10000);
    object.Serialize(ar);
    ar.Close();
    return bytes;
}

// What a model's file holds, and after it what it does not: the selection
// and the display flags.
template <typename Model>
QByteArray ModelState(Model& model)
{
    QByteArray state = StoreBytes(model);
    state += '|';
    for (int i = 0; i < model.GetRegionCount(); ++i)
        state += model.GetRegion(i)->IsSelected() ? '1' : '0';
    state += model.IsSmoothLines() ? 'S' : 's';
    state += model.IsCorrectionMode() ? 'C' : 'c';
    return state;
}

template <typename T>
qint64 LoadBytes(T& object, const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load | CArchive::bNoFlushOnDelete, 0x10000);
    object.Serialize(ar);
    return ar.BytesRemaining();
}

// Reads the bytes into the object as LoadBytes does and returns the notices
// that reading gave (none when it failed), the bytes left over in *pnRemaining.
template <typename T>
FileNotices LoadNotices(T& object, const QByteArray& bytes, qint64* pnRemaining = nullptr)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load | CArchive::bNoFlushOnDelete, 0x10000);
    const auto result = object.Serialize(ar);
    if (pnRemaining != nullptr)
        *pnRemaining = ar.BytesRemaining();
    return result.Ok() ? result.Value() : FileNotices();
}

// The notices as "caption|text" lines, for comparing.
inline QStringList NoticeLines(const FileNotices& notices)
{
    QStringList lines;
    for (const FileNotice& notice : notices)
        lines.append(notice.strCaption + QLatin1Char('|') + notice.strText);
    return lines;
}

// A view that records what the model asks of it.
class CRecordingView : public IViewPort {
public:
    QPoint GetScrollPosition() const override { return m_scroll; }
    float GetOffsetX() const override { return m_fOffsetX; }
    float GetOffsetY() const override { return m_fOffsetY; }
    void SetRedraw() override { ++m_nRedraws; }
    void InvalidateRegion(const QRegion& region, bool bErase) override
    {
        m_invalidated.append(region);
        m_bErased = bErase;
    }
    void InvalidateAll(bool bErase) override
    {
        ++m_nFullInvalidations;
        m_bErased = bErase;
    }
    bool HasWindow() const override { return m_bHasWindow; }
    QSize GetClientSize() const override { return m_clientSize; }
    void SetScrollSizes(const QSize& total, const QSize& page, const QSize& line) override
    {
        m_scrollSizes = { total, page, line };
    }

    QPoint m_scroll;
    float m_fOffsetX = 0;
    float m_fOffsetY = 0;
    int m_nRedraws = 0;
    QList<QRegion> m_invalidated;
    bool m_bErased = false;
    int m_nFullInvalidations = 0;
    bool m_bHasWindow = true;
    QSize m_clientSize = QSize(640, 480);
    QList<QSize> m_scrollSizes; // total, page, line
};

inline const QByteArray kTag = QByteArrayLiteral("TINTOVERA");
inline const QByteArray kNoMask = QByteArray(24, '\0');
inline const QByteArray kEmptyRgnData = Ints({ 32, 1, 0, 0, 0, 0, 0, 0 });

inline QByteArray MaskHeader(qint32 nWidth, qint32 nHeight, qint32 nBytesPerRow, quint16 nPlanes = 1, quint16 nBits = 1)
{
    return Ints({ 0, nWidth, nHeight, nBytesPerRow }) + Word(nPlanes) + Word(nBits) + Dword(0);
}

// Tag, no preview, name; then the given areas, outlines, strings and
// regions sections (each with its count), the size and the mask.
inline QByteArray Body(const QByteArray& name, const QByteArray& areas, const QByteArray& outlines,
                       const QByteArray& strings, const QByteArray& regions, const QByteArray& sizeAndMask)
{
    return kTag + Dword(0) + name + areas + outlines + strings + regions + sizeAndMask;
}

inline QByteArray RegionRecord(const QByteArray& name, const QByteArray& data)
{
    return Str(name) + Dword(quint32(data.size())) + data;
}

// A 32 x 16 mask: a black border and a black line down x = 16 make two
// white cells, and no regions or areas yet.
inline QByteArray TwoCellBody()
{
    QByteArray bits;
    for (int y = 0; y < 16; ++y)
        bits += (y == 0 || y == 15) ? QByteArray::fromHex("00000000") : QByteArray::fromHex("7FFF7FFE");
    return Body(Str("Cells"), Dword(0), Dword(0), Dword(0), Dword(0),
                Dword(32) + Dword(16) + MaskHeader(32, 16, 4) + bits);
}

// A body with a bit of everything, hand-built: two areas (no images), an
// outline with a closed Bézier figure, two strings, three regions, a 20 x 3 mask.
inline QByteArray RichBody()
{
    const QByteArray areas = Dword(2) + Str("Sky") + Dword(2) + Str("r1") + Str("r2") + Dword(0) + Str("Sea") + Dword(1)
                             + Str("r3") + Dword(0);
    const QByteArray outlines = Dword(2) + Dword(4) + Float(0) + Float(0) + Float(10) + Float(0) + Float(10) + Float(10)
                                + Float(0.5f) + Float(10) + QByteArray::fromHex("00030383") + Str("Object7") + Dword(0)
                                + Str("empty");
    const QByteArray strings = Dword(2) + Str("stone") + Str("wood");
    const QByteArray regions = Dword(3) + RegionRecord("r1", Ints({ 32, 1, 1, 16, 0, 0, 5, 2, 0, 0, 5, 2 }))
                               + RegionRecord("r2", Ints({ 32, 1, 2, 32, 6, 0, 9, 3, 6, 0, 9, 1, 6, 1, 8, 3 }))
                               + RegionRecord("r3", kEmptyRgnData);
    const QByteArray mask = Dword(20) + Dword(3) + MaskHeader(20, 3, 4)
                            + QByteArray::fromHex("F0F0F000"
                                                  "0F0F0000"
                                                  "FFFFF000");
    return Body(Str("Rose window"), areas, outlines, strings, regions, mask);
}
