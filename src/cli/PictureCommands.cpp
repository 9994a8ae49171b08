/*
 * Implements the render and mask commands. Each loads a model file, produces one picture and saves
 * it as PNG. Each returns 0 on success, 1 when loading, building or saving fails, or a usage
 * status for bad arguments. Render paints the model through its own Render into an RGB32 picture
 * at the template size and then scales it when --size is given. The memory for both pictures is
 * checked before either is created.
 */
#include "cli/PictureCommands.h"

#include "cli/CliArguments.h"
#include "cli/CliModelFile.h"
#include "cli/CliUsage.h"
#include "model/TemplateModel.h"
#include "support/PictureMemory.h"

#include <QImage>
#include <QPainter>

int RunRenderCommand(const QStringList& args)
{
    QStringList files;
    QSize size;
    // A nonzero status is an argument error that has already been reported; it is passed up
    // unchanged.
    if (const int nStatus = SplitFilesAndSize(args, files, size, 6))
        return nStatus;
    if (files.size() != 2)
        return UsageError(QStringLiteral("render takes FILE and OUT.png"));

    CTemplateModel model;
    if (!LoadModelFile(files.at(0), model))
        return 1;
    // A template of zero or negative size would give a null picture, so it is refused with its own
    // message first.
    if (model.GetWidth() <= 0 || model.GetHeight() <= 0)
        return Fail(files.at(0), QStringLiteral("The template has no size, so there is nothing to render"));
    // Both pictures are checked before either is made: the template's size comes from the file, the other from --size.
    qint64 nBytes = PictureBytes(model.GetWidth(), model.GetHeight(), 32);
    if (size.isValid()) {
        const qint64 nScaledBytes = PictureBytes(size.width(), size.height(), 32);
        if (!CanAllocatePictureBytes(nScaledBytes))
            return Fail(files.at(0), QStringLiteral("--size %1x%2: %3")
                                         .arg(size.width())
                                         .arg(size.height())
                                         .arg(PictureTooLargeText(size.width(), size.height())));
        nBytes += nScaledBytes;
    }
    // The full-size picture is only created if the full-size and scaled byte counts together pass
    // the allocation check, because both exist at once while scaling.
    QImage picture = CanAllocatePictureBytes(nBytes)
                         ? CreatePicture(model.GetWidth(), model.GetHeight(), QImage::Format_RGB32)
                         : QImage();
    if (picture.isNull())
        return Fail(files.at(0), PictureTooLargeText(model.GetWidth(), model.GetHeight()));
    {
        // The painter is scoped so that it has finished with the picture before scaling or saving
        // reads it.
        QPainter painter(&picture);
        model.Render(painter, true);
    }
    if (size.isValid())
        picture = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // scaled() can return a null image when the scaled picture cannot be made; the error names the
    // requested size.
    if (picture.isNull())
        return Fail(files.at(0), PictureTooLargeText(size.width(), size.height()));
    return SavePng(files.at(1), picture) ? 0 : 1;
}

int RunMaskCommand(const QStringList& args)
{
    if (args.size() != 2)
        return UsageError(QStringLiteral("mask takes FILE and OUT.png"));
    CTemplateModel model;
    if (!LoadModelFile(args.at(0), model))
        return 1;
    // The mask is a separate 1-bit picture of the model, so a file without one has nothing to
    // write.
    if (model.GetMask().IsNull())
        return Fail(args.at(0), QStringLiteral("The template has no outline mask"));
    return SavePng(args.at(1), model.GetMask().GetImage()) ? 0 : 1;
}
