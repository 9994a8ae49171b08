#pragma once

#include <QStringList>

// `tintovera-cli export FILE OUT [--size WxH] [--format F] [--quality N]
// [--transform N] [--compression N] [--depth N]`: the picture of the model
// written with one of the image encoders, as the Export command writes it.
int RunExportCommand(const QStringList& args);
