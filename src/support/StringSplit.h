#pragma once

#include <QString>
#include <QStringList>

// Splits at the first separator. Returns false, leaving left and right
// untouched, when the separator does not occur.
bool SplitAtSeparator(const QString& strText, const QString& strSeparator, QString& strLeft, QString& strRight,
                      bool bTrim);

// Splits at every separator into arr. Empty pieces are kept, except a last
// one; an empty text yields nothing and leaves arr untouched. Returns the
// number of pieces.
int SplitToArray(const QString& strText, const QString& strSeparator, QStringList& arr);

void CapitalizeFirst(QString& str);
