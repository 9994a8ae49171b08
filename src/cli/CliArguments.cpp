#include "cli/CliArguments.h"

#include "cli/CliUsage.h"

#include <QRegularExpression>

int SplitFilesAndSize(const QStringList& args, QStringList& files, QSize& size, int nMaxDigits)
{
    const QRegularExpression sizePattern(
        QStringLiteral("^([1-9][0-9]{0,%1})x([1-9][0-9]{0,%1})$").arg(nMaxDigits - 1));
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args.at(i) != QLatin1String("--size")) {
            files.append(args.at(i));
            continue;
        }
        const QRegularExpressionMatch match = sizePattern.match(args.value(i + 1));
        if (!match.hasMatch())
            return UsageError(QStringLiteral("--size takes WIDTHxHEIGHT in pixels, for example 800x600"));
        size = QSize(match.captured(1).toInt(), match.captured(2).toInt());
        ++i;
    }
    return 0;
}
