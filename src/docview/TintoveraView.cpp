/*
 * The view for mosavelle documents. On first update it sizes its back buffer to the model. While
 * it has the focus it keeps the Areas panel on its document, and on destruction it detaches the
 * panel only if the panel still shows that document. For printing, OnFilePrint runs the print
 * dialog and then PrintTo, which brings the whole back buffer up to date and draws it as large as
 * the page allows; a false result becomes a message.
 */
#include "docview/TintoveraView.h"

#include "docview/AreasPanelHost.h"
#include "docview/CommandIds.h"
#include "docview/Document.h"
#include "model/TemplateModel.h"
#include "support/widgets/Prompter.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>

CTintoveraView::CTintoveraView(CDocument* pDocument, QWidget* pParent)
    : CTintoveraViewBase(pDocument, pParent)
{
    // Ctrl+P reaches OnFilePrint through this command entry.
    AddCommand(Cmd::kPrint, [this] { OnFilePrint(); });
}

CTintoveraView::~CTintoveraView()
{
    IAreasPanelHost* pHost = GetAreasPanelHost();
    // A panel that another document's view has taken over is left alone.
    if (pHost != nullptr && GetDocument() != nullptr && pHost->GetAreasPanelDocument() == GetDocument())
        pHost->AttachAreasPanel(nullptr, nullptr, nullptr, false);
}

void CTintoveraView::OnInitialUpdate()
{
    CTintoveraViewBase::OnInitialUpdate();
    // Without a model, UpdateScrollSizes keeps this 1x1 range instead of the base class's 100x100.
    SetScrollSizes(QSize(1, 1), QSize(1, 1), QSize(1, 1));
    if (const CTemplateModel* pModel = GetModel())
        CreateBackBuffer(pModel->GetWidth(), pModel->GetHeight());
    UpdateScrollSizes();
}

void CTintoveraView::focusInEvent(QFocusEvent* pEvent)
{
    CTintoveraViewBase::focusInEvent(pEvent);
    if (IAreasPanelHost* pHost = GetAreasPanelHost())
        pHost->AttachAreasPanel(GetDocument(), GetModel(), this, false);
}

bool CTintoveraView::PrintTo(QPrinter& printer)
{
    // Painting renders only what the window shows, so every dirty part is rendered here first.
    UpdateBackBuffer();
    const QImage& picture = GetBackBuffer();
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0)
        return false;
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // One printer pixel per picture pixel would be a stamp in a corner on a
    // printer of several hundred dots per inch: the page gets the picture as
    // large as it fits.
    const QRect page = painter.viewport();
    // For example, a 1000x500 picture on a 4800x6600 page gives 4.8 and 13.2, so the scale is 4.8
    // and the target is 4800x2400, placed 2100 down.
    const double dScale = std::min(static_cast<double>(page.width()) / picture.width(),
                                   static_cast<double>(page.height()) / picture.height());
    const QSizeF size(picture.width() * dScale, picture.height() * dScale);
    const QRectF target(page.x() + (page.width() - size.width()) / 2, page.y() + (page.height() - size.height()) / 2,
                        size.width(), size.height());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, picture);
    return painter.end();
}

void CTintoveraView::OnFilePrint()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, window());
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (!PrintTo(printer))
        AppPrompter().ShowMessage(tr("The picture could not be printed."), QString(), MessageButtons::Ok);
}
