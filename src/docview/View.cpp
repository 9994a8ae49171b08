/*
 * Registers each view with its document when constructed, and unregisters it when destroyed.
 */
#include "docview/View.h"

#include "docview/Document.h"

CView::CView(CDocument* pDocument, QWidget* pParent)
    : QAbstractScrollArea(pParent)
    , m_pDocument(pDocument)
{
    if (m_pDocument)
        m_pDocument->AddView(this);
}

CView::~CView()
{
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}
