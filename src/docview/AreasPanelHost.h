#pragma once

class CDocument;
class CTemplateModel;
class CView;

// The Areas panel services of the main window, as documents and views reach
// them. While no main window offers them, GetAreasPanelHost answers null.
class IAreasPanelHost {
public:
    virtual ~IAreasPanelHost() = default;
    // Shows the document with its model in the panel, through the view;
    // without bForce a call for the document already shown is ignored; null
    // for all three detaches the panel.
    virtual void AttachAreasPanel(CDocument* pDocument, CTemplateModel* pModel, CView* pView, bool bForce) = 0;
    // The index of the area selected in the panel, or -1.
    virtual int GetSelectedAreaIndex() const = 0;
    // The document the panel shows, or null.
    virtual CDocument* GetAreasPanelDocument() const = 0;
};

IAreasPanelHost* GetAreasPanelHost();
void SetAreasPanelHost(IAreasPanelHost* pHost);
