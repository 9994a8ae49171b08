#pragma once

#include "docview/TintoveraViewBase.h"

class QPrinter;

// The view of mosavelle documents: the picture at its own size, centred
// while smaller than the window and scrolled while larger. It takes no mouse
// input of its own (fills come from the Areas panel, which it keeps on its
// document while it has the focus) and it prints the picture.
class CTintoveraView : public CTintoveraViewBase {
    Q_OBJECT
public:
    explicit CTintoveraView(CDocument* pDocument, QWidget* pParent = nullptr);
    ~CTintoveraView() override;

    void OnInitialUpdate() override;

    // The picture as the window shows it, scaled to fit the printable part
    // of one page and centred on it, its aspect kept. False when the printer
    // cannot be written to or there is nothing to print.
    bool PrintTo(QPrinter& printer);
    // Ctrl+P: the print dialog, then the print.
    void OnFilePrint();

protected:
    void focusInEvent(QFocusEvent* pEvent) override;
};
