#include "cli/ImportCommand.h"

#include "cli/CliModelFile.h"
#include "cli/CliPrompter.h"
#include "cli/CliUsage.h"
#include "model/TemplateModel.h"
#include "support/PathParts.h"

#include <QFileInfo>
#include <QRegularExpression>

int RunImportCommand(const QStringList& args)
{
    QStringList files;
    QSize size;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args.at(i) != QLatin1String("--size")) {
            files.append(args.at(i));
            continue;
        }
        static const QRegularExpression sizePattern(QStringLiteral("^([1-9][0-9]{0,4})x([1-9][0-9]{0,4})$"));
        const QRegularExpressionMatch match = sizePattern.match(args.value(i + 1));
        if (!match.hasMatch())
            return UsageError(QStringLiteral("--size takes WIDTHxHEIGHT in pixels, for example 800x600"));
        size = QSize(match.captured(1).toInt(), match.captured(2).toInt());
        ++i;
    }
    if (files.size() != 2)
        return UsageError(QStringLiteral("import takes DRAWING and OUT.ctp"));
    if (!size.isValid())
        return UsageError(QStringLiteral("import needs --size WIDTHxHEIGHT"));
    const QString& strDrawing = files.at(0);
    const QString strExt = GetPathExt(strDrawing).toLower();
    if (strExt != QLatin1String(".wmf") && strExt != QLatin1String(".emf") && strExt != QLatin1String(".dxf"))
        return UsageError(QStringLiteral("DRAWING must be a .wmf, .emf or .dxf file"));

    if (!QFileInfo(strDrawing).isFile())
        return Fail(strDrawing, QStringLiteral("No such file"));

    CCliPrompter prompter(strDrawing);
    prompter.SetTemplateSizeAnswer(size);
    const CPrompterScope scope(prompter);
    CTemplateModel model;
    model.SetDocumentKind(CTemplateModel::kindTemplate);
    if (!model.LoadFile(strDrawing))
        return Fail(strDrawing, QStringLiteral("Cannot be read as a drawing"));
    return SaveModelFile(files.at(1), model) ? 0 : 1;
}
