#pragma once

#include <QByteArray>
#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QString>

// Reads an SVG drawing through Qt SVG and keeps the shapes it paints as
// paths in the drawing's user units (its view box), with every transform of
// the drawing applied. Text and embedded or linked pictures are left out
// before Qt SVG sees the file: text needs the font database of a GUI
// application, and a picture reference would make Qt SVG open whatever file
// the drawing names.
//
// Some drawings would cost work out of all proportion to their size, and are
// refused: internal XML entities that expand to more than kMaxEntityText
// characters in all, and style sheets whose selectors, tested by Qt SVG
// against every element (those with combinators against its ancestors too),
// make more than kMaxStyleTests tests.
class CSvgReader {
public:
    static constexpr qint64 kMaxEntityText = qint64(16) << 20;
    static constexpr qint64 kMaxStyleTests = 50000000;

    // False, with no paths and the reason in GetError, when the bytes are
    // not well-formed XML, nest deeper than any drawing does, have no svg
    // element at their root, pass one of the limits above, or Qt SVG cannot
    // render them (it refuses sizes beyond int, among others).
    bool Read(const QByteArray& bytes);
    const QList<QPainterPath>& GetPaths() const { return m_paths; }
    QRectF GetViewBox() const { return m_viewBox; }
    QString GetError() const { return m_strError; }

private:
    bool Filter(const QByteArray& bytes, QByteArray& filtered);

    QList<QPainterPath> m_paths;
    QRectF m_viewBox;
    QString m_strError;
};
