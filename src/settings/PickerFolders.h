#pragma once

#include <QString>

class QSettings;

// The folder each catalogue dialog kind had selected when it was last
// closed with OK; its next dialog starts there. Empty: at the top. Read at
// start-up, written back at the end.
struct PickerFolders {
    QString strTemplates;
    QString strMosavelles;
    QString strTextures;
};

extern PickerFolders g_pickerFolders;

// A missing value, or one that is no text, reads as empty.
void ReadPickerFolders(const QSettings& settings, PickerFolders& folders);
// An empty folder removes its value.
void WritePickerFolders(QSettings& settings, const PickerFolders& folders);
