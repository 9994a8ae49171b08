/*
 * Gives the mosavelle picker its texts, its *.clr files, its root folder from the folder settings
 * and its own counter for folder name proposals.
 */
#include "catalog/MosavellePicker.h"

#include "settings/FolderSettings.h"
#include "settings/PickerFolders.h"

#include <QPushButton>

namespace {

// Counts the openings of this kind's name dialog for as long as the program runs.
int g_nNextFolderProposal = 1;

CCatalogPicker::PickerValues MosavelleValues()
{
    CCatalogPicker::PickerValues values;
    values.tree.strRootText = CMosavellePicker::tr("Mosavelles");
    values.tree.strNewCaption = CMosavellePicker::tr("Enter folder name");
    values.tree.strNewLabel = CMosavellePicker::tr("Folder name:");
    // Filled with this file's own g_nNextFolderProposal, which is separate from the template
    // picker's counter.
    values.tree.strProposal = QStringLiteral("Folder%1");
    values.tree.strDeleteQuestion =
        CMosavellePicker::tr("Would you like to delete selected folder and all it's mosavlelles?");
    // The folder of the last OK is kept here, so the next mosavelle picker opens at it.
    values.tree.pLastFolder = &g_pickerFolders.strMosavelles;
    values.strCaption = CMosavellePicker::tr("Select mosavelle");
    values.strMask = QStringLiteral("*.clr");
    values.strExtension = QStringLiteral(".clr");
    values.strPickMessage = CMosavellePicker::tr("Please select mosavelle");
    values.strSaveMessage = CMosavellePicker::tr("Please select folder for mosavelle and type mosavelle name");
    values.strNameLabel = CMosavellePicker::tr("Mosavelle &name:");
    return values;
}

} // namespace

CMosavellePicker::CMosavellePicker(QWidget* pParent)
    : CCatalogPicker(g_folders.mosavellesFolder, MosavelleValues(), g_nNextFolderProposal, pParent)
{
    // Both file buttons are hidden and never connected, so mosavelles reach the catalogue only by
    // drops on the tree.
    AddFilesButton()->hide();
    DeleteFilesButton()->hide();
}
