#pragma once

#include "platform/ImageEncoders.h"

#include <QSize>
#include <QString>

class CTemplateModel;
class IProgress;

// The path an export writes to: a file name without a folder part goes into the export folder.
QString ExportTargetPath(const QString& strFileName, const QString& strExportFolder);

// Renders the model as an export shows it (fills and outlines, no mask, no
// selection) at its own size, scales it smoothly to size and writes it to
// strPath with the encoder and parameters. The picture goes to a temporary
// file in the target folder that replaces strPath only when it is complete.
// False with strError set to one line saying why (a size that cannot be
// allocated, the system's text of a failed write); strPath is then untouched.
bool ExportPicture(CTemplateModel& model, const QSize& size, const QString& strPath, const QUuid& clsid,
                   const EncoderParameters* pParams, QString& strError, IProgress* pProgress = nullptr);
