#include "platform/SvgReader.h"

#include "platform/PathRecordingDevice.h"

#include <QHash>
#include <QPainter>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Drawings nest groups a few dozen levels at most; a file nested far deeper
// is made to exhaust the stack of whatever walks it.
constexpr int kMaxDepth = 512;
// The device only answers size questions; its sides stay within int.
constexpr double kMaxDeviceSide = 1 << 20;

// The names of the entity references "&name;" in the text, each in turn.
template <typename Char, typename Fn>
void ForEachReference(const Char* pText, qsizetype nSize, Fn fn)
{
    for (qsizetype i = 0; i < nSize; ++i) {
        if (pText[i] != '&')
            continue;
        qsizetype nEnd = i + 1;
        while (nEnd < nSize && nEnd - i <= 256 && pText[nEnd] != ';' && pText[nEnd] != '&' && pText[nEnd] != '<'
               && pText[nEnd] != ' ')
            ++nEnd;
        if (nEnd < nSize && pText[nEnd] == ';' && nEnd > i + 1 && pText[i + 1] != '#')
            fn(pText + i + 1, nEnd - i - 1);
        i = nEnd - 1;
    }
}

// How much text the document's references to its internal entities expand
// to, nested references included; a reference inside an entity that is
// never used counts as well, which no real drawing notices. Entities that
// refer to each other in a circle count as endless (the parser refuses them).
// An entity that expands beyond nEntityLimit is left to the parser, which
// refuses it where it is used.
qint64 ExpandedEntityText(const QXmlStreamEntityDeclarations& entities, const QByteArray& bytes, qint64 nEntityLimit)
{
    constexpr qint64 kEndless = std::numeric_limits<qint64>::max() / 4;
    QHash<QString, qsizetype> indexOf;
    for (qsizetype i = 0; i < entities.size(); ++i)
        indexOf.insert(entities.at(i).name().toString(), i);
    // -1: not yet measured, -2: being measured.
    QList<qint64> sizes(entities.size(), -1);
    const auto measure = [&](auto& self, qsizetype nIndex) -> qint64 {
        qint64& nSize = sizes[nIndex];
        if (nSize == -2)
            return kEndless;
        if (nSize >= 0)
            return nSize;
        nSize = -2;
        const QStringView value = entities.at(nIndex).value();
        qint64 nTotal = value.size();
        ForEachReference(value.data(), value.size(), [&](const QChar* pName, qsizetype nName) {
            const auto it = indexOf.constFind(QString(pName, nName));
            if (it != indexOf.cend())
                nTotal = std::min(kEndless, nTotal + self(self, *it));
        });
        sizes[nIndex] = nTotal;
        return nTotal;
    };
    qint64 nExpanded = 0;
    ForEachReference(bytes.constData(), bytes.size(), [&](const char* pName, qsizetype nName) {
        const auto it = indexOf.constFind(QString::fromUtf8(pName, nName));
        if (it == indexOf.cend())
            return;
        const qint64 nSize = measure(measure, *it);
        if (nSize <= nEntityLimit)
            nExpanded = std::min(kEndless, nExpanded + nSize);
    });
    return nExpanded;
}

// The selectors of a style sheet, which Qt SVG tests against every element
// of the drawing: simple ones, and ones with combinators, whose test may
// walk up every ancestor of the element. Declarations and comments are
// passed over; the rules inside at-rules (such as @media) count like the
// others.
struct SelectorCount {
    qint64 nSimple = 0;
    qint64 nCombined = 0;
};

