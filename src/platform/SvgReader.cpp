#include "platform/SvgReader.h"

#include "platform/PathRecordingDevice.h"

#include <QPainter>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>

namespace {

// Drawings nest groups a few dozen levels at most; a file nested far deeper
// is made to exhaust the stack of whatever walks it.
constexpr int kMaxDepth = 512;
// The device only answers size questions; its sides stay within int.
constexpr double kMaxDeviceSide = 1 << 20;

bool IsLeftOut(QStringView name)
{
    return name == QLatin1String("text") || name == QLatin1String("textArea") || name == QLatin1String("image");
}

int DeviceSide(double dSide)
{
    return std::isfinite(dSide) ? static_cast<int>(std::clamp(std::ceil(dSide), 1.0, kMaxDeviceSide)) : 1;
}

} // namespace

// Copies the document without its DTD (internal entities arrive resolved,
// external ones are never fetched and are dropped), comments, processing
// instructions and the elements left out, checking the nesting as it goes.
bool CSvgReader::Filter(const QByteArray& bytes, QByteArray& filtered)
{
    QXmlStreamReader reader(bytes);
    QXmlStreamWriter writer(&filtered);
    int nDepth = 0;
    int nLeftOutDepth = 0;
    bool bRootSeen = false;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartDocument:
        case QXmlStreamReader::EndDocument:
            writer.writeCurrentToken(reader);
            break;
        case QXmlStreamReader::StartElement:
            if (++nDepth > kMaxDepth) {
                m_strError = QStringLiteral("Elements nested more than %1 deep (line %2)")
                                 .arg(kMaxDepth)
                                 .arg(reader.lineNumber());
                return false;
            }
            if (!bRootSeen) {
                bRootSeen = true;
                if (reader.name() != QLatin1String("svg")) {
                    m_strError =
                        QStringLiteral("Not an SVG drawing: its root element is <%1>").arg(reader.qualifiedName());
                    return false;
                }
            }
            if (nLeftOutDepth > 0 || IsLeftOut(reader.name()))
                ++nLeftOutDepth;
            else
                writer.writeCurrentToken(reader);
            break;
        case QXmlStreamReader::EndElement:
            --nDepth;
            if (nLeftOutDepth > 0)
                --nLeftOutDepth;
            else
                writer.writeCurrentToken(reader);
            break;
        case QXmlStreamReader::Characters:
            // Style sheets live in character data.
            if (nLeftOutDepth == 0)
                writer.writeCurrentToken(reader);
            break;
        default:
            break;
        }
    }
    if (reader.hasError()) {
        m_strError = QStringLiteral("Not well-formed XML: %1 (line %2, column %3)")
                         .arg(reader.errorString())
                         .arg(reader.lineNumber())
                         .arg(reader.columnNumber());
        return false;
    }
    if (!bRootSeen) {
        m_strError = QStringLiteral("Not an SVG drawing: no element");
        return false;
    }
    return true;
}

bool CSvgReader::Read(const QByteArray& bytes)
{
    m_paths.clear();
    m_viewBox = QRectF();
    m_strError.clear();
    QByteArray filtered;
    if (!Filter(bytes, filtered))
        return false;
    QSvgRenderer renderer;
    if (!renderer.load(filtered)) {
        m_strError = QStringLiteral("Qt SVG cannot render the drawing (its size may be beyond what it takes)");
        return false;
    }
    // Drawing the view box onto itself keeps the user units: no scaling and
    // no alignment. Without a view box the drawing is drawn untransformed.
    m_viewBox = renderer.viewBoxF();
    CPathRecordingDevice device(QSize(DeviceSide(m_viewBox.width()), DeviceSide(m_viewBox.height())));
    {
        QPainter painter(&device);
        if (m_viewBox.isEmpty())
            renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(device.width(), device.height())));
        else
            renderer.render(&painter, m_viewBox);
    }
    m_paths = device.GetPaths();
    return true;
}
