#pragma once

#include "docview/CmdTarget.h"

#include <QAbstractScrollArea>

class CDocument;

// A window onto a document. Several views may show one document; a view
// holds only view state.
class CView : public QAbstractScrollArea, public CCmdTarget {
    Q_OBJECT
public:
    explicit CView(CDocument* pDocument, QWidget* pParent = nullptr);
    ~CView() override;

    // Null once the document is gone.
    CDocument* GetDocument() const { return m_pDocument; }

    // Called once the view sits in its frame, before it is first shown.
    virtual void OnInitialUpdate() {}

private:
    friend class CDocument;
    CDocument* m_pDocument;
};
