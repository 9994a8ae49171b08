#pragma once

#include <QSize>

// Dialog layouts are given in dialog units of an 8-point font: one unit is
// 1.5 pixels across and 1.625 pixels down at that scale.
inline int DialogX(int nUnits)
{
    return (nUnits * 3 + 1) / 2;
}

inline int DialogY(int nUnits)
{
    return (nUnits * 13 + 4) / 8;
}

inline QSize DialogSize(int nWidth, int nHeight)
{
    return { DialogX(nWidth), DialogY(nHeight) };
}
