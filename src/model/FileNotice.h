#pragma once

#include <QString>

#include <vector>

// A message that reading or writing a model file has for the user while the
// work goes on: shown in a box with this caption (empty: the program's title).
struct FileNotice {
    QString strText;
    QString strCaption;
};

using FileNotices = std::vector<FileNotice>;
