/*
 * Loads a template or mosavelle file and prints what it holds as one JSON object on standard
 * output. The JSON text is built by hand. Json quotes a string or formats an integer. Array and
 * Object join values that must already be JSON text. Describe walks the model's areas, outlines,
 * strings, regions and mask in that order and nests their summaries, and RunInfoCommand wraps it
 * with the file loading and the exit status.
 */
#include "cli/InfoCommand.h"

#include "cli/CliModelFile.h"
#include "model/TemplateModel.h"

#include <QStringList>

#include <cstdio>

namespace {

QString Json(const QString& str)
{
    QString strOut = QStringLiteral("\"");
    for (const QChar c : str) {
        switch (c.unicode()) {
        case '"':
            strOut += QLatin1String("\\\"");
            break;
        case '\\':
            strOut += QLatin1String("\\\\");
            break;
        case '\n':
            strOut += QLatin1String("\\n");
            break;
        case '\r':
            strOut += QLatin1String("\\r");
            break;
        case '\t':
            strOut += QLatin1String("\\t");
            break;
        default:
            if (c.unicode() < 0x20)
                strOut += QString::asprintf("\\u%04x", c.unicode());
            else
                strOut += c;
        }
    }
    return strOut + QLatin1Char('"');
}

QString Json(qint64 n)
{
    return QString::number(n);
}

// Items are inserted verbatim, so each must already be JSON text (from Json, Array or Object).
QString Array(const QStringList& items)
{
    return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// Keys in the order given.
QString Object(const QList<std::pair<const char*, QString>>& members)
{
    // Only the keys are quoted here; each value goes in as given, so a bare string value would
    // make invalid JSON.
    QStringList parts;
    for (const auto& [pszKey, strValue] : members)
        parts.append(Json(QLatin1String(pszKey)) + QStringLiteral(": ") + strValue);
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

// A missing image and a null image both give JSON null, so output cannot tell "no fill" from
// "empty fill".
QString ImageSize(const QImage* pImage)
{
    if (pImage == nullptr || pImage->isNull())
        return QStringLiteral("null");
    return Object({ { "width", Json(pImage->width()) }, { "height", Json(pImage->height()) } });
}

QString Describe(const CTemplateModel& model, const QImage& thumbnail)
{
    QStringList areas;
    for (int i = 0; i < model.GetAreaCount(); ++i) {
        const CArea* pArea = model.GetArea(i);
        QStringList members;
        for (const QString& strMember : pArea->GetMembers())
            members.append(Json(strMember));
        areas.append(Object({ { "name", Json(pArea->GetName()) },
                              { "members", Array(members) },
                              { "fill", ImageSize(pArea->GetFillImage()) } }));
    }
    QStringList outlines;
    for (int i = 0; i < model.GetOutlineCount(); ++i) {
        const COutline* pOutline = model.GetOutline(i);
        // Outline bounds are written as x, y, width, height.
        const QRect bounds = pOutline->GetPath().GetBoundsI();
        outlines.append(Object({ { "name", Json(pOutline->GetName()) },
                                 { "points", Json(pOutline->GetPath().GetPointCount()) },
                                 { "bounds", Array({ Json(bounds.x()), Json(bounds.y()), Json(bounds.width()),
                                                     Json(bounds.height()) }) } }));
    }
    QStringList strings;
    for (const QString& str : model.GetStrings())
        strings.append(Json(str));
    QStringList regions;
    for (int i = 0; i < model.GetRegionCount(); ++i) {
        const CRgn& rgn = model.GetRegion(i)->GetRegion();
        const QRect box = rgn.GetRgnBox();
        // Region bounds are written as left, top, right, bottom, with right and bottom exclusive,
        // unlike outline bounds. A box at (10, 20) that is 30 wide and 40 high gives [10, 20, 40,
        // 60]. An empty box gives four zeros.
        const QStringList bounds = box.isEmpty()
                                       ? QStringList { Json(0), Json(0), Json(0), Json(0) }
                                       : QStringList { Json(box.left()), Json(box.top()),
                                                       Json(box.left() + box.width()), Json(box.top() + box.height()) };
        regions.append(Object({ { "name", Json(model.GetRegion(i)->GetName()) },
                                { "bounds", Array(bounds) },
                                { "rects", Json(rgn.GetRectCount()) },
                                { "pixels", Json(rgn.GetPixelCount()) } }));
    }
    // Without a mask the value is null. Otherwise the row stride reported is the file's bytes per
    // row, with the count of white pixels.
    const CMonoBitmap& mask = model.GetMask();
    const QString strMask = mask.IsNull() ? QStringLiteral("null")
                                          : Object({ { "width", Json(mask.GetWidth()) },
                                                     { "height", Json(mask.GetHeight()) },
                                                     { "bytesPerRow", Json(mask.GetFileBytesPerRow()) },
                                                     { "white", Json(mask.CountWhite()) } });
    return Object({ { "name", Json(model.GetName()) },
                    { "width", Json(model.GetWidth()) },
                    { "height", Json(model.GetHeight()) },
                    { "thumbnail", ImageSize(&thumbnail) },
                    { "areas", Array(areas) },
                    { "outlines", Array(outlines) },
                    { "strings", Array(strings) },
                    { "regions", Array(regions) },
                    { "mask", strMask } });
}

} // namespace

int RunInfoCommand(const QString& strFile)
{
    CTemplateModel model;
    // LoadModelFile reports its own error; the command only turns the failure into exit status 1.
    if (!LoadModelFile(strFile, model))
        return 1;
    // The thumbnail is read from the file by a separate static call, not taken from the loaded
    // model. If there is none, ImageSize reports it as null.
    const QByteArray json = Describe(model, CTemplateModel::LoadFileThumbnail(strFile)).toUtf8();
    std::fprintf(stdout, "%s\n", json.constData());
    return 0;
}
