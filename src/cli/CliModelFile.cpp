/*
 * Loads and saves model files for the command-line tool, and tells each refusal on standard error.
 * LoadModelFile rules out missing paths, non-files and drawings before the model reads the file.
 * RefuseDrawing reads a drawing only to say what is wrong with it. SaveModelFile and SavePng both
 * write through CSafeFileWriter in the order Open, write, Commit, so a failing write returns
 * before Commit.
 */
#include "cli/CliModelFile.h"

#include "model/TemplateModel.h"
#include "model/import/DrawingImport.h"
#include "support/SafeFileWriter.h"
#include "support/WorkControl.h"

#include <QFileInfo>
#include <QImage>
#include <QImageWriter>

#include <cstdio>

int Fail(const QString& strFile, const QString& strReason)
{
    std::fprintf(stderr, "tintovera-cli: %s: %s\n", qPrintable(strFile), qPrintable(strReason));
    return 1;
}

namespace {

// Lets each load check tell the user and return false in one statement.
bool Refuse(const QString& strFile, const QString& strReason)
{
    Fail(strFile, strReason);
    return false;
}

// A drawing is no model file. Read as the import reads it, what is wrong
// with it is said first; one that could be imported is sent to the import.
bool RefuseDrawing(const QString& strFile)
{
    CDrawingImport import;
    const CResult<CDrawingImport::Summary> read = import.ReadFile(strFile, CWorkControl());
    // A drawing that reads without error is still refused. Its warnings come first, then the
    // pointer to the import command.
    if (read) {
        for (const QString& strWarning : read.Value().warnings)
            Fail(strFile, strWarning);
        return Refuse(strFile, QStringLiteral("A drawing becomes a template with 'tintovera-cli import' and a size"));
    }
    switch (read.Failure().Kind()) {
    case FailureKind::FileError:
        return Refuse(strFile, QStringLiteral("Cannot be opened for reading"));
    case FailureKind::Invalid:
        return Refuse(strFile, read.Failure().Message());
    // These kinds end the load with false and no further message.
    case FailureKind::BadFormat:
    case FailureKind::OutOfMemory:
    case FailureKind::Cancelled:
        break;
    }
    return false;
}

} // namespace

int TellNotices(const QString& strFile, const FileNotices& notices)
{
    for (const FileNotice& notice : notices)
        Fail(strFile, notice.strText);
    return static_cast<int>(notices.size());
}

bool LoadModelFile(const QString& strFile, CTemplateModel& model)
{
    const QFileInfo info(strFile);
    if (!info.exists())
        return Refuse(strFile, QStringLiteral("No such file"));
    if (!info.isFile())
        return Refuse(strFile, QStringLiteral("Not a file"));
    if (CDrawingImport::FormatOf(strFile))
        return RefuseDrawing(strFile);
    const CResult<FileNotices> loaded = model.LoadFile(strFile);
    // Notices from a load that worked are told but do not stop it. A failure without a message
    // falls through to the load result below.
    if (loaded)
        TellNotices(strFile, loaded.Value());
    else if (!loaded.Failure().Message().isEmpty())
        return Refuse(strFile, loaded.Failure().Message());
    switch (model.GetLoadResult()) {
    case CTemplateModel::LoadResult::loaded:
        return true;
    case CTemplateModel::LoadResult::cannotOpen:
        return Refuse(strFile, QStringLiteral("Cannot be opened for reading"));
    default:
        // The model has told the user already (on standard error).
        return false;
    }
}

bool SaveModelFile(const QString& strFile, CTemplateModel& model, const QString& strToldFile, int* pnNotices)
{
    CSafeFileWriter writer(strFile);
    if (const CResult<void> opened = writer.Open(); !opened)
        return Refuse(strFile, opened.Failure().Message());
    // The thumbnail is rendered from the model and passed to WriteFile together with it.
    const CResult<FileNotices> written = model.WriteFile(writer.Device(), model.RenderThumbnail());
    if (!written)
        return Refuse(strFile, written.Failure().Message());
    // Notices are told and counted before Commit, so they appear even when the commit then fails.
    const int nNotices = TellNotices(strToldFile.isEmpty() ? strFile : strToldFile, written.Value());
    if (pnNotices != nullptr)
        *pnNotices += nNotices;
    if (const CResult<void> committed = writer.Commit(); !committed)
        return Refuse(strFile, committed.Failure().Message());
    return true;
}

bool SavePng(const QString& strFile, const QImage& image)
{
    CSafeFileWriter writer(strFile);
    if (const CResult<void> opened = writer.Open(); !opened)
        return Refuse(strFile, opened.Failure().Message());
    // The PNG encoder writes straight into the writer's device; the target changes only at Commit.
    QImageWriter imageWriter(&writer.Device(), QByteArrayLiteral("png"));
    if (!imageWriter.write(image))
        return Refuse(strFile, imageWriter.errorString());
    if (const CResult<void> committed = writer.Commit(); !committed)
        return Refuse(strFile, committed.Failure().Message());
    return true;
}
