/*
 * Runs the import command, which turns a drawing into a template file. After checking the
 * arguments and the drawing's path, it reads the drawing and tells any warnings. It then finishes
 * the import at the given size, hands the result to a template model and saves that model to OUT.
 */
#include "cli/ImportCommand.h"

#include "cli/CliArguments.h"
#include "cli/CliModelFile.h"
#include "cli/CliUsage.h"
#include "model/TemplateModel.h"
#include "model/import/DrawingImport.h"
#include "support/WorkControl.h"

#include <QFileInfo>

namespace {

// Writes the message for a failure on standard error and returns exit status 1. A cancelled import
// returns 1 without a message.
int ReportFailure(const QString& strDrawing, const CFailure& failure)
{
    switch (failure.Kind()) {
    case FailureKind::FileError:
        return Fail(strDrawing, QStringLiteral("Cannot be opened for reading"));
    case FailureKind::BadFormat:
        if (!failure.Message().isEmpty())
            return Fail(strDrawing, QStringLiteral("Cannot be read as a drawing: %1").arg(failure.Message()));
        return Fail(strDrawing, QStringLiteral("Cannot be read as a drawing"));
    case FailureKind::Cancelled:
        return 1;
    case FailureKind::OutOfMemory:
    case FailureKind::Invalid:
        break;
    }
    return Fail(strDrawing, failure.Message());
}

} // namespace

int RunImportCommand(const QStringList& args)
{
    QStringList files;
    QSize size;
    // Five digits allow sizes up to 99999 pixels a side. A usage error in the size returns 2 here.
    if (const int nStatus = SplitFilesAndSize(args, files, size, 5))
        return nStatus;
    if (files.size() != 2)
        return UsageError(QStringLiteral("import takes DRAWING and OUT.ctp"));
    if (!size.isValid())
        return UsageError(QStringLiteral("import needs --size WIDTHxHEIGHT"));
    const QString& strDrawing = files.at(0);
    // The drawing's format is judged before the file itself is checked, so a wrong kind is a usage
    // error even when the file is missing.
    if (!CDrawingImport::FormatOf(strDrawing))
        return UsageError(QStringLiteral("DRAWING must be a .wmf, .emf, .dxf or .svg file"));

    const QFileInfo info(strDrawing);
    if (!info.exists())
        return Fail(strDrawing, QStringLiteral("No such file"));
    if (info.isDir())
        return Fail(strDrawing, QStringLiteral("Is a folder, not a drawing file"));

    CDrawingImport::Options options;
    options.nDocumentKind = CTemplateModel::kindTemplate;
    CDrawingImport import(options);
    // One work control serves both the reading step and the finishing step.
    const CWorkControl control;
    const CResult<CDrawingImport::Summary> read = import.ReadFile(strDrawing, control);
    if (!read)
        return ReportFailure(strDrawing, read.Failure());
    // Said like any message, and the import goes on.
    for (const QString& strWarning : read.Value().warnings)
        Fail(strDrawing, strWarning);
    const CResult<void> finished = import.Finish(size.width(), size.height(), control);
    if (!finished)
        return ReportFailure(strDrawing, finished.Failure());
    CTemplateModel model;
    model.SetDocumentKind(CTemplateModel::kindTemplate);
    import.HandOver(model);
    return SaveModelFile(files.at(1), model) ? 0 : 1;
}
