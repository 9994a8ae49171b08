// tintovera-cli: the headless batch tool over the template model.
#include "cli/CliUsage.h"
#include "cli/EditCommand.h"
#include "cli/ExportCommand.h"
#include "cli/ImportCommand.h"
#include "cli/InfoCommand.h"
#include "cli/PictureCommands.h"
#include "cli/ServerCommands.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

// Printed unchanged on standard output for -h or --help. The commands and exit statuses it
// describes must be kept in step with the dispatch in main and with the values that UsageError and
// the commands return.
const char* const kCliUsage = R"(Usage: tintovera-cli COMMAND [ARGUMENTS]

Works on Tintovera template (.ctp) and mosavelle (.clr) files without a window.

Commands:
  info FILE
      Print what FILE holds as one JSON object: name, size, preview size,
      areas with their members and fills, outlines, strings, regions and the
      outline mask.

  edit FILE ACTION... -o OUT
      Apply the actions to FILE, in the order given, and write the result to
      OUT (FILE itself is left alone). A selection made by one action is there
      for the next. Areas are numbered from 0 in the order "info" lists them.
        --click X Y             click at template pixel X, Y: select or
                                deselect the region there, or make a new
                                selected region of the cell of the outline
                                mask under the point
        --gap N                 let the clicks after it close gaps in the
                                mask's lines up to N pixels wide (0 to 16;
                                0, the start, closes none)
        --deselect              deselect every region
        --select-area N         select the regions of area N (only those)
        --new-area NAME         make an area named NAME of the selected
                                regions, taking them out of other areas
        --add-to-area N         move the selected regions into area N
        --remove-from-areas N   take the selected regions out of every area
                                (N must name an area)
        --delete-selected       delete the selected regions
        --fill N IMAGE          give area N the picture IMAGE as its fill
        --smooth on|off         draw the outlines smoothly, or not

  render FILE OUT.png [--size WxH]
      Write the picture of FILE as an export shows it (fills and outlines,
      no mask, no selection) at the template's size, or scaled to W x H.

  export FILE OUT [--size WxH] [--format F] [--quality N] [--transform N]
         [--compression N] [--depth N]
      Export the picture of FILE as the Export command does, at the
      template's size or scaled to W x H. The format follows OUT's extension
      (.bmp, .gif, .jpg, .jpeg, .png, .tif, .tiff) unless --format gives it:
        --format bmp|gif|jpeg|png|tiff
        --quality N       JPEG quality, 0 to 100
        --transform N     JPEG: 13, 14, 15 rotate 90, 180, 270 degrees
                          clockwise, 16 flip horizontally, 17 flip
                          vertically
        --compression N   TIFF: 2 LZW, 3 CCITT group 3, 4 CCITT group 4,
                          5 CCITT RLE, 6 none (the CCITT ones write one bit
                          per pixel)
        --depth N         TIFF bits per pixel: 1, 4, 8, 24 or 32
      Without options JPEG has quality 75 and is not turned, TIFF is LZW at
      24 bits. An existing OUT is replaced only once the new picture is
      complete.

  mask FILE OUT.png
      Write the outline mask of FILE as a black and white picture.

  import DRAWING OUT.ctp --size WxH
      Build a template from DRAWING, a Windows metafile (.wmf, placeable), an
      enhanced metafile (.emf), a DXF drawing (.dxf) or an SVG drawing (.svg):
      its lines become the outlines, fitted into W x H pixels with a 10-pixel
      margin around them, and the outline mask is drawn from them. Of an SVG,
      every shape drawn with a stroke or a fill counts; text and pictures are
      left out. Writes the template to OUT.ctp.

  download [--catalogue templates|textures|mosavelles]
      Fetch every file below each catalogue's server folder into its local
      catalogue folder, keeping the subfolders, with the connection settings
      of the program (or only the one catalogue named). A local file is
      replaced only once the server's copy has fully arrived. Progress goes
      to standard error.

  send --catalogue templates|textures|mosavelles FILE...
      Send files of the local catalogue folder to the catalogue's server
      folder, creating the server folders they need. The server names follow
      the catalogue's shown names (lower case, first letter capital).

Options:
  -h, --help    Show this help.

Exit status: 0 on success; 1 when a file cannot be read or written, an
action cannot be done or a file could not be transferred (one line on standard error says why); 2 on a usage
error.

Example: colour the cell at (120, 80) of rose.ctp with stone.jpg:
  tintovera-cli edit rose.ctp --click 120 80 --new-area Stone --fill 0 stone.jpg -o rose.clr
  tintovera-cli render rose.clr rose.png --size 800x600
Export it for print at 8000 x 6000 as JPEG of quality 90, and as TIFF:
  tintovera-cli export rose.clr rose.jpg --size 8000x6000 --quality 90
  tintovera-cli export rose.clr rose.tif --compression 2 --depth 24
)";

// The message and the help hint go to standard error. Status 2 keeps argument errors apart from
// the 1 that commands return when a file or transfer fails.
int UsageError(const QString& strMessage)
{
    std::fprintf(stderr, "tintovera-cli: %s\nTry 'tintovera-cli --help'.\n", qPrintable(strMessage));
    return 2;
}

int main(int argc, char* argv[])
{
    // QCoreApplication must exist before QCoreApplication::arguments() can be read. Being the
    // non-GUI application class, it gives the commands Qt's services without opening a window.
    QCoreApplication app(argc, argv);
    // mid(1) drops the program's own name, so the command is the first element.
    const QStringList args = QCoreApplication::arguments().mid(1);
    // Running with no arguments is an argument error, not a request for help.
    if (args.isEmpty())
        return UsageError(QStringLiteral("missing command"));
    const QString& strCommand = args.first();
    // The command's own arguments; each command checks them itself, except info, which is checked
    // here.
    const QStringList rest = args.mid(1);
    // Help is recognised only in the command position. After a command, "--help" is an ordinary
    // argument.
    if (strCommand == QLatin1String("-h") || strCommand == QLatin1String("--help")) {
        std::fputs(kCliUsage, stdout);
        return 0;
    }
    if (strCommand == QLatin1String("info")) {
        // info takes exactly one file, so "info a b" is rejected here before anything is loaded.
        if (rest.size() != 1)
            return UsageError(QStringLiteral("info takes exactly one FILE"));
        return RunInfoCommand(rest.at(0));
    }
    if (strCommand == QLatin1String("edit"))
        return RunEditCommand(rest);
    if (strCommand == QLatin1String("render"))
        return RunRenderCommand(rest);
    if (strCommand == QLatin1String("export"))
        return RunExportCommand(rest);
    if (strCommand == QLatin1String("mask"))
        return RunMaskCommand(rest);
    if (strCommand == QLatin1String("import"))
        return RunImportCommand(rest);
    if (strCommand == QLatin1String("download"))
        return RunDownloadCommand(rest);
    if (strCommand == QLatin1String("send"))
        return RunSendCommand(rest);
    // Any other word, such as a misspelt command, is an argument error with status 2.
    return UsageError(QStringLiteral("unknown command '%1'").arg(strCommand));
}
