#pragma once

#include "docview/Document.h"
#include "model/TemplateModel.h"

class QIODevice;

// A template file (.ctp): one template model of document kind 2, read and
// written through the packed container, saved by name in the template
// catalogue, with the area commands of the Template menu.
class CTintoveraTemplateDoc : public CDocument {
    Q_OBJECT
public:
    explicit CTintoveraTemplateDoc(QObject* pParent = nullptr);

    CTemplateModel* GetModel() override { return &m_model; }

    bool OnOpenDocument(const QString& strPath) override;
    // Writes a temporary file beside the old one and renames it into place
    // only once everything is written: a failure keeps the old file whole.
    bool OnSaveDocument(const QString& strPath) override;
    // Yes saves (through the picker when there is no path yet); the document
    // closes after Yes even when that save did not happen.
    bool SaveModified() override;

    void OnFileSave();
    void OnFileSaveAs();
    void OnCreateAreaFromSelection();
    void OnAddSelectionToArea();
    void OnRemoveSelectionFromAreas();

    // Gives the model the first view as its view port and lets it set the
    // scroll sizes; with no such view the model keeps none.
    void ConnectFirstView();

protected:
    void OnViewRemoved(CView* pView) override;

private:
    // The area selected in the Areas panel, or -1 when there is no panel.
    static int GetSelectedAreaIndex();
    // Asks for a folder and name in the template catalogue; empty when cancelled.
    static QString PickSavePath();
    void ReportSaveFailure();

    CTemplateModel m_model;
    // The view the model was given, so that its leaving is noticed.
    CView* m_pModelView = nullptr;
};
