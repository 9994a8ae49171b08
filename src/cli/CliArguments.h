#pragma once

#include <QSize>
#include <QStringList>

// Splits the arguments of a command into its file names and an optional
// "--size WxH" (whole pixels, at most nMaxDigits digits each). Returns 0, or
// the usage error's exit status after telling the user.
int SplitFilesAndSize(const QStringList& args, QStringList& files, QSize& size, int nMaxDigits);

// Reads "WxH" (whole pixels from 1, at most nMaxDigits digits each) into size.
bool ParseSizeArgument(const QString& strValue, QSize& size, int nMaxDigits);
