/*
 * Runs the export command. It parses the options, picks the output format and checks each numeric
 * option against what the chosen encoder offers, all before the model is loaded. Format names and
 * file extensions map to MIME types through small tables, and the MIME type selects an encoder.
 * The checked options become encoder parameters for ExportPicture, which renders the model at the
 * given size or at the model's own size.
 */
#include "cli/ExportCommand.h"

#include "cli/CliArguments.h"
#include "cli/CliModelFile.h"
#include "cli/CliUsage.h"
#include "export/ExportPicture.h"
#include "model/TemplateModel.h"
#include "platform/ImageEncoders.h"
#include "support/EncoderLookup.h"
#include "support/WorkControl.h"

#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

// Pairs a name typed by the user with the MIME type of its format.
struct FormatName {
    const char* pszName;
    const char* pszMime;
};

// --format names, then the extensions that pick a format when --format is not given.
constexpr FormatName kFormats[] = {
    { "bmp", "image/bmp" }, { "gif", "image/gif" },   { "jpeg", "image/jpeg" },
    { "png", "image/png" }, { "tiff", "image/tiff" },
};
constexpr FormatName kExtensions[] = {
    { "bmp", "image/bmp" }, { "gif", "image/gif" },  { "jpg", "image/jpeg" },  { "jpeg", "image/jpeg" },
    { "png", "image/png" }, { "tif", "image/tiff" }, { "tiff", "image/tiff" },
};

// Compares names case-insensitively over the table from pBegin to pEnd, so JPG and jpg both give
// image/jpeg. An empty string means no match.
QString MimeOf(const FormatName* pBegin, const FormatName* pEnd, const QString& strName)
{
    for (const FormatName* p = pBegin; p != pEnd; ++p)
        if (strName.compare(QLatin1String(p->pszName), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(p->pszMime);
    return {};
}

// A numeric encoder option. Its value stays empty until the option is given, and a repeated option
// keeps the last number.
struct NumberOption {
    const char* pszOption;
    EncoderParameterKind kind;
    std::optional<qint32> value;
};

bool IsOffered(const EncoderParameterInfo& info, qint32 nValue)
{
    // A long range with two values is an inclusive range: with 0 and 100, a quality of 75 is
    // offered and 101 is not. Any other kind is a list of allowed values.
    if (info.Type == EncoderParameterValueType::LongRange && info.Values.size() == 2)
        return nValue >= info.Values[0] && nValue <= info.Values[1];
    return info.Values.contains(nValue);
}

QString OfferedText(const EncoderParameterInfo& info)
{
    // Words the offered values for a usage message, either as 0 to 100 or as a list such as 1, 4,
    // 8.
    if (info.Type == EncoderParameterValueType::LongRange && info.Values.size() == 2)
        return QStringLiteral("%1 to %2").arg(info.Values[0]).arg(info.Values[1]);
    QStringList values;
    for (const qint32 nValue : info.Values)
        values << QString::number(nValue);
    return values.join(QStringLiteral(", "));
}

} // namespace

int RunExportCommand(const QStringList& args)
{
    QStringList files;
    QSize size;
    QString strFormat;
    NumberOption numbers[] = {
        { "--quality", EncoderParameterKind::Quality, {} },
        { "--transform", EncoderParameterKind::Transformation, {} },
        { "--compression", EncoderParameterKind::Compression, {} },
        { "--depth", EncoderParameterKind::ColorDepth, {} },
    };
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& strArg = args.at(i);
        if (!strArg.startsWith(QLatin1String("--"))) {
            files.append(strArg);
            continue;
        }
        // Every argument that starts with -- takes the next argument as its value, even an unknown
        // option.
        if (i + 1 >= args.size())
            return UsageError(QStringLiteral("%1 takes a value").arg(strArg));
        const QString& strValue = args.at(++i);
        if (strArg == QLatin1String("--size")) {
            // Export allows up to six digits a side, so at most 999999 pixels.
            if (!ParseSizeArgument(strValue, size, 6))
                return UsageError(QStringLiteral("--size takes WIDTHxHEIGHT in pixels, for example 800x600"));
            continue;
        }
        if (strArg == QLatin1String("--format")) {
            strFormat = MimeOf(std::begin(kFormats), std::end(kFormats), strValue);
            if (strFormat.isEmpty())
                return UsageError(QStringLiteral("--format takes bmp, gif, jpeg, png or tiff"));
            continue;
        }
        NumberOption* pOption = std::find_if(std::begin(numbers), std::end(numbers), [&](const NumberOption& option) {
            return strArg == QLatin1String(option.pszOption);
        });
        if (pOption == std::end(numbers))
            return UsageError(QStringLiteral("unknown option '%1'").arg(strArg));
        bool bNumber = false;
        pOption->value = strValue.toInt(&bNumber);
        if (!bNumber)
            return UsageError(QStringLiteral("%1 takes a whole number").arg(strArg));
    }
    if (files.size() != 2)
        return UsageError(QStringLiteral("export takes FILE and OUT"));
    const QString& strOut = files.at(1);
    if (strFormat.isEmpty()) {
        // Without --format, the suffix of OUT decides, case-insensitively: out.TIF gives
        // image/tiff.
        strFormat = MimeOf(std::begin(kExtensions), std::end(kExtensions), QFileInfo(strOut).suffix());
        if (strFormat.isEmpty())
            return UsageError(QStringLiteral("the format of '%1' is unknown: give --format or end OUT in .bmp, .gif, "
                                             ".jpg, .jpeg, .png, .tif or .tiff")
                                  .arg(strOut));
    }
    QUuid clsid;
    // A negative result means no encoder was found for the MIME type.
    if (FindEncoderClsid(strFormat, clsid) < 0)
        return Fail(strOut, QStringLiteral("No image encoder writes %1").arg(strFormat));
    // Each value must be one the encoder offers, as the export dialog lists them.
    const QList<EncoderParameterInfo> offered = GetEncoderParameterList(clsid);
    EncoderParameters params;
    for (const NumberOption& option : numbers) {
        if (!option.value)
            continue;
        // An option the encoder does not list at all is a usage error, and so is a value outside
        // what it lists.
        const auto it = std::find_if(offered.begin(), offered.end(),
                                     [&](const EncoderParameterInfo& info) { return info.Kind == option.kind; });
        if (it == offered.end())
            return UsageError(
                QStringLiteral("%1 is not an option of %2").arg(QLatin1String(option.pszOption), strFormat));
        if (!IsOffered(*it, *option.value))
            return UsageError(QStringLiteral("%1 takes %2").arg(QLatin1String(option.pszOption), OfferedText(*it)));
        params.append({ option.kind, *option.value });
    }

    CTemplateModel model;
    if (!LoadModelFile(files.at(0), model))
        return 1;
    // Without --size, the picture takes the model's own width and height.
    if (!size.isValid())
        size = QSize(model.GetWidth(), model.GetHeight());
    const CResult<void> exported =
        ExportPicture(model, size, strOut, clsid, params.isEmpty() ? nullptr : &params, CWorkControl());
    if (!exported) {
        std::fprintf(stderr, "tintovera-cli: %s\n", qPrintable(exported.Failure().Message()));
        return 1;
    }
    return 0;
}
