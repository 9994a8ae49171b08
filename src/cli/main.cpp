// tintovera-cli: the headless batch tool over the template model.
#include "cli/InfoCommand.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace {

constexpr char kUsage[] = R"(Usage: tintovera-cli COMMAND [ARGUMENTS]

Works on Tintovera template (.ctp) and mosavelle (.clr) files without a window.

Commands:
  info FILE     Print what FILE holds as one JSON object: name, size, preview
                size, areas with their members and fills, outlines, strings,
                regions and the outline mask.

Options:
  -h, --help    Show this help.

Exit status: 0 on success, 1 when a file cannot be read or written, 2 on a
usage error.
)";

int UsageError(const QString& strMessage)
{
    std::fprintf(stderr, "tintovera-cli: %s\nTry 'tintovera-cli --help'.\n", qPrintable(strMessage));
    return 2;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty())
        return UsageError(QStringLiteral("missing command"));
    const QString& strCommand = args.first();
    if (strCommand == QLatin1String("-h") || strCommand == QLatin1String("--help")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (strCommand == QLatin1String("info")) {
        if (args.size() != 2)
            return UsageError(QStringLiteral("info takes exactly one FILE"));
        return RunInfoCommand(args.at(1));
    }
    return UsageError(QStringLiteral("unknown command '%1'").arg(strCommand));
}
