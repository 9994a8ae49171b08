#pragma once

#include "docview/ModelDocument.h"

// A template file (.ctp): one template model of document kind 2, saved by
// name in the template catalogue, with the area commands of the Template menu.
class CTintoveraTemplateDoc : public CModelDocument {
    Q_OBJECT
public:
    explicit CTintoveraTemplateDoc(QObject* pParent = nullptr);

    // Makes this new document's template of a drawing: reads it, shows
    // what reading warns of, asks the template's size, builds the outlines
    // and the mask and gives them to the model. False, after saying why
    // where there is something to say, when nothing was imported; the model
    // is untouched then.
    bool ImportDrawing(const QString& strPath);

    void OnCreateAreaFromSelection();
    void OnAddSelectionToArea();
    void OnRemoveSelectionFromAreas();
    // Asks which texture groups the template offers; the answer is one step of the history.
    void OnTextureGroups();

protected:
    QString PickSavePath() override;
    // The switches come back with the views' zoom and cursor.
    void AfterHistoryStep(const CModelChange& change) override;

private:
    // The area selected in the Areas panel, or -1 when there is no panel.
    static int GetSelectedAreaIndex();
};
