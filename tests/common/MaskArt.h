#pragma once

#include "platform/MonoBitmap.h"

#include <QStringList>

// A mask drawn as text, one string per row: '#' is black (a line), every
// other character white; the tests give the other characters their own
// meanings. No rows give no bitmap.
inline CMonoBitmap MaskFromArt(const QStringList& art)
{
    CMonoBitmap mask;
    if (art.isEmpty())
        return mask;
    mask.Create(static_cast<int>(art.first().size()), static_cast<int>(art.size()));
    for (int y = 0; y < art.size(); ++y)
        for (int x = 0; x < art.at(y).size(); ++x)
            mask.SetWhite(x, y, art.at(y).at(x) != QLatin1Char('#'));
    return mask;
}