void CountSelectors(QStringView sheet, SelectorCount& count)
{
    const auto countPrelude = [&](QStringView prelude) {
        for (QStringView selector : prelude.split(u',')) {
            selector = selector.trimmed();
            const bool bCombined = std::any_of(selector.begin(), selector.end(), [](QChar c) {
                return c.isSpace() || c == u'>' || c == u'+' || c == u'~';
            });
            ++(bCombined ? count.nCombined : count.nSimple);
        }
    };
    qsizetype nPreludeStart = 0;
    for (qsizetype i = 0; i < sheet.size(); ++i) {
        const QChar c = sheet.at(i);
        if (c == u'/' && i + 1 < sheet.size() && sheet.at(i + 1) == u'*') {
            const qsizetype nEnd = sheet.indexOf(u"*/", i + 2);
            i = nEnd < 0 ? sheet.size() : nEnd + 1;
        } else if (c == u'}') {
            nPreludeStart = i + 1;
        } else if (c == u'{') {
            const QStringView prelude = sheet.sliced(nPreludeStart, i - nPreludeStart).trimmed();
            if (!prelude.startsWith(u'@')) {
                countPrelude(prelude);
                const qsizetype nEnd = sheet.indexOf(u'}', i + 1);
                i = nEnd < 0 ? sheet.size() : nEnd;
            }
            nPreludeStart = i + 1;
        }
    }
}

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
// The DTD's entities are measured before any of them is expanded, and the
// copy may grow only so far beyond the file (attribute defaults of the DTD
// are added to every element).
bool CSvgReader::Filter(const QByteArray& bytes, QByteArray& filtered)
{
    QXmlStreamReader reader(bytes);
    QXmlStreamWriter writer(&filtered);
    int nDepth = 0;
    int nLeftOutDepth = 0;
    bool bRootSeen = false;
    bool bInStyle = false;
    SelectorCount selectors;
    qint64 nElements = 0;
    int nMaxDepth = 0;
    const qint64 nMaxFiltered = bytes.size() + kMaxEntityText;
    while (!reader.atEnd()) {
        if (filtered.size() > nMaxFiltered) {
            m_strError = QStringLiteral("The drawing's XML grows by more than %1 MB of text from its DTD (line %2)")
                             .arg(kMaxEntityText >> 20)
                             .arg(reader.lineNumber());
            return false;
        }
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            if (ExpandedEntityText(reader.entityDeclarations(), bytes, reader.entityExpansionLimit())
                > kMaxEntityText) {
                m_strError = QStringLiteral("The drawing's XML entities expand to more than %1 MB of text")
                                 .arg(kMaxEntityText >> 20);
                return false;
            }
            break;
        case QXmlStreamReader::StartDocument:
        case QXmlStreamReader::EndDocument:
            writer.writeCurrentToken(reader);
            break;
        case QXmlStreamReader::StartElement:
            nMaxDepth = std::max(nMaxDepth, nDepth + 1);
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
            if (nLeftOutDepth > 0 || IsLeftOut(reader.name())) {
                ++nLeftOutDepth;
            } else {
                writer.writeCurrentToken(reader);
                ++nElements;
                bInStyle = reader.name() == QLatin1String("style");
            }
            break;
        case QXmlStreamReader::EndElement:
            --nDepth;
            bInStyle = false;
            if (nLeftOutDepth > 0)
                --nLeftOutDepth;
            else
                writer.writeCurrentToken(reader);
            break;
        case QXmlStreamReader::Characters:
            // Style sheets live in character data.
            if (nLeftOutDepth == 0)
                writer.writeCurrentToken(reader);
            if (bInStyle)
                CountSelectors(reader.text(), selectors);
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
    // Counted in tests of one selector step against one element; a
    // combined selector may take a step for every ancestor.
    const qint64 nStyleTests = nElements * (selectors.nSimple + selectors.nCombined * nMaxDepth);
    if (nStyleTests > kMaxStyleTests) {
        m_strError = QStringLiteral("The drawing's style sheets take too much work: %1 selectors (%2 with "
                                    "combinators) over %3 elements nested up to %4 deep make %5 selector tests, "
                                    "more than %6")
                         .arg(selectors.nSimple + selectors.nCombined)
                         .arg(selectors.nCombined)
                         .arg(nElements)
                         .arg(nMaxDepth)
                         .arg(nStyleTests)
                         .arg(kMaxStyleTests);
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
