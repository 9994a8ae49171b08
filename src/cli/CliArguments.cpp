/*
 * Reads the WxH size argument and separates it from the file names in a command's arguments.
 */
#include "cli/CliArguments.h"

#include "cli/CliUsage.h"

#include <QRegularExpression>

bool ParseSizeArgument(const QString& strValue, QSize& size, int nMaxDigits)
{
    // With nMaxDigits 5 the pattern is a digit from 1 to 9 followed by up to four more digits. So
    // 800x600 gives 800 by 600, while 0x5, 08x5 and 800X600 fail and leave size untouched.
    const QRegularExpression sizePattern(QStringLiteral("^([1-9][0-9]{0,%1})x([1-9][0-9]{0,%1})$").arg(nMaxDigits - 1));
    const QRegularExpressionMatch match = sizePattern.match(strValue);
    if (!match.hasMatch())
        return false;
    size = QSize(match.captured(1).toInt(), match.captured(2).toInt());
    return true;
}

int SplitFilesAndSize(const QStringList& args, QStringList& files, QSize& size, int nMaxDigits)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args.at(i) != QLatin1String("--size")) {
            files.append(args.at(i));
            continue;
        }
        // A missing value reads as an empty string and fails. A later --size overwrites an earlier
        // one.
        if (!ParseSizeArgument(args.value(i + 1), size, nMaxDigits))
            return UsageError(QStringLiteral("--size takes WIDTHxHEIGHT in pixels, for example 800x600"));
        ++i;
    }
    return 0;
}
