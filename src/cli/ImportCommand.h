#pragma once

#include <QStringList>

// `tintovera-cli import DRAWING OUT.ctp --size WxH`: builds a template from a
// metafile drawing, the size answering the template size question.
int RunImportCommand(const QStringList& args);
