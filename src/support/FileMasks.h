#pragma once

#include <QString>

// True when the file name matches one mask of the "|"-separated list
// ("*.jpg|*.bmp"), or when the list is empty. A mask part that is exactly "*"
// matches any value of that part; the name splits at its first dot.
bool MatchFileMasks(const QString& strFileName, const QString& strMaskList);
