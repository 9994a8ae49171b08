#include "cli/PictureCommands.h"

#include "cli/CliModelFile.h"
#include "cli/CliPrompter.h"
#include "cli/CliUsage.h"
#include "model/TemplateModel.h"

#include <QImage>
#include <QPainter>
#include <QRegularExpression>

int RunRenderCommand(const QStringList& args)
{
    QStringList files;
    QSize size;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args.at(i) != QLatin1String("--size")) {
            files.append(args.at(i));
            continue;
        }
        static const QRegularExpression sizePattern(QStringLiteral("^([1-9][0-9]{0,5})x([1-9][0-9]{0,5})$"));
        const QRegularExpressionMatch match = sizePattern.match(args.value(i + 1));
        if (!match.hasMatch())
            return UsageError(QStringLiteral("--size takes WIDTHxHEIGHT in pixels, for example 800x600"));
        size = QSize(match.captured(1).toInt(), match.captured(2).toInt());
        ++i;
    }
    if (files.size() != 2)
        return UsageError(QStringLiteral("render takes FILE and OUT.png"));

    CCliPrompter prompter(files.at(0));
    const CPrompterScope scope(prompter);
    CTemplateModel model;
    if (!LoadModelFile(files.at(0), model, prompter))
        return 1;
    if (model.GetWidth() <= 0 || model.GetHeight() <= 0)
        return Fail(files.at(0), QStringLiteral("The template has no size, so there is nothing to render"));
    QImage picture(model.GetWidth(), model.GetHeight(), QImage::Format_RGB32);
    {
        QPainter painter(&picture);
        model.Render(painter, true);
    }
    if (size.isValid())
        picture = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return SavePng(files.at(1), picture) ? 0 : 1;
}

int RunMaskCommand(const QStringList& args)
{
    if (args.size() != 2)
        return UsageError(QStringLiteral("mask takes FILE and OUT.png"));
    CCliPrompter prompter(args.at(0));
    const CPrompterScope scope(prompter);
    CTemplateModel model;
    if (!LoadModelFile(args.at(0), model, prompter))
        return 1;
    if (model.GetMask().IsNull())
        return Fail(args.at(0), QStringLiteral("The template has no outline mask"));
    return SavePng(args.at(1), model.GetMask().GetImage()) ? 0 : 1;
}
