#pragma once

#include "docview/ModelDocument.h"

// A mosavelle (.clr): a template model of document kind 1 whose areas carry
// fills. It is made empty by New mosavelle and given a template by Select
// template; it saves by name in the mosavelle catalogue and exports its
// picture as an image file.
class CTintoveraDoc : public CModelDocument {
    Q_OBJECT
public:
    explicit CTintoveraDoc(QObject* pParent = nullptr);

    // Replaces the whole model with the template focused in the template
    // picker and shows its areas in the Areas panel.
    void OnSelectTemplate();
    // The export dialog with the picture's size, then the picture written
    // at the chosen size and format; a name without a folder goes into the
    // export folder.
    void OnExport();

protected:
    QString PickSavePath() override;
    void AfterLoad() override;

private:
    // Every view shows the model as it now is, at its new size.
    void RefreshViews();
};
