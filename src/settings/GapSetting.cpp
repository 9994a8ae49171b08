/*
 * Reads and writes the gap size under the GapSize settings key, and treats a missing or
 * out-of-range value as 0.
 */
#include "settings/GapSetting.h"

#include <QSettings>

namespace {

const QString kGapSize = QStringLiteral("GapSize");

} // namespace

int g_nGapSize = 0;

int ReadGapSize(const QSettings& settings, int nMaxGap)
{
    bool bOk = false;
    const int nGap = settings.value(kGapSize).toInt(&bOk);
    // A stored 12 with nMaxGap 10 reads as 0, not 10; a negative or non-numeric value also reads
    // as 0.
    return bOk && nGap >= 0 && nGap <= nMaxGap ? nGap : 0;
}

void WriteGapSize(QSettings& settings, int nGap)
{
    if (nGap > 0)
        settings.setValue(kGapSize, nGap);
    else
        settings.remove(kGapSize);
}
