/*
 * Gives the template picker its texts, its *.ctp files, its root folder and its own folder name
 * counter. It also wires the add and delete file buttons that the mosavelle picker hides.
 */
#include "catalog/TemplatePicker.h"

#include "settings/FolderSettings.h"
#include "settings/PickerFolders.h"

#include <QPushButton>

namespace {

// Counts the openings of this kind's name dialog for as long as the program runs.
int g_nNextFolderProposal = 1;

CCatalogPicker::PickerValues TemplateValues()
{
    CCatalogPicker::PickerValues values;
    values.tree.strRootText = CTemplatePicker::tr("Templates");
    values.tree.strNewCaption = CTemplatePicker::tr("Enter folder name");
    values.tree.strNewLabel = CTemplatePicker::tr("Folder name:");
    values.tree.strProposal = QStringLiteral("Folder%1");
    values.tree.strDeleteQuestion =
        CTemplatePicker::tr("Would you like to delete selected folder and all it's templates?");
    // The folder of the last OK in a template dialog, where the next one opens.
    values.tree.pLastFolder = &g_pickerFolders.strTemplates;
    values.strCaption = CTemplatePicker::tr("Select template");
    values.strMask = QStringLiteral("*.ctp");
    values.strExtension = QStringLiteral(".ctp");
    values.strPickMessage = CTemplatePicker::tr("Please select template");
    values.strSaveMessage = CTemplatePicker::tr("Please select folder for template and type template name");
    values.strNameLabel = CTemplatePicker::tr("Template &name:");
    return values;
}

} // namespace

CTemplatePicker::CTemplatePicker(QWidget* pParent)
    : CCatalogPicker(g_folders.templatesFolder, TemplateValues(), g_nNextFolderProposal, pParent)
{
    connect(AddFilesButton(), &QPushButton::clicked, this,
            [this] { OnAddFiles({ tr("Tintovera template(*.ctp)") }, QStringLiteral("ctp")); });
    connect(DeleteFilesButton(), &QPushButton::clicked, this,
            [this] { OnDeleteFiles(tr("Would you like to delete selected template?")); });
}

void CTemplatePicker::accept()
{
    // Picking with no thumbnail focused ends as Cancel, so the caller never gets OK with an empty
    // path; saving goes on to the base check.
    if (GetPickerMode() == 0 && GetFocusedPath().isEmpty()) {
        reject();
        return;
    }
    CCatalogPicker::accept();
}
