#pragma once

#include <QStringList>

// `tintovera-cli render FILE OUT.png [--size WxH]`: the export picture of the
// model, scaled to WxH when given.
int RunRenderCommand(const QStringList& args);

// `tintovera-cli mask FILE OUT.png`: the outline mask as a 1-bit picture.
int RunMaskCommand(const QStringList& args);
