#include "cli/ImportCommand.h"

#include "cli/CliArguments.h"
#include "cli/CliModelFile.h"
#include "cli/CliPrompter.h"
#include "cli/CliUsage.h"
#include "model/TemplateModel.h"
#include "support/PathParts.h"

#include <QFileInfo>

int RunImportCommand(const QStringList& args)
{
    QStringList files;
    QSize size;
    if (const int nStatus = SplitFilesAndSize(args, files, size, 5))
        return nStatus;
    if (files.size() != 2)
        return UsageError(QStringLiteral("import takes DRAWING and OUT.ctp"));
    if (!size.isValid())
        return UsageError(QStringLiteral("import needs --size WIDTHxHEIGHT"));
    const QString& strDrawing = files.at(0);
    const QString strExt = GetPathExt(strDrawing).toLower();
    if (strExt != QLatin1String(".wmf") && strExt != QLatin1String(".emf") && strExt != QLatin1String(".dxf")
        && strExt != QLatin1String(".svg"))
        return UsageError(QStringLiteral("DRAWING must be a .wmf, .emf, .dxf or .svg file"));

    const QFileInfo info(strDrawing);
    if (!info.exists())
        return Fail(strDrawing, QStringLiteral("No such file"));
    if (info.isDir())
        return Fail(strDrawing, QStringLiteral("Is a folder, not a drawing file"));

    CCliPrompter prompter(strDrawing);
    prompter.SetTemplateSizeAnswer(size);
    const CPrompterScope scope(prompter);
    CTemplateModel model;
    model.SetDocumentKind(CTemplateModel::kindTemplate);
    model.LoadFile(strDrawing);
    switch (model.GetLoadResult()) {
    case CTemplateModel::LoadResult::loaded:
        return SaveModelFile(files.at(1), model) ? 0 : 1;
    case CTemplateModel::LoadResult::cannotOpen:
        return Fail(strDrawing, QStringLiteral("Cannot be opened for reading"));
    case CTemplateModel::LoadResult::notDrawing:
        if (!model.GetLoadError().isEmpty())
            return Fail(strDrawing, QStringLiteral("Cannot be read as a drawing: %1").arg(model.GetLoadError()));
        return Fail(strDrawing, QStringLiteral("Cannot be read as a drawing"));
    default:
        // The model has told the user already (on standard error).
        return 1;
    }
}
