/*
 * Builds the close-gaps dialog. It has one spin box for the gap in pixels, a hint below it, and OK
 * and Cancel buttons stacked to its right. After exec the caller reads the accepted value with
 * GetGapSize.
 */
#include "docview/CloseGapsDlg.h"

#include "model/GapClosingFill.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

CCloseGapsDlg::CCloseGapsDlg(int nGap, QWidget* pParent)
    : QDialog(pParent)
    , m_pGapSpin(new QSpinBox(this))
{
    setWindowTitle(tr("Close gaps"));
    // The spin box cannot go past CGapClosingFill::kMaxGap, so the value read back always lies
    // within 0..kMaxGap.
    m_pGapSpin->setRange(0, CGapClosingFill::kMaxGap);
    // QSpinBox clamps a value that falls outside its range, so a caller passing -5 sees 0 shown.
    m_pGapSpin->setValue(nGap);

    auto* pGroup = new QGroupBox(tr("Fill a clicked cell as if its lines had no gaps as wide as"), this);
    auto* pGrid = new QGridLayout(pGroup);
    pGrid->addWidget(new QLabel(tr("Gap:"), pGroup), 0, 0);
    pGrid->addWidget(m_pGapSpin, 0, 1);
    pGrid->addWidget(new QLabel(tr("pixels"), pGroup), 0, 2);

    auto* pButtons = new QDialogButtonBox(Qt::Vertical, this);
    // As the default button, OK is what Enter presses.
    pButtons->addButton(tr("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    pButtons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The button box spans rows 0 and 1 of column 3, next to both the spin row and the hint.
    pGrid->addWidget(pButtons, 0, 3, 2, 1);
    // Without this a newcomer finds no way to mend a cell that leaked earlier.
    auto* pHint = new QLabel(tr("Regions made before keep their shape. Click a region that ran through a "
                                "gap again to put the closed cell in its place."),
                             pGroup);
    pHint->setWordWrap(true);
    // The hint fills row 1 under the three cells of the spin row.
    pGrid->addWidget(pHint, 1, 0, 1, 3);

    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(pGroup);
}

int CCloseGapsDlg::GetGapSize() const
{
    return m_pGapSpin->value();
}
