#pragma once

#include "platform/ImageEncoders.h"
#include "support/Result.h"

#include <QLatin1String>
#include <QSize>
#include <QString>

class CTemplateModel;
class CWorkControl;

// The steps an export reports, in this order: rows rendered of the
// template's height; rows scaled of the output height, at the step's start
// and end (a picture at the template's size skips it); bytes written, whose
// total is not known before the encoder is done.
inline constexpr QLatin1String kExportRendering("Rendering");
inline constexpr QLatin1String kExportScaling("Scaling");
inline constexpr QLatin1String kExportWriting("Writing");

// The path an export writes to: a file name without a folder part goes into the export folder.
QString ExportTargetPath(const QString& strFileName, const QString& strExportFolder);

// Renders the model as an export shows it (fills and outlines, no mask, no
// selection) at its own size, scales it smoothly to size and writes it to
// strPath with the encoder and parameters, through CSafeFileWriter: the
// picture replaces strPath only when it is complete and on disk (a link is
// written through, a pipe or character device receives the whole picture).
// Reports its steps to control and stops soon after a cancel, with a
// cancelled result. A failure carries one line saying why, after the path (a
// size that cannot be allocated, the system's text of a failed write). A
// cancelled or failed export leaves strPath as it was and no temporary file.
// The model is read throughout: it must not change until this returns.
CResult<void> ExportPicture(CTemplateModel& model, const QSize& size, const QString& strPath, const QUuid& clsid,
                            const EncoderParameters* pParams, const CWorkControl& control);
