#pragma once

class QSettings;

// The gap size the template view's region clicks close (0 to
// the fill's largest gap in pixels; 0, the default, closes none). Read at
// start-up, set from the Template menu.
extern int g_nGapSize;

// The stored gap size; 0 when none is stored or the value is not a size
// from 0 to nMaxGap.
int ReadGapSize(const QSettings& settings, int nMaxGap);
// Stores the gap size at once. Size 0 removes the value, so that the
// default leaves the settings as they were without it.
void WriteGapSize(QSettings& settings, int nGap);
