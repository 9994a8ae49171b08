/*
 * Reads and writes the three picker folders through one table that pairs each settings key with
 * its PickerFolders member, so reading and writing always use the same names for the same fields.
 */
#include "settings/PickerFolders.h"

#include <QSettings>

namespace {

struct FolderValue {
    const char* pszName;
    // A pointer to member: folders.*pField reaches that field in whichever PickerFolders object is
    // passed.
    QString PickerFolders::*pField;
};

constexpr FolderValue kValues[] = {
    { "LastTemplatesFolder", &PickerFolders::strTemplates },
    { "LastMosavellesFolder", &PickerFolders::strMosavelles },
    { "LastTexturesGroup", &PickerFolders::strTextures },
};

} // namespace

PickerFolders g_pickerFolders;

void ReadPickerFolders(const QSettings& settings, PickerFolders& folders)
{
    for (const FolderValue& value : kValues) {
        const QVariant stored = settings.value(QLatin1String(value.pszName));
        // Only a stored string is taken; a number or list reads as empty instead of being
        // converted.
        folders.*value.pField = stored.typeId() == QMetaType::QString ? stored.toString() : QString();
    }
}

void WritePickerFolders(QSettings& settings, const PickerFolders& folders)
{
    for (const FolderValue& value : kValues) {
        const QString& strFolder = folders.*value.pField;
        // Removing rather than storing an empty string keeps the settings free of the value, so
        // the next read finds it missing and gives empty anyway.
        if (strFolder.isEmpty())
            settings.remove(QLatin1String(value.pszName));
        else
            settings.setValue(QLatin1String(value.pszName), strFolder);
    }
}
